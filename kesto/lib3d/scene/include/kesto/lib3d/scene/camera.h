#pragma once
// The cameras: "CameraParallel" shows a "Width" x "Height" area without
// perspective (the 2D screens use one unit per pixel); "CameraPerspective"
// a field of view of "Fov" radians with the aspect "Aspect".
//
// A camera looks along its own +z axis with +y up; depth grows away from
// it. Projections follow the clip convention the hardware expects: x and y
// in [-1, 1], z in [0, 1] from "NearPlane" to "FarPlane". The viewport
// attributes are fractions of the screen (0..1, top at 0).

#include "kesto/lib3d/node/node.h"

namespace kesto::lib3d::hard {
class Hardware;
}

namespace kesto::lib3d::node {

class Camera : public Node {
public:
    // The projection for a target of the given aspect (width / height).
    virtual Matrix4 projection() const = 0;
    // Puts the camera into the list: its world matrix (computed now) and
    // projection, the viewport in pixels of the hardware (when given) and
    // the fog.
    void setup_render_list(hard::RenderList& list, const hard::Hardware* hardware) const;

    float get_near_plane() const { return near_; }
    float get_far_plane() const { return far_; }
    float get_fog_range() const { return fog_range_; }
    const Vector3f& get_fog_color() const { return fog_color_; }
    // Left, right, top, bottom as fractions of the screen.
    Vector4f get_viewport() const { return {viewport_left_, viewport_right_, viewport_top_, viewport_bottom_}; }

    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

protected:
    Camera(Atom name, Node* parent) : Node(name, parent) {}
    Camera(const Camera& other, std::nullptr_t);

    float near_ = 0.1f, far_ = 1000.0f;
    float fog_range_ = 0;
    Vector3f fog_color_{0, 0, 0};
    float viewport_left_ = 0, viewport_right_ = 1, viewport_top_ = 0, viewport_bottom_ = 1;
};

class CameraParallel : public Camera {
public:
    explicit CameraParallel(Atom name = Atom(), Node* parent = nullptr);
    ~CameraParallel() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    Matrix4 projection() const override;

    static Node* create(Node* parent, Atom name);

    double get_width() const { return width_; }
    double get_height() const { return height_; }
    void set_size(double width, double height) { width_ = width; height_ = height; }

protected:
    CameraParallel(const CameraParallel& other, std::nullptr_t);

private:
    double width_ = 1024, height_ = 768;
};

class CameraPerspective : public Camera {
public:
    explicit CameraPerspective(Atom name = Atom(), Node* parent = nullptr);
    ~CameraPerspective() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    Matrix4 projection() const override;

    static Node* create(Node* parent, Atom name);

    double get_aspect() const { return aspect_; }
    double get_fov() const { return fov_; }

protected:
    CameraPerspective(const CameraPerspective& other, std::nullptr_t);

private:
    double aspect_ = 4.0 / 3.0;
    double fov_ = kPi / 4;
};

} // namespace kesto::lib3d::node
