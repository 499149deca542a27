/*
 * Encodes and decodes the saved-game fields. ByteWriter appends to a growing byte vector.
 * ByteReader walks a borrowed span with one cursor, and every typed read goes through Take or a
 * bounds check of its own. On failure that check sets the sticky failed flag and moves the cursor
 * to the end, so a caller can read a whole record and test Failed once.
 */
#include "meta/profile_stream.h"

#include <bit>
#include <cstring>

namespace tarbell {

void ByteWriter::WriteInt32(std::int32_t value) {
    // Converting to unsigned first makes the shifts well defined for negative values; -1 is
    // written as FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    // The low byte goes first: shifts 0, 8, 16 and 24 turn 0x01020304 into 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void ByteWriter::WriteFloat(float value) {
    // bit_cast stores the float's exact bit pattern, so reading it back with ReadFloat gives the
    // same bits.
    WriteInt32(std::bit_cast<std::int32_t>(value));
}

void ByteWriter::WriteString(std::string_view text) {
    // The count comes first so the reader knows how many bytes follow; "abc" becomes 03 00 00 00
    // 61 62 63.
    WriteInt32(static_cast<std::int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

bool ByteReader::Take(void* out, std::size_t count) {
    // failed_ is tested first, so after one failure even a zero-byte take fails. Comparing count
    // with Remaining instead of adding it to position_ cannot overflow.
    if (failed_ || count > Remaining()) {
        failed_ = true;
        position_ = bytes_.size();
        return false;
    }
    // A zero-byte take skips memcpy because the span may be empty and its data pointer null.
    if (count)
        std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
}

bool ByteReader::ReadByte(std::uint8_t& value) {
    return Take(&value, 1);
}

bool ByteReader::ReadBool(bool& value) {
    std::uint8_t byte = 0;
    if (!ReadByte(byte))
        return false;
    value = byte != 0;
    return true;
}

bool ByteReader::ReadInt32(std::int32_t& value) {
    std::uint8_t raw[4];
    if (!Take(raw, 4))
        return false;
    // The value is assembled from single bytes, so it is the same on any host byte order; 04 03 02
    // 01 gives 0x01020304.
    value = static_cast<std::int32_t>(std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 |
                                      std::uint32_t(raw[2]) << 16 | std::uint32_t(raw[3]) << 24);
    return true;
}

bool ByteReader::ReadFloat(float& value) {
    std::int32_t bits = 0;
    if (!ReadInt32(bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

bool ByteReader::ReadString(std::string& text) {
    std::int32_t count = 0;
    if (!ReadInt32(count))
        return false;
    // This check does not go through Take, so it sets the failure state itself. A count of FF FF
    // FF FF (-1) is rejected here, and text is assigned only after the check passes.
    if (count < 0 || static_cast<std::size_t>(count) > Remaining()) {
        failed_ = true;
        position_ = bytes_.size();
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes_.data() + position_),
                static_cast<std::size_t>(count));
    position_ += static_cast<std::size_t>(count);
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    // Same rule as Take, but nothing is copied.
    if (failed_ || count > Remaining()) {
        failed_ = true;
        position_ = bytes_.size();
        return false;
    }
    position_ += count;
    return true;
}

} // namespace tarbell
