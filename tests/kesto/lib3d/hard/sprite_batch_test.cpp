/*
 * Checks the sprite batch path. snap_to_pixel moves quad corners onto half-pixel positions, and
 * add_quad groups quads by texture. PrepareVB writes one vertex buffer per texture through the
 * device, and append_items turns each batch into a RenderItem copied from a prototype. clear
 * empties the batch but keeps its buffers for the next PrepareVB.
 */
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/sprite_batch.h"

#include <gtest/gtest.h>

namespace hard = kesto::lib3d::hard;
using kesto::Vector2f;
using kesto::Vector3f;

namespace {

TEST(SpriteBatch, CornersSnapToThePixelGrid) {
    struct Case {
        float in, x, y;
    } cases[] = {
        {10.4f, 9.5f, 10.5f}, {10.6f, 10.5f, 11.5f}, {10.0f, 9.5f, 10.5f}, {0.0f, -0.5f, 0.5f},
        // trunc goes towards zero, so small negatives gather at -0.5 / 0.5.
        {-0.4f, -0.5f, 0.5f}, {-1.6f, -1.5f, -0.5f},
    };
    // Per the cases, x lands on trunc(in + 0.5) - 0.5 and y one unit above it, while z is left
    // alone. For example, 10.6 gives trunc(11.1) = 11, so x is 10.5 and y is 11.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Vector3f p = hard::snap_to_pixel({c.in, c.in, 7.25f});
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.z, 7.25f);
    }
}

// The corner order matters: the batch builds its triangles from c0 c1 c2 and from c2 c1 c3.
hard::SpriteQuad quad_at(float x, float y) {
    hard::SpriteQuad q;
    q.corners = {Vector3f{x, y, 0}, Vector3f{x + 10, y, 0}, Vector3f{x, y + 10, 0},
                 Vector3f{x + 10, y + 10, 0}};
    q.uv = {Vector2f{0, 0}, Vector2f{1, 0}, Vector2f{0, 1}, Vector2f{1, 1}};
    return q;
}

TEST(SpriteBatch, OneBufferPerTextureWithTrianglesC0C1C2AndC2C1C3) {
    hard::null::NullHardware hw;
    auto t1 = hw.create_texture(16, 16, 0, 1);
    auto t2 = hw.create_texture(16, 16, 0, 1);
    hard::RenderSpriteBatch batch;
    batch.add_quad(t1.get(), quad_at(0, 0));
    batch.add_quad(t2.get(), quad_at(50, 50));
    batch.add_quad(t1.get(), quad_at(20, 0));
    batch.PrepareVB(hw);

    // The two t1 quads share the first batch and t2 gets the second; each quad gives six vertices
    // of three position floats and two uv floats.
    ASSERT_EQ(batch.batches().size(), 2u);
    auto* vb = static_cast<hard::null::NullVertexBuffer*>(batch.batches()[0].vertex_buffer.get());
    ASSERT_EQ(vb->positions.size(), 2u * 6 * 3);
    ASSERT_EQ(vb->uv0.size(), 2u * 6 * 2);
    // The six vertices of a quad read c0, c1, c2, c2, c1, c3, so u and v follow those corners and
    // x shows 0 and 10 snapped to -0.5 and 9.5.
    const float expected_u[6] = {0, 1, 0, 0, 1, 1};
    const float expected_v[6] = {0, 0, 1, 1, 0, 1};
    const float expected_x[6] = {-0.5f, 9.5f, -0.5f, -0.5f, 9.5f, 9.5f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vb->uv0[2 * i], expected_u[i]);
        EXPECT_EQ(vb->uv0[2 * i + 1], expected_v[i]);
        EXPECT_EQ(vb->positions[3 * i], expected_x[i]);
    }
    // Element 18 is the x of the first vertex of the second t1 quad, placed at 20 and snapped to
    // 19.5.
    EXPECT_EQ(vb->positions[3 * 6], 19.5f); // second quad of the batch

    hard::RenderList list;
    hard::RenderItem prototype;
    prototype.colour = {1, 0, 0};
    batch.append_items(list, prototype);
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0].stages[0].texture, t1.get());
    // Two quads give four triangles and twelve vertices; the t2 batch holds one quad and so two
    // triangles.
    EXPECT_EQ(list.items()[0].primitive_count, 4);
    EXPECT_EQ(list.items()[0].vertex_count, 12);
    EXPECT_EQ(list.items()[1].primitive_count, 2);
    EXPECT_EQ(list.items()[0].colour, (Vector3f{1, 0, 0}));

    // The next frame reuses the buffers.
    const hard::VertexBuffer* first = batch.batches()[0].vertex_buffer.get();
    batch.clear();
    batch.add_quad(t1.get(), quad_at(0, 0));
    batch.PrepareVB(hw);
    EXPECT_EQ(batch.batches()[0].vertex_buffer.get(), first);
    // vb still points at the same buffer, which now holds one quad's positions.
    EXPECT_EQ(vb->positions.size(), 6u * 3);
}

// A device that refuses vertex buffer updates makes PrepareVB throw a Gluck naming the method.
TEST(SpriteBatch, RefusedUpdateIsAnError) {
    hard::null::NullHardware hw;
    auto t = hw.create_texture(16, 16, 0, 1);
    hard::RenderSpriteBatch batch;
    batch.add_quad(t.get(), quad_at(0, 0));
    hw.set_refuse_updates(true);
    try {
        batch.PrepareVB(hw);
        FAIL() << "no exception";
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::hard::RenderSpriteBatch::PrepareVB");
        EXPECT_EQ(e.description(), "vb->update() failed");
    }
}

} // namespace
