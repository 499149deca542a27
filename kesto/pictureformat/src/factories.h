/*
 * Each of these functions takes ownership of a whole file's bytes together with a name and hands
 * back a Decompressor. make_pvr returns one even when decoding failed, so callers test its levels
 * rather than null.
 */
#pragma once
// One factory per decoder; make_decompressor picks among them.

#include "kesto/pictureformat/picture.h"

namespace kesto::pictureformat::detail {

std::unique_ptr<Decompressor> make_bmp(std::vector<std::uint8_t> bytes, std::string name);
std::unique_ptr<Decompressor> make_ppm(std::vector<std::uint8_t> bytes, std::string name);
std::unique_ptr<Decompressor> make_jpeg(std::vector<std::uint8_t> bytes, std::string name);
std::unique_ptr<Decompressor> make_gif(std::vector<std::uint8_t> bytes, std::string name);
std::unique_ptr<Decompressor> make_png(std::vector<std::uint8_t> bytes, std::string name);
std::unique_ptr<Decompressor> make_pvr(std::vector<std::uint8_t> bytes, std::string name);

} // namespace kesto::pictureformat::detail
