// TrueType font descriptions: the face shared by file name, the TrueText
// font built from the description.

#include "kesto/font/font.h"
#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "truetext/font.h"

#include <algorithm>
#include <map>

namespace kesto::font {
namespace {

// Every face failure throws GluckBadResource with this place and text, naming the face's file as
// the resource.
constexpr const char* kFacePlace = "kesto::font::`anonymous-namespace'::faceReader";
constexpr const char* kFaceText = "Failed to load TrueType font face.";

// The whole face file, read through the file layer.
class ResourceStream : public TrueText::Stream {
public:
    explicit ResourceStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Hands the bytes over by move rather than copying the whole file.
    std::vector<std::uint8_t> ReadAll() override { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Faces by file name, shared while any font uses them.
std::shared_ptr<TrueText::FaceImpl> faceReader(const FilesystemString& file) {
    // Weak pointers keep the cache from holding faces alive: once no font owns a face, lock()
    // fails and the file is read again, and the stale entry stays until that new load overwrites
    // it.
    static std::map<std::string, std::weak_ptr<TrueText::FaceImpl>> faces;
    auto it = faces.find(file.str());
    if (it != faces.end())
        if (auto alive = it->second.lock())
            return alive;
    // An empty name skips the resource layer and fails like a missing file.
    std::unique_ptr<resource::Resource> stream =
        file.empty() ? nullptr : resource::create_resource(file);
    if (!stream || !stream->is_valid())
        throw GluckBadResource(kFacePlace, kFaceText, file.str());
    std::vector<std::uint8_t> bytes = resource::read_all(*stream);
    // A readable but empty file is a failure too.
    if (bytes.empty())
        throw GluckBadResource(kFacePlace, kFaceText, file.str());
    std::shared_ptr<TrueText::FaceImpl> face;
    // Parse errors are logged with the file name, then raised as the same Gluck as a missing file.
    try {
        ResourceStream source(std::move(bytes));
        face = std::make_shared<TrueText::FaceImpl>(source);
    } catch (const TrueText::Error& e) {
        logs::log_if_exists(file.str() + ": " + e.what() + "\n");
        throw GluckBadResource(kFacePlace, kFaceText, file.str());
    }
    // Stored only after a successful parse, so a failed file is tried again on the next request.
    faces[file.str()] = face;
    return face;
}

// A colour component 0..1 as a channel 0..255 (x 255 truncated).
int channel(float component) {
    // The cast truncates before the clamp: 0.5 gives 127.5 and so 127, 1.2 gives 306 and so 255,
    // -0.1 gives -25 and so 0.
    return std::clamp(static_cast<int>(component * 255.0f), 0, 255);
}

TrueText::Colour colour_of(const Vector3f& c) {
    // The first value is fixed at 255; x, y and z fill the other three.
    return {255, channel(c.x), channel(c.y), channel(c.z)};
}

} // namespace

TrueType::TrueType(const FilesystemString& name, TrueTypeDescription description)
    : name_(name), description_(std::move(description)) {
    // A missing or broken face names the face file.
    std::shared_ptr<TrueText::FaceImpl> face = faceReader(FilesystemString(description_.face));
    try {
        font_ = std::make_shared<TrueText::FontImpl>(face);
        font_->SetSize(description_.size);
        font_->SetColour(colour_of(description_.color));
        // A negative outline width is passed on as 0.
        font_->SetOutline({description_.outline, std::max(description_.outline_width, 0.0f),
                           colour_of(description_.outline_color)});
        font_->SetShadow({description_.shadow, description_.shadow_offset.x,
                          description_.shadow_offset.y, colour_of(description_.shadow_color)});
    } catch (const TrueText::Error& e) {
        logs::log_if_exists(name.str() + ": " + e.what() + "\n");
        throw GluckBadResource("kesto::font::TrueType::TrueType", "load() failed", name.str());
    }
}

TrueType::~TrueType() = default;

} // namespace kesto::font
