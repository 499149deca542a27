#pragma once
// Text forms of typed values, shared by every data format.
//
// bool: exactly "false", "true", "0", "1", "False", "True", "FALSE", "TRUE".
// Integers: leading blanks (space, \t, \n, \v, \f, \r), optional sign (an
// unsigned value takes "+" only), one or more digits.
// Reals: the same start, digits, optional "." and digits, optional "e"/"E"
// and an integer exponent; at least one digit in the integer or fraction
// part. After each number exactly one character is consumed, so "1,2,3",
// "1 2 3" and "1, 2, 3" read alike while "1,,2" fails; anything after the
// last number of a value is ignored.
//
// Each convert returns false (leaving the destination unspecified) when the
// text does not convert. Wide overloads accept UTF-16 text with the same
// grammar.

#include "kesto/atom.h"
#include "kesto/math.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kesto::xml {

bool convert(std::string_view text, bool& out);
bool convert(std::string_view text, int& out);
bool convert(std::string_view text, std::int16_t& out);
bool convert(std::string_view text, unsigned& out);
bool convert(std::string_view text, float& out);
bool convert(std::string_view text, double& out);
bool convert(std::string_view text, Vector2f& out);
bool convert(std::string_view text, Vector3f& out);
bool convert(std::string_view text, Recti& out);
bool convert(std::string_view text, Atom& out);
bool convert(std::string_view text, std::string& out);

bool convert(std::u16string_view text, bool& out);
bool convert(std::u16string_view text, int& out);
bool convert(std::u16string_view text, std::int16_t& out);
bool convert(std::u16string_view text, unsigned& out);
bool convert(std::u16string_view text, float& out);
bool convert(std::u16string_view text, double& out);
bool convert(std::u16string_view text, Vector2f& out);
bool convert(std::u16string_view text, Vector3f& out);
bool convert(std::u16string_view text, Recti& out);
bool convert(std::u16string_view text, std::u16string& out);

// Writer side: int "%d", unsigned "%u", float and double "%g", bool
// "true"/"false", 3-vector as three "%g" separated by single spaces.
std::string format(int value);
std::string format(unsigned value);
std::string format(float value);
std::string format(double value);
std::string format(bool value);
std::string format(const Vector3f& value);

} // namespace kesto::xml
