#pragma once
// Pixel-exact 2D quads, batched by texture.
//
// Screen-space quads (one unit per pixel) that share a texture are drawn
// from one vertex buffer: each quad becomes two triangles c0,c1,c2 and
// c2,c1,c3, and every corner is snapped so that a texel lands on exactly one
// pixel: x' = trunc(x + 0.5) - 0.5, y' = trunc(y + 0.5) + 0.5, z unchanged.
// The batch keeps its buffers between frames; clear() only forgets quads.

#include "kesto/lib3d/hard/hardware.h"

#include <array>
#include <memory>
#include <vector>

namespace kesto::lib3d::hard {

struct SpriteQuad {
    std::array<Vector3f, 4> corners; // c0 c1 c2 c3
    std::array<Vector2f, 4> uv;
};

// The snapping rule for one corner.
Vector3f snap_to_pixel(Vector3f corner);

// Appends 6 vertices per quad (3 position floats, 2 texture floats each).
void append_quad_vertices(const SpriteQuad& quad, std::vector<float>& positions,
                          std::vector<float>& uvs);

class RenderSpriteBatch {
public:
    struct Batch {
        Texture* texture = nullptr;
        std::vector<SpriteQuad> quads;
        std::unique_ptr<VertexBuffer> vertex_buffer;
        const Hardware* hardware = nullptr;
    };

    // Forgets the quads; batches and buffers are kept for the next frame.
    void clear();
    // Adds a quad to the batch of its texture (batches in order of first use).
    void add_quad(Texture* texture, const SpriteQuad& quad);

    // Fills one vertex buffer per non-empty batch from the hardware; a
    // refused update raises Gluck "vb->update() failed".
    void PrepareVB(Hardware& hardware);

    // One render item per non-empty batch, copied from prototype with the
    // batch's texture in stage 0 and its buffer and counts.
    void append_items(RenderList& list, const RenderItem& prototype) const;

    const std::vector<Batch>& batches() const { return batches_; }

private:
    std::vector<Batch> batches_;
    std::vector<float> positions_;
    std::vector<float> uvs_;
};

} // namespace kesto::lib3d::hard
