#include "kesto/lib3d/hard/null/null_hardware.h"

#include "kesto/gluck.h"

#include <algorithm>

namespace kesto::lib3d::hard::null {

namespace {
// Any value outside the nine picture formats is sized as 4 bytes per pixel.
int bytes_per_pixel(PixelFormat format) {
    static constexpr int sizes[] = {4, 4, 3, 3, 3, 2, 2, 2, 2};
    return format >= 0 && format < 9 ? sizes[format] : 4;
}
// Rounds a row's byte length up to a multiple of 4, e.g. width 5 at 3 bytes per pixel gives 15,
// then 16.
int align4(int n) { return (n + 3) & ~3; }
} // namespace

// ---- resources -------------------------------------------------------------

NullTexture::NullTexture(Hardware& hardware, int width, int height, PixelFormat format, int levels)
    : Texture(hardware, width, height, format, levels) {
    // Builds the level chain, at least one level even when levels is 0 or negative, halving each
    // edge and clamping at 1: 5x3 with 3 levels gives 5x3, 2x1, 1x1.
    int w = width, h = height;
    for (int i = 0; i < std::max(levels, 1); ++i) {
        Level level{w, h, align4(w * bytes_per_pixel(format)), {}};
        level.bytes.assign(static_cast<std::size_t>(level.pitch) * h, 0);
        levels_.push_back(std::move(level));
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

// Only one level may be locked at a time; a second lock before the matching unlock throws, as does
// a level out of range.
LockedRect NullTexture::lock(int level) {
    if (level < 0 || level >= static_cast<int>(levels_.size()) || locked_ >= 0)
        throw Gluck("kesto::lib3d::hard::null::Texture::lock", "Failed to lock texture");
    locked_ = level;
    ++lock_count_;
    Level& l = levels_[level];
    return {l.bytes.data(), l.pitch, l.width, l.height};
}

// Unlocking a level that is not the locked one does nothing, so contents_lost() stays as it was.
void NullTexture::unlock(int level) {
    if (level == locked_) {
        locked_ = -1;
        mark_filled();
    }
}

void NullTexture::lose() {
    // Like a device that keeps nothing: the owner must fill it again.
    for (Level& level : levels_)
        std::fill(level.bytes.begin(), level.bytes.end(), std::uint8_t{0});
    HardwareResource::lose();
}

// Every face is pitch_ * edge bytes, with pitch_ padded like a texture row.
NullTextureCubic::NullTextureCubic(Hardware& hardware, int edge, PixelFormat format)
    : TextureCubic(hardware, edge, format), pitch_(align4(edge * bytes_per_pixel(format))) {
    for (auto& face : faces_)
        face.assign(static_cast<std::size_t>(pitch_) * edge, 0);
}

// Unlike NullTexture, locks are not tracked, so faces may be locked repeatedly or together.
LockedRect NullTextureCubic::lock(int face) {
    if (face < 0 || face >= 6)
        throw Gluck("kesto::lib3d::hard::null::TextureCubic::lock", "Failed to lock texture");
    return {faces_[face].data(), pitch_, edge(), edge()};
}

// Unlocking any face marks the whole cube filled.
void NullTextureCubic::unlock(int face) { mark_filled(); }

// A refused update keeps the previous arrays, update_count and lost flag unchanged.
bool NullVertexBuffer::update(const VertexArrays& arrays) {
    auto* hw = static_cast<NullHardware*>(&hardware());
    if (hw->refuse_updates())
        return false;
    positions.assign(arrays.positions.begin(), arrays.positions.end());
    normals.assign(arrays.normals.begin(), arrays.normals.end());
    colours.assign(arrays.colours.begin(), arrays.colours.end());
    colour_size = arrays.colour_size;
    uv0.assign(arrays.uv0.begin(), arrays.uv0.end());
    uv1.assign(arrays.uv1.begin(), arrays.uv1.end());
    ++update_count;
    mark_filled();
    return true;
}

// Emptying positions makes vertex_count() report 0 until the next update.
void NullVertexBuffer::lose() {
    positions.clear();
    normals.clear();
    colours.clear();
    uv0.clear();
    uv1.clear();
    HardwareResource::lose();
}

// Index and point updates ignore the refuse switch and always succeed.
bool NullIndexBuffer::update(std::span<const std::uint16_t> values) {
    indices.assign(values.begin(), values.end());
    mark_filled();
    return true;
}

bool NullPointBuffer::update(std::span<const float> p, std::span<const float> s) {
    positions.assign(p.begin(), p.end());
    sizes.assign(s.begin(), s.end());
    mark_filled();
    return true;
}

// ---- the device ------------------------------------------------------------

class NullHardware::Recorder : public RenderVisitor {
public:
    explicit Recorder(NullHardware& hw) : hw_(hw) {}
    void begin_frame(const RenderList&) override {}
    void set_pass(const PassState& state) override { hw_.pass_log_.push_back(state); }
    // Each item's sort key is looked up in the list's sort entries; -1 when no entry matches.
    void draw_item(const RenderItem& item, std::uint32_t index, const PassState& state) override {
        DrawRecord r;
        r.state = state;
        r.kind = SortEntry::render_item;
        r.index = index;
        r.key = key_of(SortEntry::render_item, index);
        for (int i = 0; i < 4; ++i) {
            r.textures[i] = item.stages[i].texture;
            r.wrap[i] = item.stages[i].wrap;
        }
        r.filtering = item.filtering;
        // Only the transparent pass blends; an opaque item draws over.
        r.blend = item.blend;
        r.alpha_test = item.alpha_test;
        r.alpha_reference = item.alpha_reference;
        r.colour = item.colour;
        r.transparency = item.transparency;
        r.vertex_buffer = item.vertex_buffer;
        r.vertex_buffer_id = item.vertex_buffer ? item.vertex_buffer->id() : 0;
        r.first_vertex = item.first_vertex;
        r.primitive_count = item.primitive_count;
        r.vertex_count = item.vertex_count;
        r.world = item.world;
        hw_.draws_.push_back(r);
    }
    // Point sprites always record point_sprite_pass_state and alpha blending; the point range goes
    // into first_vertex and vertex_count.
    void draw_point_sprite(const PointSpriteItem& item, std::uint32_t index) override {
        DrawRecord r;
        r.state = point_sprite_pass_state;
        r.kind = SortEntry::point_sprite;
        r.index = index;
        r.key = key_of(SortEntry::point_sprite, index);
        r.textures[0] = item.texture;
        r.blend = BM_ALPHA;
        r.first_vertex = item.first_point;
        r.vertex_count = item.point_count;
        r.world = item.world;
        hw_.draws_.push_back(r);
    }
    void end_frame() override {}

    void set_list(const RenderList* list) { list_ = list; }

private:
    // A linear search over all sort entries, once per drawn item.
    float key_of(SortEntry::Kind kind, std::uint32_t index) const {
        for (const SortEntry& e : list_->sort_entries())
            if (e.kind == kind && e.index == index)
                return e.key;
        return -1;
    }
    NullHardware& hw_;
    const RenderList* list_ = nullptr;
};

NullHardware::NullHardware() = default;

NullHardware::~NullHardware() = default;

void NullHardware::start_scene(RenderTarget* target) {
    current_target_ = target;
    ++scenes_started_;
}

bool NullHardware::set_mode(const Mode& mode) {
    // A missing key succeeds and leaves out at 0; text with trailing characters or a negative
    // value fails, e.g. "800x" parses 800 but uses 3 of 4 characters.
    auto number = [&](const char* key, int& out) {
        auto it = mode.find(key);
        if (it == mode.end())
            return true;
        try {
            std::size_t used = 0;
            out = std::stoi(it->second, &used);
            return used == it->second.size() && out >= 0;
        } catch (const std::exception&) {
            return false;
        }
    };
    int x = 0, y = 0;
    if (!number("ResolutionX", x) || !number("ResolutionY", y))
        return false;
    // A window mode (0, 0) keeps the window's own size.
    if (x > 0 && y > 0)
        client_ = {x, y};
    // Size, reset size and client size agree before resources are restored, so restored resources
    // see the new size.
    size_ = client_;
    reset_size_ = client_;
    mode_set_ = true;
    restore_resources();
    return true;
}

// The logs describe only this render; the answer is always true.
bool NullHardware::render(RenderList& list) {
    draws_.clear();
    pass_log_.clear();
    Recorder recorder(*this);
    recorder.set_list(&list);
    walk_render_list(list, recorder);
    return true;
}

std::unique_ptr<Texture> NullHardware::create_texture(int width, int height, PixelFormat format,
                                                      int levels) {
    if (width <= 0 || height <= 0)
        throw Gluck("kesto::lib3d::hard::null::Hardware::create_texture", "Failed to create texture");
    return std::make_unique<NullTexture>(*this, width, height, format, levels);
}

std::unique_ptr<TextureCubic> NullHardware::create_texture_cubic(int edge, PixelFormat format) {
    if (edge <= 0)
        throw Gluck("kesto::lib3d::hard::null::Hardware::create_texture_cubic",
                    "Failed to create cubic texture");
    return std::make_unique<NullTextureCubic>(*this, edge, format);
}

std::unique_ptr<VertexBuffer> NullHardware::create_vertex_buffer() {
    return std::make_unique<NullVertexBuffer>(*this);
}

std::unique_ptr<IndexBuffer> NullHardware::create_index_buffer() {
    return std::make_unique<NullIndexBuffer>(*this);
}

std::unique_ptr<PointBuffer> NullHardware::create_point_buffer() {
    return std::make_unique<NullPointBuffer>(*this);
}

// A name already in use returns the existing target, whose width and height stay as first created.
RenderTarget* NullHardware::create_render_target(Atom name, int width, int height) {
    if (RenderTarget* existing = find_render_target(name))
        return existing;
    targets_.push_back(std::make_unique<NullRenderTarget>(*this, name, width, height));
    return targets_.back().get();
}

RenderTarget* NullHardware::find_render_target(Atom name) {
    for (auto& target : targets_)
        if (target->name() == name)
            return target.get();
    return nullptr;
}

bool NullHardware::start_frame() {
    ++frames_started_;
    // The status is read before the base frame start; once a loss has been reported the status
    // becomes can_reset, so a later frame can reset the device.
    bool was_lost = status_ == DeviceStatus::lost;
    bool answer = Hardware::start_frame();
    if (was_lost)
        status_ = DeviceStatus::can_reset;
    return answer;
}

void NullHardware::stop_frame() { ++frames_stopped_; }

// With resets failing, the size and status stay as they were, so the device stays unreset.
bool NullHardware::reset_device(Vector2i size) {
    if (reset_fails_)
        return false;
    size_ = size;
    status_ = DeviceStatus::ok;
    return true;
}

// The targets stay owned by targets_; callers get raw pointers valid while the hardware lives.
std::vector<RenderTarget*> NullHardware::render_targets() {
    std::vector<RenderTarget*> all;
    for (auto& target : targets_)
        all.push_back(target.get());
    return all;
}

} // namespace kesto::lib3d::hard::null
