#include "scene_fixture.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/resource/filesystem_string.h"

#include <algorithm>

using namespace scene_test;
using namespace kesto::lib3d::node;
using kesto::lib3d::hard::null::NullVertexBuffer;

namespace {

const NullVertexBuffer& buffer_of(const hard::RenderItem& item) {
    return static_cast<const NullVertexBuffer&>(*item.vertex_buffer);
}

class RenderTest : public SceneTest {
protected:
    // Fills the list the way a screen does: camera first, then the scene.
    void fill(Node* scene, const char* camera_name = "Camera") {
        list_.clear();
        auto* camera = dynamic_cast<Camera*>(find(scene, camera_name));
        ASSERT_NE(camera, nullptr);
        camera->setup_render_list(list_, hardware_);
        list_.mode_2d = true;
        root_.render_to_list(list_, camera);
    }
    hard::RenderList list_;
};

} // namespace

TEST_F(RenderTest, SmallSceneFillsOneItemPerVisibleDrawingNode) {
    Node* scene = create_from_resource(Atom("Small"), &root_, FilesystemString("small.scene"));
    fill(scene);

    // Back, Eye, Faint and the text draw; Hidden is under an invisible node,
    // Gone is at the cut-off transparency, the camera draws nothing.
    const auto& items = list_.items();
    ASSERT_EQ(items.size(), 4u);

    const hard::RenderItem& back = items[0];
    EXPECT_EQ(back.world, Matrix4::translation({100, 100, 50}));
    EXPECT_DOUBLE_EQ(back.transparency, 0.0001); // clamped, so it blends
    ASSERT_NE(back.stages[0].texture, nullptr);
    EXPECT_EQ(back.stages[0].texture->width(), 64);
    EXPECT_EQ(back.vertex_count, 12);
    EXPECT_EQ(back.primitive_count, 4);
    // LEFT / BOTTOM: the picture extends from the origin into +x and +y.
    const auto& p = buffer_of(back).positions;
    for (std::size_t i = 0; i < p.size(); i += 3) {
        EXPECT_TRUE(p[i] == 0 || p[i] == 64);
        EXPECT_TRUE(p[i + 1] == 0 || p[i + 1] == 32);
    }

    const hard::RenderItem& eye = items[1];
    // The sprite's quad is in world space; the item only carries its depth.
    EXPECT_EQ(eye.world, Matrix4::translation({0, 0, 10}));
    EXPECT_EQ(eye.vertex_count, 6);
    const auto& ep = buffer_of(eye).positions;
    // 8 x 6 frame, scaled by 2 around (200, 120): corner c0 and c3.
    EXPECT_FLOAT_EQ(ep[0], 192);
    EXPECT_FLOAT_EQ(ep[1], 114);
    EXPECT_FLOAT_EQ(ep[15], 208);
    EXPECT_FLOAT_EQ(ep[16], 126);
    // Atlas frame (10, 4, 8, 6) in the 64 x 32 picture, from pixel centres.
    const auto& uv = buffer_of(eye).uv0;
    EXPECT_FLOAT_EQ(uv[0], 10.5f / 64);
    EXPECT_FLOAT_EQ(uv[1], 22.5f / 32);
    EXPECT_FLOAT_EQ(uv[10], 17.5f / 64);
    EXPECT_FLOAT_EQ(uv[11], 27.5f / 32);
    EXPECT_TRUE(eye.filtering); // scaled by 2: filtered

    EXPECT_DOUBLE_EQ(items[2].transparency, 0.9);
    EXPECT_EQ(items[2].world, Matrix4::translation({10, 10, 2}));

    // The camera sits at (320, 240, 0) and its projection maps the area.
    EXPECT_EQ(list_.camera_position(), (Vector3f{320, 240, 0}));
    Vector3f corner = list_.projection().transform_point(list_.view().transform_point({640, 480, 0.5f}));
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
    EXPECT_FLOAT_EQ(corner.z, 0);
}

TEST_F(RenderTest, DrawnFarthestFirstOnTheNullDevice) {
    Node* scene = create_from_resource(Atom("Small"), &root_, FilesystemString("small.scene"));
    fill(scene);
    ASSERT_TRUE(hardware_->render(list_));
    std::vector<std::uint32_t> order;
    for (const auto& d : hardware_->draws())
        order.push_back(d.index);
    ASSERT_EQ(order.size(), 4u);
    // The two images blend (their transparency is never 0), so depth
    // decides: the one at z 50 comes before the faint one at z 2.
    auto back = std::find(order.begin(), order.end(), 0u);
    auto faint = std::find(order.begin(), order.end(), 2u);
    EXPECT_LT(back, faint);
    EXPECT_DOUBLE_EQ(hardware_->draws()[faint - order.begin()].transparency, 0.9);
}

TEST_F(RenderTest, ImageSizeVisibilityAndMirroredSprites) {
    Node* scene = load(R"(<Scene>
        <CameraParallel Name="Camera"/>
        <Image Name="Natural" Src="pics/30x20"/>
        <Image Name="Flat" Src="pics/30x20" Width="0"/>
        <Sprite Name="Mirror" Src="pics/16x8" Scale="-1,1,1" Position="50,50,1"/>
    </Scene>)");
    fill(scene);
    ASSERT_EQ(list_.items().size(), 3u);
    auto extent = [](const hard::RenderItem& item) {
        const auto& p = buffer_of(item).positions;
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t i = 0; i < p.size(); i += 3) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        return hi - lo;
    };
    EXPECT_FLOAT_EQ(extent(list_.items()[0]), 30);
    EXPECT_FLOAT_EQ(extent(list_.items()[1]), 0); // nothing visible

    // Mirrored: c1 and c2 trade places so the first triangle keeps its winding.
    const auto& m = buffer_of(list_.items()[2]);
    EXPECT_FLOAT_EQ(m.positions[3], 42); // c1 = what was the lower-right corner
    EXPECT_FLOAT_EQ(m.positions[4], 46);
    EXPECT_FLOAT_EQ(m.uv0[2], 1);
    EXPECT_FLOAT_EQ(m.uv0[3], 0);
    EXPECT_FALSE(list_.items()[2].filtering); // drawn 1:1, only mirrored
}

TEST_F(RenderTest, VertexDataIsRebuiltOnlyWhenSomethingChanged) {
    Node* scene = load(R"(<Scene><CameraParallel Name="Camera"/>
        <Sprite Name="S" Src="pics/16x8"/><Image Name="I" Src="pics/8x8"/></Scene>)");
    fill(scene);
    fill(scene);
    auto* sprite_vb = &buffer_of(list_.items()[0]);
    auto* image_vb = &buffer_of(list_.items()[1]);
    EXPECT_EQ(sprite_vb->update_count, 1);
    EXPECT_EQ(image_vb->update_count, 1);

    find(scene, "S")->set_position({5, 0, 0});
    find(scene, "I")->set_attribute(Atom("Src"), FilesystemString("pics/4x4"));
    fill(scene);
    EXPECT_EQ(sprite_vb->update_count, 2);
    EXPECT_EQ(image_vb->update_count, 2);

    // A refused upload is an error naming the filler.
    find(scene, "S")->set_position({6, 0, 0});
    hardware_->set_refuse_updates(true);
    try {
        fill(scene);
        ADD_FAILURE() << "no error";
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::node::SpriteImpl::fill_vb");
        EXPECT_EQ(e.description(), "vb->update() failed");
    }
    hardware_->set_refuse_updates(false);
}

TEST_F(RenderTest, GrouperDrawsItsSpritesFromOneSnappedBuffer) {
    Node* scene = load(R"(<Scene><CameraParallel Name="Camera"/>
        <SpriteGrouper Name="G" Position="0,0,4">
            <Sprite Atlas="tiny.atlas" Frame="eye" Position="10.4,20,0"/>
            <Sprite Atlas="tiny.atlas" Frame="dot" Position="30,40,0"/>
        </SpriteGrouper></Scene>)");
    fill(scene);
    ASSERT_EQ(list_.items().size(), 1u);
    const auto& item = list_.items()[0];
    EXPECT_EQ(item.vertex_count, 12);
    EXPECT_EQ(item.world, Matrix4::translation({0, 0, 4}));
    // The first sprite's c0 is at x = 10.4 - 4 = 6.4, snapped to 5.5.
    EXPECT_FLOAT_EQ(buffer_of(item).positions[0], 5.5f);
}

TEST_F(RenderTest, GradientColoursRunAlongItsDirection) {
    Node* scene = load(R"(<Scene><CameraParallel Name="Camera"/>
        <Gradient Width="10" Height="4" AlignX="LEFT" AlignY="BOTTOM" Direction="RIGHT"
                  StartColor="0,0,0" EndColor="1,0.5,0" EndTransparency="1"/></Scene>)");
    fill(scene);
    ASSERT_EQ(list_.items().size(), 1u);
    const auto& vb = buffer_of(list_.items()[0]);
    ASSERT_EQ(vb.colours.size(), 12u * 4);
    for (std::size_t v = 0; v < 12; ++v) {
        float x = vb.positions[3 * v];
        float t = x / 10;
        EXPECT_FLOAT_EQ(vb.colours[4 * v], t);
        EXPECT_FLOAT_EQ(vb.colours[4 * v + 1], 0.5f * t);
        EXPECT_FLOAT_EQ(vb.colours[4 * v + 3], 1 - t);
    }
    EXPECT_TRUE(list_.items()[0].is_transparent());
}

TEST_F(RenderTest, PlumeFollowsItsNodeAndForgetsOldPositions) {
    Node* scene = load(R"(<Scene><CameraParallel Name="Camera"/>
        <Plume2D Name="P" Width="4" Color="1,0,0"/></Scene>)");
    auto* plume = dynamic_cast<Plume2D*>(find(scene, "P"));
    fill(scene);
    EXPECT_TRUE(list_.items().empty()); // one point: no ribbon yet
    for (int i = 1; i <= 3; ++i) {
        plume->advance(0.1);
        plume->set_position({10.0f * i, 0, 3});
        fill(scene);
    }
    ASSERT_EQ(list_.items().size(), 1u);
    EXPECT_EQ(list_.items()[0].colour, (Vector3f{1, 0, 0}));
    EXPECT_EQ(plume->points().size(), 4u);
    plume->advance(0.45); // the first points are past the half second
    EXPECT_LT(plume->points().size(), 4u);
}

TEST_F(RenderTest, Animation2DShowsTheCurrentFrameOfItsSequence) {
    // 40 x 10 strip of four 10 x 10 frames in a 64 x 16 texture; the frame
    // rows sit at the bottom of the texture, the padding above them.
    Node* scene = load(R"(<Scene><CameraParallel Name="Camera"/>
        <Animation2D Name="A" AlignX="LEFT" AlignY="BOTTOM">
            <SpanSequence Name="run" Image="strips/40x10" FramesInFile="4" FrameTime="0.1" LoopType="FORWARD"/>
        </Animation2D></Scene>)");
    auto* anim = dynamic_cast<Animation2D*>(find(scene, "A"));
    anim->player().advance(0.15); // frame 1
    fill(scene);
    ASSERT_EQ(list_.items().size(), 1u);
    const auto& vb = buffer_of(list_.items()[0]);
    for (std::size_t v = 0; v < 12; ++v) {
        float x = vb.positions[3 * v], y = vb.positions[3 * v + 1];
        EXPECT_FLOAT_EQ(vb.uv0[2 * v], (10 + x) / 64);
        EXPECT_FLOAT_EQ(vb.uv0[2 * v + 1], y / 16);
    }
    const int updates = vb.update_count;
    fill(scene);
    EXPECT_EQ(vb.update_count, updates); // same frame: nothing rebuilt
    anim->player().advance(0.1);
    fill(scene);
    EXPECT_EQ(vb.update_count, updates + 1);
}

// Sprites keep their quad's rectangle and only place it again when they move:
// after moves, turns, a parent's move and a frame change, every buffer holds
// exactly what the same scene loaded fresh in its final state holds.
TEST_F(RenderTest, MovedSpritesDrawWhatAFreshSceneDraws) {
    const char* before = R"(<Scene><CameraParallel Name="Camera"/>
        <Node Name="Parent" Position="3,4,0">
            <Sprite Name="A" Atlas="tiny.atlas" Frame="eye" Position="10.4,20,1"/>
            <Sprite Name="B" Src="pics/16x8" Scale="-1,1,1" Position="50,50,2"/>
            <Sprite Name="C" Src="pics/16x8" Rotation="0,0,0.5" Tile="2,3" Position="7,8,3"/>
            <Sprite Name="D" Src="pics/16x8" Fragment="0.25,0,0.5,1" Anchor="0,1" Position="1,2,4"/>
            <Sprite Name="E" Atlas="tiny.atlas" Frame="eye" Position="0.1,0.2,5"/>
        </Node></Scene>)";
    const char* after = R"(<Scene><CameraParallel Name="Camera"/>
        <Node Name="Parent" Position="-2.5,4,0">
            <Sprite Name="A" Atlas="tiny.atlas" Frame="eye" Position="11.7,-3.3,1"/>
            <Sprite Name="B" Src="pics/16x8" Scale="-1,1,1" Position="50,50,2"/>
            <Sprite Name="C" Src="pics/16x8" Rotation="0,0,1.25" Tile="2,3" Position="7.5,8,3"/>
            <Sprite Name="D" Src="pics/16x8" Fragment="0.25,0,0.5,1" Anchor="0,1" Position="1,2.75,4"/>
            <Sprite Name="E" Atlas="tiny.atlas" Frame="dot" Position="6.1,0.2,5"/>
        </Node></Scene>)";

    Node* moved = load(before);
    fill(moved);
    find(moved, "Parent")->set_position({-2.5f, 4, 0});
    find(moved, "A")->set_position({11.7f, -3.3f, 1});
    find(moved, "C")->set_rotation({0, 0, 1.25f});
    find(moved, "C")->set_position({7.5f, 8, 3});
    find(moved, "D")->set_position({1, 2.75f, 4});
    find(moved, "E")->set_position({6.1f, 0.2f, 5});
    fill(moved);
    find(moved, "E")->set_attribute(Atom("Frame"), kesto::WideString(u"dot"));
    fill(moved);
    std::vector<std::vector<float>> moved_data;
    for (const auto& item : list_.items()) {
        moved_data.push_back(buffer_of(item).positions);
        moved_data.push_back(buffer_of(item).uv0);
    }

    moved->set_visible(false);
    Node* fresh = load(after);
    fill(fresh);
    std::vector<std::vector<float>> fresh_data;
    for (const auto& item : list_.items()) {
        fresh_data.push_back(buffer_of(item).positions);
        fresh_data.push_back(buffer_of(item).uv0);
    }
    ASSERT_EQ(moved_data.size(), 10u);
    EXPECT_EQ(moved_data, fresh_data);
}
