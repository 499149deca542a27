/*
 * Keeps named pictures in memory and installs a picture factory that hands each load a Source
 * pointing at the matching entry, or at nothing for an unknown name. A shared ready flag per entry
 * lets a test hold a picture back and release it later. opened counts factory calls, and the
 * destructor removes the factory. install runs before anything loads, and the object outlives its
 * Sources.
 */
#pragma once
// Pictures made in memory, so texture tests do not depend on picture files.

#include "kesto/lib3d/material/texture.h"
#include "kesto/pictureformat/picture.h"

#include <map>
#include <memory>
#include <string>

namespace material_test {

struct FakePictures {
    struct Entry {
        kesto::pictureformat::Picture picture;
        std::shared_ptr<bool> ready = std::make_shared<bool>(true);
    };
    std::map<std::string, Entry> pictures;
    int opened = 0;

    // A picture whose every pixel holds its row number from the top in the
    // first byte.
    Entry& add(const std::string& name, int width, int height, int format = 0) {
        kesto::pictureformat::Picture p;
        p.format = format;
        kesto::pictureformat::Picture::Level level{width, height, {}};
        const int bpp = kesto::pictureformat::format_size(format);
        // Bytes start at zero; only the first byte of each pixel is marked.
        level.rows.resize(std::size_t(width) * height * bpp);
        for (int delivered = 0; delivered < height; ++delivered) {
            // Rows are delivered bottom-first, so delivered row 0 carries height - 1.
            int row_from_top = height - 1 - delivered;
            for (int x = 0; x < width; ++x)
                level.rows[(std::size_t(delivered) * width + x) * bpp] = std::uint8_t(row_from_top);
        }
        p.levels.push_back(std::move(level));
        // Adding a name again replaces its entry; the returned reference stays valid because map
        // nodes do not move.
        return pictures[name] = Entry{std::move(p)};
    }

    void install() {
        kesto::lib3d::material::set_picture_factory([this](const kesto::FilesystemString& name) {
            ++opened;
            auto it = pictures.find(name.str());
            return std::unique_ptr<kesto::lib3d::material::PictureSource>(
                new Source(it == pictures.end() ? nullptr : &it->second));
        });
    }
    ~FakePictures() { kesto::lib3d::material::set_picture_factory({}); }

    class Source : public kesto::lib3d::material::PictureSource {
    public:
        explicit Source(Entry* entry) : entry_(entry) {}
        bool is_ready() override { return !entry_ || *entry_->ready; }
        bool is_valid() const override { return entry_ != nullptr; }
        // Hands back a copy, so the same picture can be taken again, as a refill after device loss
        // needs.
        kesto::pictureformat::Picture take_picture() override { return entry_->picture; }

    private:
        Entry* entry_;
    };
};

} // namespace material_test
