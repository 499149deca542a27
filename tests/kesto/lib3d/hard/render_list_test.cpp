/*
 * Checks how a RenderList orders what is added to it. Items and point sprites go in through
 * add_item and add_point_sprite. NullHardware::render, or prepare_render_order on its own, turns
 * them into sort entries. The null device records each draw with the item's add-order index, its
 * key, pass state and textures, so tests can read the order back. Opaque entries come first,
 * grouped by texture, then transparent ones from far to near with keys of 1 / (distance + 1). A
 * list is reused between frames through clear, and its camera is set before it renders.
 */
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hard = kesto::lib3d::hard;
using kesto::Matrix4;
using kesto::Vector3f;

namespace {

// A hardware with a mode set, a few textures and buffers to point items at.
class RenderListTest : public ::testing::Test {
protected:
    // The mode is set and the textures and buffers are made once per test; an ASSERT here stops
    // the test before any list is filled if the null device refuses the mode.
    void SetUp() override {
        ASSERT_TRUE(hw.set_mode({}));
        for (int i = 0; i < 3; ++i) {
            // In these tests, textures of format 2 report no alpha and those of format 0 report
            // alpha, which decides whether items pointing at them sort as opaque or transparent.
            opaque_textures.push_back(hw.create_texture(16, 16, 2, 1));
            alpha_textures.push_back(hw.create_texture(16, 16, 0, 1));
            buffers.push_back(hw.create_vertex_buffer());
        }
        list.set_camera(Matrix4::identity(), Matrix4::identity());
        // With culling off, position never drops an item; only the culling test turns it back on,
        // with a projection of its own.
        list.frustum_culling = false;
    }

    // Builds an item placed by a translation, so its distance from the identity camera is the
    // length of position; a null texture leaves the item opaque unless the test sets its
    // transparency.
    hard::RenderItem item_at(Vector3f position, hard::Texture* texture = nullptr,
                             hard::VertexBuffer* vb = nullptr) {
        hard::RenderItem item;
        item.world = Matrix4::translation(position);
        item.stages[0].texture = texture;
        // has_alpha follows the texture so that items on alpha textures go to the transparent
        // pass; with no texture it is false.
        item.stages[0].has_alpha = texture && texture->has_alpha();
        item.vertex_buffer = vb;
        return item;
    }

    // Maps the recorded draws back to the positions items had in add order, so tests can compare
    // the drawn order with a plain list of numbers.
    std::vector<std::uint32_t> drawn_indices() const {
        std::vector<std::uint32_t> out;
        for (const auto& d : hw.draws())
            out.push_back(d.index);
        return out;
    }

    hard::null::NullHardware hw;
    hard::RenderList list;
    std::vector<std::unique_ptr<hard::Texture>> opaque_textures, alpha_textures;
    std::vector<std::unique_ptr<hard::VertexBuffer>> buffers;
};

// Four opaque items on two textures, one of them also on a second vertex buffer; the test checks
// that they are grouped by texture.
TEST_F(RenderListTest, OpaqueItemsWithTheSameTextureAreDrawnTogether) {
    hard::Texture* a = opaque_textures[0].get();
    hard::Texture* b = opaque_textures[1].get();
    list.add_item(item_at({0, 0, 5}, a, buffers[0].get()));
    list.add_item(item_at({0, 0, 6}, b, buffers[0].get()));
    list.add_item(item_at({0, 0, 7}, a, buffers[0].get()));
    list.add_item(item_at({0, 0, 8}, b, buffers[1].get()));
    ASSERT_TRUE(hw.render(list));
    ASSERT_EQ(hw.draws().size(), 4u);
    std::vector<const hard::Texture*> order;
    for (const auto& d : hw.draws()) {
        order.push_back(d.textures[0]);
        EXPECT_EQ(d.state, hard::opaque_pass_state);
        // Every opaque entry carries key -1 whatever its depth, so opaque entries do not sort by
        // distance.
        EXPECT_EQ(d.key, -1.0f);
    }
    // Descending texture: the larger pointer comes first, each group in one run.
    const hard::Texture* first = std::max(a, b, std::less<>());
    EXPECT_EQ(order[0], first);
    EXPECT_EQ(order[1], first);
    // The second texture's items come last as one run, even though one of them uses a different
    // vertex buffer.
    EXPECT_NE(order[2], first);
    EXPECT_EQ(order[2], order[3]);
}

// Item 0 is at distance 2 and item 2 at distance 10. The far one's key is 1/11 and the near one's
// is 1/3, so ascending keys put the far item first, both after the single opaque item.
TEST_F(RenderListTest, FartherTransparentItemIsDrawnFirstAndAfterOpaqueOnes) {
    list.add_item(item_at({0, 0, 2}, alpha_textures[0].get()));  // 0: near, transparent
    list.add_item(item_at({0, 0, 3}, opaque_textures[0].get())); // 1: opaque
    hard::RenderItem far = item_at({0, 0, 10});                  // 2: far, transparency set
    // Setting transparency alone makes this untextured item transparent.
    far.transparency = 0.5;
    list.add_item(far);
    ASSERT_TRUE(hw.render(list));
    EXPECT_EQ(drawn_indices(), (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_FLOAT_EQ(hw.draws()[1].key, 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(hw.draws()[2].key, 1.0f / 3.0f);
    EXPECT_EQ(hw.draws()[1].state, hard::transparent_pass_state);
    // opaque_count counts the opaque entries at the front of the sort entries; here that is only
    // item 1.
    EXPECT_EQ(list.opaque_count(), 1u);
}

TEST_F(RenderListTest, KeysUseZDistanceIn2DModeAndEuclideanOtherwise) {
    // The camera sits one unit back on z and the item five units to its side on the same z. In 3D
    // the distance is 5, giving key 1/(5+1) = 1/6. In 2D only the z difference of 0 counts, giving
    // 1/(0+1) = 1.
    list.set_camera(Matrix4::translation({0, 0, -1}), Matrix4::identity());
    hard::RenderItem item = item_at({3, 4, -1}); // 5 units aside, same z
    item.transparency = 0.1;
    list.add_item(item);

    ASSERT_TRUE(hw.render(list));
    EXPECT_FLOAT_EQ(hw.draws()[0].key, 1.0f / 6.0f);

    // The same list is rendered a second time without being refilled, so the keys are worked out
    // again on each render from mode_2d.
    list.mode_2d = true;
    ASSERT_TRUE(hw.render(list));
    EXPECT_FLOAT_EQ(hw.draws()[0].key, 1.0f);
}

// Stage 0 has no texture and stage 1 carries the alpha flag, which is enough to move the item into
// the transparent pass.
TEST_F(RenderListTest, StageOneAlphaMakesAnItemTransparent) {
    hard::RenderItem item = item_at({0, 0, 1});
    item.stages[1] = {alpha_textures[0].get(), false, true};
    list.add_item(item);
    ASSERT_TRUE(hw.render(list));
    EXPECT_EQ(hw.draws()[0].state, hard::transparent_pass_state);
    // With stage 0 empty, the sort entry records the stage-1 texture.
    EXPECT_EQ(list.sort_entries()[0].texture, alpha_textures[0].get());
}

// Four transparent items at the same depth share one key, so the tie-breaks alone decide their
// order.
TEST_F(RenderListTest, EqualKeysOrderByTextureThenVertexBufferDescending) {
    auto* t0 = alpha_textures[0].get();
    auto* t1 = alpha_textures[1].get();
    auto* v0 = buffers[0].get();
    auto* v1 = buffers[1].get();
    list.add_item(item_at({0, 0, 4}, t0, v0));
    list.add_item(item_at({0, 0, 4}, t1, v1));
    list.add_item(item_at({0, 0, 4}, t0, v1));
    list.add_item(item_at({0, 0, 4}, t1, v0));
    ASSERT_TRUE(hw.render(list));
    const auto& d = hw.draws();
    ASSERT_EQ(d.size(), 4u);
    // Each neighbouring pair must fall strictly: either a smaller texture pointer than the one
    // before, or the same texture with a smaller vertex buffer pointer.
    for (std::size_t i = 1; i < d.size(); ++i) {
        const bool texture_desc = std::less<>()(d[i].textures[0], d[i - 1].textures[0]);
        const bool same_texture = d[i].textures[0] == d[i - 1].textures[0];
        EXPECT_TRUE(texture_desc ||
                    (same_texture && std::less<>()(d[i].vertex_buffer, d[i - 1].vertex_buffer)))
            << "entry " << i;
    }
}

// The far additive item, the sprite at 5 and the near item are sorted together by distance, so the
// sprite falls between the two items.
TEST_F(RenderListTest, PointSpritesRunInTheirOwnPassStates) {
    auto points = hw.create_point_buffer();
    hard::RenderItem far = item_at({0, 0, 20});
    far.transparency = 0.2;
    far.blend = hard::BM_ADD;
    hard::RenderItem near = item_at({0, 0, 1});
    near.transparency = 0.2;
    list.add_item(far);
    list.add_item(near);
    hard::PointSpriteItem sprite;
    sprite.world = Matrix4::translation({0, 0, 5});
    sprite.point_buffer = points.get();
    sprite.point_count = 3;
    list.add_point_sprite(sprite);
    ASSERT_TRUE(hw.render(list));

    ASSERT_EQ(hw.draws().size(), 3u);
    // Each draw carries its own blend mode; the sprite, given none, draws with BM_ALPHA.
    EXPECT_EQ(hw.draws()[0].blend, hard::BM_ADD);
    EXPECT_EQ(hw.draws()[1].kind, hard::SortEntry::point_sprite);
    EXPECT_EQ(hw.draws()[1].blend, hard::BM_ALPHA);
    // The log shows the opaque pass is set even with no opaque items. The device switches to the
    // sprite state only around the sprite, then back to the transparent state.
    std::vector<hard::PassState> expected = {hard::opaque_pass_state, hard::transparent_pass_state,
                                             hard::point_sprite_pass_state,
                                             hard::transparent_pass_state};
    EXPECT_EQ(hw.pass_log(), expected);
    EXPECT_EQ(hard::point_sprite_pass_state.cull, hard::CullMode::none);
    EXPECT_FALSE(hard::transparent_pass_state.depth_write);
    EXPECT_EQ(hard::transparent_pass_state.depth_test, hard::DepthTest::less_equal);
}

// Every per-item setting is expected unchanged on the recorded draw, and the vertex buffer is
// checked through its id.
TEST_F(RenderListTest, ItemStatesReachTheDevice) {
    hard::RenderItem item = item_at({0, 0, 3}, opaque_textures[0].get(), buffers[2].get());
    item.colour = {0.5f, 0.25f, 1};
    item.alpha_test = true;
    item.alpha_reference = 0.5f;
    item.filtering = false;
    item.stages[0].wrap = false;
    item.primitive_count = 2;
    item.vertex_count = 6;
    list.add_item(item);
    ASSERT_TRUE(hw.render(list));
    const auto& d = hw.draws().at(0);
    EXPECT_EQ(d.colour, (Vector3f{0.5f, 0.25f, 1}));
    EXPECT_TRUE(d.alpha_test);
    EXPECT_FLOAT_EQ(d.alpha_reference, 0.5f);
    EXPECT_FALSE(d.filtering);
    EXPECT_FALSE(d.wrap[0]);
    EXPECT_EQ(d.vertex_buffer_id, buffers[2]->id());
    EXPECT_EQ(d.primitive_count, 2);
    EXPECT_EQ(d.vertex_count, 6);
}

TEST_F(RenderListTest, CullingDropsOnlySpheresWhollyOutside) {
    // A projection that maps x, y in [-10, 10] and z in [0, 100] to clip space.
    Matrix4 projection = Matrix4::identity();
    projection.m[0][0] = 0.1f;
    projection.m[1][1] = 0.1f;
    projection.m[2][2] = 0.01f;
    // With frustum culling on, an item is kept unless its bounding sphere lies wholly outside a
    // plane of the frustum.
    list.set_camera(Matrix4::identity(), projection);
    list.frustum_culling = true;

    struct Case {
        Vector3f position;
        float radius;
        bool drawn;
    } cases[] = {
        {{0, 0, 50}, 1, true},     // inside
        {{12, 0, 50}, 1, false},   // beyond the right plane
        {{10.5f, 0, 50}, 1, true}, // straddles it
        {{0, 0, -5}, 1, false},    // behind the near plane
        {{0, 0, 150}, 1, false},   // beyond the far plane
        {{500, 0, 50}, 0, true},   // radius 0 is never culled
    };
    // Items are added in case order, so case i is drawn item index i.
    for (const Case& c : cases) {
        hard::RenderItem item = item_at(c.position);
        item.sphere_radius = c.radius;
        list.add_item(item);
    }
    ASSERT_TRUE(hw.render(list));
    auto drawn = drawn_indices();
    // Each case index must appear once if kept and not at all if culled.
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), i), cases[i].drawn ? 1 : 0);
    }
}

// The list holds room for item_capacity items before anything is added. clear empties items and
// sort entries but keeps that storage, so the next frame's refill finds the same capacity.
TEST_F(RenderListTest, ClearKeepsCapacityAcrossFrames) {
    const auto capacity = list.items().capacity();
    EXPECT_GE(capacity, hard::RenderList::item_capacity);
    for (int i = 0; i < 10; ++i)
        list.add_item(item_at({0, 0, float(i)}));
    ASSERT_TRUE(hw.render(list));
    list.clear();
    EXPECT_TRUE(list.items().empty());
    EXPECT_TRUE(list.sort_entries().empty());
    EXPECT_EQ(list.items().capacity(), capacity);
}

// blend_mode_name and blend_mode_from_name round-trip each of the three modes, and the lookup
// returns false for a word it does not know, such as bm_add. The value of BM_ADD_ALPHA is pinned
// at 2.
TEST(BlendModeNames, RoundTripAndRejectUnknownWords) {
    hard::BlendMode mode{};
    for (auto m : {hard::BM_ALPHA, hard::BM_ADD, hard::BM_ADD_ALPHA}) {
        ASSERT_TRUE(hard::blend_mode_from_name(hard::blend_mode_name(m), mode));
        EXPECT_EQ(mode, m);
    }
    EXPECT_FALSE(hard::blend_mode_from_name("bm_add", mode));
    EXPECT_EQ(int(hard::BM_ADD_ALPHA), 2);
}

} // namespace

// A list orders each frame exactly as a fresh list would, whether the frame
// repeats the last one (whose order it reuses) or differs from it in a
// single depth, texture or count. Equal entries (point sprites at one
// distance) are included: their order must match too.
TEST_F(RenderListTest, EveryFrameOrdersAsAFreshListWould) {
    // Fills a list for one frame in 2D mode, so keys depend on z only. There are 40 items (39 in
    // frame 5) at depth 1 + (i*7)%5; for example, i = 3 gives 1 + 21%5 = 2, so many items share a
    // depth. Six point sprites all sit at distance 3. Frames 1, 2, 4 and 8 repeat the one before,
    // while 3, 5, 6 and 7 each differ from it.
    auto fill = [&](hard::RenderList& target, int frame) {
        target.clear();
        target.set_camera(Matrix4::identity(), Matrix4::identity());
        target.frustum_culling = false;
        target.mode_2d = true;
        const int count = frame == 5 ? 39 : 40;
        for (int i = 0; i < count; ++i) {
            float z = float(1 + (i * 7) % 5);
            if (frame >= 3 && i == 17)
                z = 2.5f; // one item moves in depth from frame 3 on
            hard::Texture* texture = i % 3 == 0 ? opaque_textures[std::size_t(i) % 2].get()
                                                : alpha_textures[std::size_t(i) % 3].get();
            if (frame >= 7 && i == 4)
                texture = alpha_textures[0].get(); // and one changes picture
            target.add_item(item_at({0, 0, z}, texture, buffers[std::size_t(i) % 3].get()));
        }
        for (int i = 0; i < 6; ++i)
            target.add_point_sprite(
                {Matrix4::translation({0, 0, 3}), nullptr, alpha_textures[1].get(), 0, 1});
    };
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        fill(list, frame);
        // prepare_render_order builds the sort entries without a device, so each frame can be
        // ordered in the reused list and in a fresh one and compared entry by entry.
        hard::prepare_render_order(list);
        hard::RenderList fresh;
        fill(fresh, frame);
        hard::prepare_render_order(fresh);
        ASSERT_EQ(list.sort_entries().size(), fresh.sort_entries().size());
        EXPECT_EQ(list.opaque_count(), fresh.opaque_count());
        for (std::size_t i = 0; i < fresh.sort_entries().size(); ++i) {
            const hard::SortEntry& a = list.sort_entries()[i];
            const hard::SortEntry& b = fresh.sort_entries()[i];
            // Kind, index and key must all match, so even entries with equal keys must come out in
            // the same order.
            EXPECT_TRUE(a.kind == b.kind && a.index == b.index && a.key == b.key) << "entry " << i;
        }
    }
}
