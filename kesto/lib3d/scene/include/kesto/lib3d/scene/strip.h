#pragma once
// "Plume2D" and "Trace": ribbons through the recent positions of a node.
//
// Each frame the node's world position joins a short history (a new point
// once the node has moved at least a unit); the node's soul ages the points
// and drops those older than the ribbon's lifetime. The ribbon fades from
// the newest point to the oldest. A Plume2D has a fixed "Width"; a Trace
// takes its width from its "EnvelopeTCB" as a function of a point's age and
// its looks from its "Shader" material.

#include "kesto/animate/envelope.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/material/material.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/vertex_cache.h"

#include <deque>
#include <memory>
#include <optional>

namespace kesto::lib3d::node {

// The history and drawing both ribbon types share.
class StripNode : public Node {
public:
    struct Point {
        Vector3f position;
        double age = 0;
    };
    const std::deque<Point>& points() const { return points_; }
    // Seconds a point stays in the ribbon.
    virtual double lifetime() const = 0;
    // Ages the points and drops the old ones (the soul does this each frame).
    void advance(double dt);

protected:
    StripNode(Atom name, Node* parent) : Node(name, parent) {}
    StripNode(const StripNode& other, std::nullptr_t) : Node(other, nullptr) {}
    // Records the current world position and draws the ribbon with the
    // given looks; widths per point come from width_at.
    void draw_strip(hard::RenderList& list, const hard::RenderItem& looks, const char* place);
    virtual float width_at(double age) const = 0;

private:
    class StripSoul : public animate::Soul {
    public:
        explicit StripSoul(StripNode& node) : node_(node) {}
        void life_cycle(double dt) override { node_.advance(dt); }

    private:
        StripNode& node_;
    };
    std::deque<Point> points_;
    detail::VertexCache vertices_;
    StripSoul soul_{*this};
};

class Plume2D : public StripNode {
public:
    explicit Plume2D(Atom name = Atom(), Node* parent = nullptr);
    ~Plume2D() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const Vector3f& value) override;
    bool get_attribute(Atom name, double& value) const override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    double lifetime() const override { return 0.5; }
    float get_width() const { return width_; }

protected:
    Plume2D(const Plume2D& other, std::nullptr_t);
    float width_at(double age) const override { return width_; }

private:
    struct Fields;
    float width_ = 1;
    float transparency_ = 0;
    Vector3f color_{1, 1, 1};
};

class Trace : public StripNode {
public:
    explicit Trace(Atom name = Atom(), Node* parent = nullptr);
    ~Trace() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    void OnSaveNodes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    // The envelope's span, or half a second without one.
    double lifetime() const override;
    const std::optional<animate::TcbEnvelope<float>>& envelope() const { return envelope_; }

protected:
    Trace(const Trace& other, std::nullptr_t);
    float width_at(double age) const override;

private:
    std::optional<material::MaterialDef> shader_def_;
    std::shared_ptr<material::Material> shader_;
    std::optional<animate::TcbEnvelope<float>> envelope_;
};

} // namespace kesto::lib3d::node
