#pragma once
// Little-endian byte streams for the saved-game files.
//
// The profile file is a flat run of fields with no checksum: 32-bit
// integers and floats in little-endian order, one-byte booleans, and
// strings as a signed 32-bit byte count followed by the bytes. The reader
// never throws: a read that would run past the end (or a string whose count
// is negative or larger than what is left) fails, leaves its destination
// untouched and moves the position to the end, so every later read fails
// too and the caller's defaults stand for whatever the file did not supply.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

class ByteWriter {
public:
    void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt32(std::int32_t value);
    void WriteFloat(float value);
    void WriteString(std::string_view text);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ReadByte(std::uint8_t& value);
    // Any byte other than 0 reads as true.
    bool ReadBool(bool& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadFloat(float& value);
    bool ReadString(std::string& text);
    bool Skip(std::size_t count);

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    // A read has failed: the data ended early or was not what it claimed.
    bool Failed() const { return failed_; }

private:
    bool Take(void* out, std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

} // namespace tarbell
