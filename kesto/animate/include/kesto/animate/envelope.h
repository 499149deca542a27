#pragma once
// Key envelopes: a value as a function of time.
//
// Two kinds exist. A key envelope stores, per key, a cubic polynomial in the
// time since that key (value + d·(linear + d·(quadratic + d·cubic))). A TCB
// envelope passes a Kochanek-Bartels spline through its keys, shaped by
// each key's tension, continuity and bias. Outside the key range the pre-
// and post-behaviours decide: hold the end value, extrapolate, repeat,
// oscillate, or repeat with an offset of one span per cycle.
//
// Value types: float (numeric tracks, evaluated in single precision),
// Vector3f, and the string types WideString and FilesystemString, which are
// not interpolated: a string envelope steps from key to key.

#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kesto::animate {

enum class Behaviour { Constant = 0, Linear = 1, Repeat = 2, Oscillate = 3, Offset = 4 };

// "CONSTANT", "LINEAR", "REPEAT", "OSCILLATE", "OFFSET".
std::optional<Behaviour> behaviour_from_word(std::string_view word);
const char* behaviour_word(Behaviour behaviour);

template <class T> struct EnvelopeKey {
    float time = 0;
    T value{}, linear{}, quadratic{}, cubic{};
};

template <class T> struct KeyEnvelope {
    Behaviour pre = Behaviour::Constant;
    Behaviour post = Behaviour::Constant;
    std::vector<EnvelopeKey<T>> keys; // file order; ascending time expected

    T evaluate(float t) const;
    float last_time() const { return keys.empty() ? 0.0f : keys.back().time; }
};

template <class T> struct TcbKey {
    float time = 0;
    T value{};
    double tension = 0, continuity = 0, bias = 0;
};

template <class T> struct TcbEnvelope {
    Behaviour pre = Behaviour::Constant;
    Behaviour post = Behaviour::Constant;
    bool loop_keys = false;
    std::vector<TcbKey<T>> keys;

    T evaluate(float t) const;
    float last_time() const { return keys.empty() ? 0.0f : keys.back().time; }
};

extern template struct KeyEnvelope<float>;
extern template struct KeyEnvelope<Vector3f>;
extern template struct KeyEnvelope<WideString>;
extern template struct KeyEnvelope<FilesystemString>;
extern template struct TcbEnvelope<float>;
extern template struct TcbEnvelope<Vector3f>;
extern template struct TcbEnvelope<WideString>;
extern template struct TcbEnvelope<FilesystemString>;

} // namespace kesto::animate
