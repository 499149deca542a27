/*
 * Evaluates keyframed envelopes at a time t, either from polynomial segment keys (KeyEnvelope) or
 * from Kochanek-Bartels TCB keys (TcbEnvelope), and maps behaviour words to and from the enum.
 * Both evaluators return a default value for no keys and the lone value for one key. A time
 * outside the key range goes through the pre- or post-behaviour, which either gives a final value
 * or lets wrap fold the time back inside the range. The segment holding that time is then
 * evaluated and, for OFFSET, shifted by whole cycles of the last-minus-first value. Only float and
 * Vector3f blend; string types take the segment's starting key value.
 */
#include "kesto/animate/envelope.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace kesto::animate {

namespace {

// Both word lookups scan this table in order and compare words exactly, so case matters.
constexpr std::array<std::pair<const char*, Behaviour>, 5> kBehaviours{{
    {"CONSTANT", Behaviour::Constant},
    {"LINEAR", Behaviour::Linear},
    {"REPEAT", Behaviour::Repeat},
    {"OSCILLATE", Behaviour::Oscillate},
    {"OFFSET", Behaviour::Offset},
}};

// Only these types get arithmetic; for every other type, blending, linear extrapolation and
// offsets are skipped.
template <class T> constexpr bool kInterpolated = std::is_same_v<T, float> || std::is_same_v<T, Vector3f>;

// Where t lands after the pre- or post-behaviour: either a final value, or a
// time inside the key range plus a cycle count for OFFSET.
template <class T> struct Outside {
    bool done = false;
    T value{};
    float t = 0;
    float cycles = 0;
    bool offset = false;
};

// Wraps t into [first, last] for REPEAT, OSCILLATE and OFFSET.
template <class T> Outside<T> wrap(Behaviour behaviour, float t, float first, float last) {
    Outside<T> out;
    float span = last - first;
    float c = 0;
    // All keys share one time, so t collapses onto it with zero cycles.
    if (span == 0.0f) {
        t = first;
    } else {
        // With keys at 0 and 2, t = 5 gives c = 2 and t = 1, and t = -1 gives c = -1 and t = 1;
        // fmod(-1, 2) is -1, so negative odd cycles mirror too.
        c = std::floor((t - first) / span);
        t -= span * c;
        // Mirroring inside the key range keeps envelopes that start later
        // than time 0 within their keys.
        if (behaviour == Behaviour::Oscillate && std::fmod(c, 2.0f) != 0.0f)
            t = first + last - t;
    }
    out.t = t;
    out.cycles = c;
    out.offset = behaviour == Behaviour::Offset;
    return out;
}

// Non-blending types get a default value, which add_offset never applies.
template <class T> T scaled_difference(const T& a, const T& b, float c) {
    if constexpr (kInterpolated<T>)
        return (a - b) * c;
    else
        return T{};
}

// With a first value of 0, a last value of 10 and c = 2, the value is raised by 20.
template <class T> void add_offset(T& value, const T& last, const T& first, float c) {
    if constexpr (kInterpolated<T>)
        value += scaled_difference(last, first, c);
}

} // namespace

std::optional<Behaviour> behaviour_from_word(std::string_view word) {
    for (const auto& [text, value] : kBehaviours)
        if (word == text)
            return value;
    return std::nullopt;
}

const char* behaviour_word(Behaviour behaviour) {
    for (const auto& [text, value] : kBehaviours)
        if (value == behaviour)
            return text;
    return "CONSTANT";
}

template <class T> T KeyEnvelope<T>::evaluate(float t) const {
    if (keys.empty())
        return T{};
    if (keys.size() == 1)
        return keys.front().value;
    const auto& first = keys.front();
    const auto& last = keys.back();
    Outside<T> out;
    out.t = t;
    // t equal to the last key's time counts as outside here, so REPEAT there yields the first
    // key's value, and OFFSET then adds one cycle.
    if (t < first.time || t >= last.time) {
        bool before = t < first.time;
        Behaviour b = before ? pre : post;
        const auto& end = before ? first : last;
        if (b == Behaviour::Constant || (b == Behaviour::Linear && !kInterpolated<T>))
            return end.value;
        if (b == Behaviour::Linear) {
            if constexpr (kInterpolated<T>)
                return end.value + end.linear * (t - end.time);
        }
        out = wrap<T>(b, t, first.time, last.time);
    }
    float u = out.t;
    // Picks the first segment whose end time is at or past u, falling back to the last key if none
    // is.
    std::size_t i = keys.size() - 1;
    for (std::size_t k = 0; k + 1 < keys.size(); ++k)
        if (u <= keys[k + 1].time) {
            i = k;
            break;
        }
    const auto& key = keys[i];
    T value = key.value;
    if constexpr (kInterpolated<T>) {
        float d = u - key.time;
        // Horner form of value + linear·d + quadratic·d² + cubic·d³, with d measured from the
        // segment's start key.
        value = key.value + (key.linear + (key.quadratic + key.cubic * d) * d) * d;
    }
    if (out.offset)
        add_offset(value, last.value, first.value, out.cycles);
    return value;
}

namespace {

// Hermite tangents of the Kochanek-Bartels spline; prev/next are null at the
// open ends of a curve whose keys do not loop.
template <class T>
T outgoing_tangent(const TcbKey<T>& key, const TcbKey<T>* prev, const TcbKey<T>& next) {
    // Tension, continuity and bias weight the neighbouring differences; all zero gives the
    // Catmull-Rom average.
    float t = float(key.tension), c = float(key.continuity), b = float(key.bias);
    T right = (next.value - key.value) * ((1 - t) * (1 - c) * (1 - b));
    if (!prev)
        return right;
    T left = (key.value - prev->value) * ((1 - t) * (1 + c) * (1 + b));
    return (left + right) * 0.5f;
}

template <class T>
T incoming_tangent(const TcbKey<T>& key, const TcbKey<T>& prev, const TcbKey<T>* next) {
    float t = float(key.tension), c = float(key.continuity), b = float(key.bias);
    T left = (key.value - prev.value) * ((1 - t) * (1 - c) * (1 + b));
    if (!next)
        return left;
    T right = (next->value - key.value) * ((1 - t) * (1 + c) * (1 - b));
    return (left + right) * 0.5f;
}

} // namespace

template <class T> T TcbEnvelope<T>::evaluate(float t) const {
    if (keys.empty())
        return T{};
    if (keys.size() == 1)
        return keys.front().value;
    const std::size_t n = keys.size();
    const auto& first = keys.front();
    const auto& last = keys.back();
    // With loop_keys the neighbour before the first key is keys[n-2] and the one after the last is
    // keys[1], treating first and last as one point.
    auto prev_of = [&](std::size_t i) -> const TcbKey<T>* {
        if (i > 0)
            return &keys[i - 1];
        return loop_keys ? &keys[n - 2] : nullptr;
    };
    auto next_of = [&](std::size_t i) -> const TcbKey<T>* {
        if (i + 1 < n)
            return &keys[i + 1];
        return loop_keys ? &keys[1] : nullptr;
    };
    Outside<T> out;
    out.t = t;
    // Unlike KeyEnvelope, t equal to the last key's time is inside and evaluates to the last key's
    // value.
    if (t < first.time || t > last.time) {
        bool before = t < first.time;
        Behaviour b = before ? pre : post;
        const auto& end = before ? first : last;
        if (b == Behaviour::Constant || (b == Behaviour::Linear && !kInterpolated<T>))
            return end.value;
        if (b == Behaviour::Linear) {
            if constexpr (kInterpolated<T>) {
                if (before) {
                    // The Hermite tangent is divided by the segment's duration to get a per-time
                    // slope; a zero-length end segment extrapolates flat.
                    float duration = keys[1].time - first.time;
                    T slope = outgoing_tangent(first, prev_of(0), keys[1]);
                    return first.value + (duration != 0 ? slope / duration : T{}) * (t - first.time);
                }
                float duration = last.time - keys[n - 2].time;
                T slope = incoming_tangent(last, keys[n - 2], next_of(n - 1));
                return last.value + (duration != 0 ? slope / duration : T{}) * (t - last.time);
            }
        }
        out = wrap<T>(b, t, first.time, last.time);
    }
    float u = out.t;
    std::size_t i = 0;
    // Advances while u is past the next key, but never beyond the final segment.
    while (i + 2 < n && u > keys[i + 1].time)
        ++i;
    const auto& k0 = keys[i];
    const auto& k1 = keys[i + 1];
    T value;
    if (u <= k0.time)
        value = k0.value;
    else if (u >= k1.time)
        value = k1.value;
    else if constexpr (!kInterpolated<T>)
        value = k0.value;
    else {
        // s runs from 0 to 1 across the segment; the four Hermite basis weights blend both key
        // values and both tangents.
        float s = (u - k0.time) / (k1.time - k0.time);
        float s2 = s * s, s3 = s2 * s;
        float h00 = 2 * s3 - 3 * s2 + 1;
        float h10 = s3 - 2 * s2 + s;
        float h01 = 3 * s2 - 2 * s3;
        float h11 = s3 - s2;
        T td = outgoing_tangent(k0, prev_of(i), k1);
        T ts = incoming_tangent(k1, k0, next_of(i + 1));
        value = k0.value * h00 + td * h10 + k1.value * h01 + ts * h11;
    }
    if (out.offset)
        add_offset(value, last.value, first.value, out.cycles);
    return value;
}

// The templates are defined only in this file, so each used type needs its explicit instantiation
// here.
template struct KeyEnvelope<float>;
template struct KeyEnvelope<Vector3f>;
template struct KeyEnvelope<WideString>;
template struct KeyEnvelope<FilesystemString>;
template struct TcbEnvelope<float>;
template struct TcbEnvelope<Vector3f>;
template struct TcbEnvelope<WideString>;
template struct TcbEnvelope<FilesystemString>;

} // namespace kesto::animate
