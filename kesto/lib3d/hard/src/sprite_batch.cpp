/*
 * Collects sprite quads into one batch per texture, writes each batch as a non-indexed triangle
 * list into its own vertex buffer, and adds one render item per batch. Each frame calls clear,
 * then add_quad per sprite, then PrepareVB, then append_items; batches and their buffers outlive
 * clear, so a texture seen again reuses them.
 */
#include "kesto/lib3d/hard/sprite_batch.h"

#include <cmath>

namespace kesto::lib3d::hard {

Vector3f snap_to_pixel(Vector3f c) {
    return {std::trunc(c.x + 0.5f) - 0.5f, std::trunc(c.y + 0.5f) + 0.5f, c.z};
}

void append_quad_vertices(const SpriteQuad& quad, std::vector<float>& positions,
                          std::vector<float>& uvs) {
    // Two triangles per quad, 0-1-2 and 2-1-3, sharing corners 1 and 2, so each quad adds six
    // vertices: 18 position floats and 12 uv floats.
    static constexpr int order[6] = {0, 1, 2, 2, 1, 3};
    for (int corner : order) {
        Vector3f p = snap_to_pixel(quad.corners[corner]);
        positions.insert(positions.end(), {p.x, p.y, p.z});
        uvs.insert(uvs.end(), {quad.uv[corner].x, quad.uv[corner].y});
    }
}

// Keeps every batch and its vertex buffer; only the quad lists empty.
void RenderSpriteBatch::clear() {
    for (Batch& batch : batches_)
        batch.quads.clear();
}

void RenderSpriteBatch::add_quad(Texture* texture, const SpriteQuad& quad) {
    // Linear search by texture pointer; a new texture appends a batch, so batches keep first-use
    // order.
    for (Batch& batch : batches_)
        if (batch.texture == texture) {
            batch.quads.push_back(quad);
            return;
        }
    Batch& batch = batches_.emplace_back();
    batch.texture = texture;
    batch.quads.push_back(quad);
}

void RenderSpriteBatch::PrepareVB(Hardware& hardware) {
    for (Batch& batch : batches_) {
        if (batch.quads.empty())
            continue;
        // The buffer is remade when there is none yet or another hardware made it.
        if (!batch.vertex_buffer || batch.hardware != &hardware) {
            batch.vertex_buffer = hardware.create_vertex_buffer();
            batch.hardware = &hardware;
        }
        positions_.clear();
        uvs_.clear();
        for (const SpriteQuad& quad : batch.quads)
            append_quad_vertices(quad, positions_, uvs_);
        VertexArrays arrays;
        arrays.positions = positions_;
        arrays.uv0 = uvs_;
        if (!batch.vertex_buffer->update(arrays))
            throw Gluck("kesto::lib3d::hard::RenderSpriteBatch::PrepareVB", "vb->update() failed");
    }
}

void RenderSpriteBatch::append_items(RenderList& list, const RenderItem& prototype) const {
    for (const Batch& batch : batches_) {
        if (batch.quads.empty() || !batch.vertex_buffer)
            continue;
        RenderItem& item = list.add_item(prototype);
        item.stages[0].texture = batch.texture;
        item.vertex_buffer = batch.vertex_buffer.get();
        item.index_buffer = nullptr;
        item.first_vertex = 0;
        // Three quads give 6 triangles and 18 vertices, which match the buffer only if PrepareVB
        // ran after the last add_quad.
        item.primitive_count = static_cast<int>(2 * batch.quads.size());
        item.vertex_count = static_cast<int>(6 * batch.quads.size());
        item.primitive = PrimitiveKind::triangle_list;
    }
}

} // namespace kesto::lib3d::hard
