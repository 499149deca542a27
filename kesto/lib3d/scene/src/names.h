/*
 * Each accessor builds its Atom once, on its first call, in a function-local static. Comparisons
 * such as name == names::color() in the set_attribute and get_attribute overloads then reuse that
 * Atom instead of making a new one each time.
 */
#pragma once
// Attribute names used at run time, interned once.

#include "kesto/atom.h"

namespace kesto::lib3d::node::names {

inline Atom transparency() { static const Atom a("Transparency"); return a; }
inline Atom color() { static const Atom a("Color"); return a; }
inline Atom src() { static const Atom a("Src"); return a; }
inline Atom frame() { static const Atom a("Frame"); return a; }
inline Atom frame_index() { static const Atom a("FrameIndex"); return a; }
inline Atom specular_level() { static const Atom a("SpecularLevel"); return a; }
inline Atom opacity() { static const Atom a("Opacity"); return a; }
inline Atom text() { static const Atom a("Text"); return a; }
inline Atom width() { static const Atom a("Width"); return a; }

} // namespace kesto::lib3d::node::names
