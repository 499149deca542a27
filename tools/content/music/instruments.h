#pragma once
// The instruments of the game's songs, drawn as samples: looped single
// cycles of a few harmonics for the tonal voices, and one-shot drums.

#include "xm_writer.h"

namespace tarbell::music {

enum InstrumentNumber { Lead = 1, Mallet, Bass, Pad, Kick, Clap, Hat };

// In the order of InstrumentNumber.
std::vector<Instrument> make_instruments();

} // namespace tarbell::music
