#pragma once
// "Animation2D": frame sequences played on a rectangle placed like an
// Image. The sequences are its "Sequence" and "SpanSequence" children; the
// node's soul advances the player every frame unless it is "Manual", and
// play_sequence switches sequences by name.

#include "kesto/animate/soul.h"
#include "kesto/lib3d/material/sequence.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/enums.h"
#include "kesto/lib3d/scene/vertex_cache.h"

#include <memory>
#include <vector>

namespace kesto::lib3d::node {

class Animation2D : public Node {
public:
    explicit Animation2D(Atom name = Atom(), Node* parent = nullptr);
    ~Animation2D() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const Vector3f& value) override;
    bool get_attribute(Atom name, double& value) const override;
    bool get_attribute(Atom name, Vector3f& value) const override;
    // Makes the named sequence current from its first frame; asking for the
    // sequence already playing changes nothing. False when there is none.
    bool play_sequence(Atom name) override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;

    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    bool OnEndNode(xml::Provider& provider) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    void OnSaveNodes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    material::SequencePlayer& player() { return player_; }
    const material::SequencePlayer& player() const { return player_; }
    // The size of the drawn rectangle: the sequence's, else the frame's pixels.
    Vector2f get_size() const;

protected:
    Animation2D(const Animation2D& other, std::nullptr_t);

private:
    struct Fields;
    class PlayerSoul : public animate::Soul {
    public:
        explicit PlayerSoul(Animation2D& node) : node_(node) {}
        void life_cycle(double dt) override { node_.player_.advance_auto(dt); }

    private:
        Animation2D& node_;
    };

    double transparency_ = 0;
    Vector3f color_{1, 1, 1};
    Align align_x_ = Align::Center;
    Align align_y_ = Align::Center;
    Atom start_;
    bool manual_ = false;
    std::vector<material::SequenceDef> definitions_; // as read, for saving and cloning
    material::SequencePlayer player_;
    detail::VertexCache vertices_;
    // What the vertex data was built from.
    const material::FrameSequence* built_sequence_ = nullptr;
    int built_frame_ = -1;
    Vector2f built_size_{-1, -1};
    PlayerSoul soul_{*this};
};

} // namespace kesto::lib3d::node
