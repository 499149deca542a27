#include "kesto/xml/convert.h"

#include "convert_detail.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace kesto::xml {

namespace {

// A cursor over narrow or wide text. Every number reader leaves the cursor
// one character past the character that ended the number, which is what lets
// "1,2,3", "1 2 3" and "1, 2, 3" read alike.
template <class C> struct Cursor {
    std::basic_string_view<C> text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    C peek() const { return done() ? C(0) : text[at]; }
    bool is_digit() const { return !done() && text[at] >= C('0') && text[at] <= C('9'); }
    int digit() const { return int(text[at] - C('0')); }
    // Space, \t, \n, \v, \f and \r; the last five are adjacent codes.
    static bool is_blank(C c) { return c == C(' ') || (c >= C('\t') && c <= C('\r')); }
    void skip_blanks() {
        while (!done() && is_blank(text[at]))
            ++at;
    }
    // The one character after a number, whatever it is.
    void consume_terminator() {
        if (!done())
            ++at;
    }
};

// Blanks, sign, digits. The magnitude is kept exact up to 2^64 - 1 and
// marked as overflowing beyond, so callers can refuse a value that does not
// fit their type instead of wrapping it into another number.
struct Integer {
    bool negative = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
};

template <class C> bool read_integer_part(Cursor<C>& in, Integer& out, bool allow_minus) {
    in.skip_blanks();
    C sign = in.peek();
    if (sign == C('+') || sign == C('-')) {
        if (sign == C('-') && !allow_minus)
            return false;
        out.negative = sign == C('-');
        ++in.at;
    }
    if (!in.is_digit())
        return false;
    // Eighteen digits cannot reach 2^64: only longer numbers are checked
    // digit by digit.
    const std::size_t start = in.at;
    std::uint64_t quick = 0;
    for (; in.is_digit() && in.at - start < 18; ++in.at)
        quick = quick * 10 + unsigned(in.digit());
    out.magnitude = quick;
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 10;
    for (; in.is_digit(); ++in.at) {
        unsigned d = unsigned(in.digit());
        if (out.magnitude > limit || out.magnitude * 10 > std::numeric_limits<std::uint64_t>::max() - d)
            out.overflow = true;
        else
            out.magnitude = out.magnitude * 10 + d;
    }
    return true;
}

template <class T, class C> bool read_signed(Cursor<C>& in, T& out) {
    Integer n;
    if (!read_integer_part(in, n, true) || n.overflow)
        return false;
    using L = std::numeric_limits<T>;
    std::uint64_t bound = n.negative ? std::uint64_t(-(std::int64_t(L::min()) + 1)) + 1
                                     : std::uint64_t(L::max());
    if (n.magnitude > bound)
        return false;
    out = n.negative ? T(-std::int64_t(n.magnitude)) : T(n.magnitude);
    in.consume_terminator();
    return true;
}

template <class C> bool read_unsigned(Cursor<C>& in, unsigned& out) {
    Integer n;
    if (!read_integer_part(in, n, false) || n.overflow ||
        n.magnitude > std::numeric_limits<unsigned>::max())
        return false;
    out = unsigned(n.magnitude);
    in.consume_terminator();
    return true;
}

// 10^exponent by repeated squaring in extended precision; a negative
// exponent gives the reciprocal.
long double power_of_ten(std::int64_t exponent) {
    bool negative = exponent < 0;
    std::uint64_t e = negative ? std::uint64_t(-exponent) : std::uint64_t(exponent);
    long double result = 1.0L, base = 10.0L;
    while (e != 0) {
        if (e & 1)
            result *= base;
        e >>= 1;
        if (e != 0)
            base *= base;
    }
    return negative ? 1.0L / result : result;
}

template <class C> bool read_real(Cursor<C>& in, long double& out) {
    in.skip_blanks();
    bool negative = false;
    C sign = in.peek();
    if (sign == C('+') || sign == C('-')) {
        negative = sign == C('-');
        ++in.at;
    }
    bool any_digit = false;
    // Whole digits gather in an integer while it is exact: the extended
    // type's 64-bit mantissa would hold the same value, so the result is the
    // same, only sooner.
    std::uint64_t whole = 0;
    constexpr std::uint64_t exact_limit = (std::uint64_t(1) << 59);
    for (; in.is_digit() && whole < exact_limit; ++in.at) {
        whole = whole * 10 + std::uint64_t(in.digit());
        any_digit = true;
    }
    long double value = static_cast<long double>(whole);
    for (; in.is_digit(); ++in.at)
        value = value * 10.0L + in.digit();
    if (in.peek() == C('.')) {
        ++in.at;
        long double weight = 0.1L;
        for (; in.is_digit(); ++in.at) {
            value += in.digit() * weight;
            weight *= 0.1L;
            any_digit = true;
        }
    }
    if (!any_digit)
        return false;
    if (in.peek() == C('e') || in.peek() == C('E')) {
        ++in.at;
        Integer exponent;
        if (!read_integer_part(in, exponent, true))
            return false;
        // Beyond a few thousand the result is 0 or infinity either way; the
        // cap keeps 10^e itself finite, so a zero mantissa stays zero.
        std::int64_t e = exponent.overflow || exponent.magnitude > 4000
                             ? 4000
                             : std::int64_t(exponent.magnitude);
        value *= power_of_ten(exponent.negative ? -e : e);
    }
    out = negative ? -value : value;
    in.consume_terminator();
    return true;
}

// Multiplying by the nearest double to 10^-n costs one more rounding than
// dividing by 10^n, which the tolerance below allows for, and is much faster.
constexpr double kInversePowersOfTen[] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                          1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
constexpr int kShortDigits = 15; // 10^15 < 2^53: exact as a double

// How far, relative to the value, the double and the extended-precision
// reading of up to fifteen fraction digits can each be from the exact
// value, together: the double after a rounded power, product and sum (three
// half units of a double), the extended reading after a rounded weight,
// product and sum per digit (under 48 half units of a long double).
constexpr double kShortTolerance =
    0x1p-51 + 48.0 * double(std::numeric_limits<long double>::epsilon());

// Most reals in data files are short decimals read into floats. For those
// the exact value is whole + fraction * 10^-n with both parts small
// integers, which a few double operations get to within a few units in the
// last place of a double. The extended-precision reading (read_real) is just
// as close to the exact value, so both land on the same float whenever the
// double lies clearly inside that float's rounding interval: then the float
// is taken straight from the double. Anything else (an exponent, more than
// fifteen digits on either side of the point, a value next to a rounding
// boundary, text that is not a number) answers false without moving the
// cursor, and the extended-precision reading decides, so every text reads
// exactly as it always has.
template <class C> bool read_short_float(Cursor<C>& in, float& out) {
    const C* p = in.text.data() + in.at;
    const C* const end = in.text.data() + in.text.size();
    auto is_digit = [](C c) { return unsigned(c) - unsigned(C('0')) < 10u; };
    // Up to kShortDigits digits from p into value; false when more follow.
    auto digits = [&](std::uint64_t& value) {
        const C* const stop = end - p > kShortDigits ? p + kShortDigits : end;
        for (; p < stop && is_digit(*p); ++p)
            value = value * 10 + (unsigned(*p) - unsigned(C('0')));
        return !(p < end && is_digit(*p));
    };
    while (p < end && Cursor<C>::is_blank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == C('+') || *p == C('-')))
        negative = *p++ == C('-');
    std::uint64_t whole = 0, fraction = 0;
    const C* const whole_start = p;
    if (!digits(whole))
        return false;
    bool any_digit = p != whole_start;
    int fraction_digits = 0;
    if (p < end && *p == C('.')) {
        const C* const fraction_start = ++p;
        if (!digits(fraction))
            return false;
        fraction_digits = int(p - fraction_start);
        any_digit = any_digit || fraction_digits != 0;
    }
    if (!any_digit || (p < end && (*p == C('e') || *p == C('E'))))
        return false;
    float result;
    if (fraction == 0) {
        // An integer below 2^53: both readings hold it exactly, and each
        // rounds it to a float once.
        result = float(double(whole));
    } else {
        const double value =
            double(whole) + double(fraction) * kInversePowersOfTen[fraction_digits];
        result = float(value);
        // value and result are within a factor of two of each other, so the
        // difference is exact. The rounding interval of a float reaches half
        // a unit in the last place either side, only a quarter below a
        // power of two.
        const double offset = value - double(result);
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(result);
        const double half_unit = double(std::bit_cast<float>(bits & 0x7f800000u)) * 0x1p-24;
        const double reach = offset < 0 && (bits & 0x007fffffu) == 0 ? half_unit / 2 : half_unit;
        if (!(std::abs(offset) + value * kShortTolerance < reach))
            return false;
    }
    out = negative ? -result : result;
    // The one character after the number, whatever it is.
    in.at = std::size_t(p - in.text.data()) + (p < end ? 1 : 0);
    return true;
}

// Kept out of line: inlined into read_float, its registers and stack frame
// were set up for every number, though short decimals never get here.
template <class F, class C> [[gnu::noinline]] bool read_extended_float(Cursor<C>& in, F& out) {
    long double value;
    if (!read_real(in, value))
        return false;
    // Out of range becomes infinity, as the hardware would, without asking
    // the compiler for an undefined conversion.
    constexpr long double top = std::numeric_limits<F>::max();
    if (value > top)
        out = std::numeric_limits<F>::infinity();
    else if (value < -top)
        out = -std::numeric_limits<F>::infinity();
    else
        out = F(value);
    return true;
}

template <class F, class C> inline bool read_float(Cursor<C>& in, F& out) {
    if constexpr (std::is_same_v<F, float>) {
        if (read_short_float(in, out))
            return true;
    }
    return read_extended_float(in, out);
}

template <class C> bool convert_bool(std::basic_string_view<C> text, bool& out) {
    static constexpr std::string_view spellings[] = {"false", "true", "0",     "1",
                                                     "False", "True", "FALSE", "TRUE"};
    for (int i = 0; i < 8; ++i) {
        std::string_view s = spellings[i];
        if (text.size() != s.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < s.size() && same; ++k)
            same = text[k] == C(s[k]);
        if (same) {
            out = (i % 2) == 1;
            return true;
        }
    }
    return false;
}

template <class C> bool convert_vector2(std::basic_string_view<C> text, Vector2f& out) {
    Cursor<C> in{text};
    return read_float(in, out.x) && read_float(in, out.y);
}

template <class C> bool convert_vector3(std::basic_string_view<C> text, Vector3f& out) {
    Cursor<C> in{text};
    return read_float(in, out.x) && read_float(in, out.y) && read_float(in, out.z);
}

template <class C> bool convert_rect(std::basic_string_view<C> text, Recti& out) {
    Cursor<C> in{text};
    return read_signed(in, out.left) && read_signed(in, out.top) && read_signed(in, out.width) &&
           read_signed(in, out.height);
}

template <class T, class C> bool convert_signed(std::basic_string_view<C> text, T& out) {
    Cursor<C> in{text};
    return read_signed(in, out);
}

template <class C> bool convert_unsigned(std::basic_string_view<C> text, unsigned& out) {
    Cursor<C> in{text};
    return read_unsigned(in, out);
}

template <class F, class C> bool convert_real(std::basic_string_view<C> text, F& out) {
    Cursor<C> in{text};
    return read_float(in, out);
}

std::string print(const char* format, double value) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, n > 0 ? std::size_t(n) : 0);
}

} // namespace

bool convert(std::string_view text, bool& out) { return convert_bool(text, out); }
bool convert(std::string_view text, int& out) { return convert_signed(text, out); }
bool convert(std::string_view text, std::int16_t& out) { return convert_signed(text, out); }
bool convert(std::string_view text, unsigned& out) { return convert_unsigned(text, out); }
bool convert(std::string_view text, float& out) { return convert_real(text, out); }
bool convert(std::string_view text, double& out) { return convert_real(text, out); }
bool convert(std::string_view text, Vector2f& out) { return convert_vector2(text, out); }
bool convert(std::string_view text, Vector3f& out) { return convert_vector3(text, out); }
bool convert(std::string_view text, Recti& out) { return convert_rect(text, out); }
bool convert(std::string_view text, Atom& out) {
    out = Atom(text);
    return true;
}
bool convert(std::string_view text, std::string& out) {
    out.assign(text);
    return true;
}

bool convert(std::u16string_view text, bool& out) { return convert_bool(text, out); }
bool convert(std::u16string_view text, int& out) { return convert_signed(text, out); }
bool convert(std::u16string_view text, std::int16_t& out) { return convert_signed(text, out); }
bool convert(std::u16string_view text, unsigned& out) { return convert_unsigned(text, out); }
bool convert(std::u16string_view text, float& out) { return convert_real(text, out); }
bool convert(std::u16string_view text, double& out) { return convert_real(text, out); }
bool convert(std::u16string_view text, Vector2f& out) { return convert_vector2(text, out); }
bool convert(std::u16string_view text, Vector3f& out) { return convert_vector3(text, out); }
bool convert(std::u16string_view text, Recti& out) { return convert_rect(text, out); }
bool convert(std::u16string_view text, std::u16string& out) {
    out.assign(text);
    return true;
}

namespace detail {

bool convert_extended(std::string_view text, float& out) {
    Cursor<char> in{text};
    return read_extended_float(in, out);
}

} // namespace detail

std::string format(int value) { return std::to_string(value); }
std::string format(unsigned value) { return std::to_string(value); }
std::string format(float value) { return print("%g", double(value)); }
std::string format(double value) { return print("%g", value); }
std::string format(bool value) { return value ? "true" : "false"; }
std::string format(const Vector3f& value) {
    return format(value.x) + " " + format(value.y) + " " + format(value.z);
}

} // namespace kesto::xml
