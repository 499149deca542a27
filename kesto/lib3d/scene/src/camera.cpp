/*
 * Camera keeps the near and far planes, the fog range and colour, and a viewport given as
 * fractions of the output size. CameraParallel and CameraPerspective each add their own projection
 * matrix. setup_render_list hands the render list the camera's world matrix and that projection,
 * turns the viewport fractions into pixels when hardware is present, and fills in the fog. Reading
 * an attribute goes from the derived class to Camera's table and then to Node. Saving runs the
 * other way: Node, then Camera, then the derived fields. Each clone copies fields with the
 * constructor tagged by nullptr and then copies the children.
 */
#include "kesto/lib3d/scene/camera.h"

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

#include <cmath>

namespace kesto::lib3d::node {

namespace {

// The attributes both cameras accept. The members are protected, and only a
// derived class may name them, hence the helper.
struct CameraFieldAccess : Camera {
    // The table is a function-local static, so it is built on the first call and shared by every
    // later call.
    static const xml::Fields<Camera>& table() {
        static const xml::Fields<Camera> t = xml::Fields<Camera>()
            .attribute("NearPlane", &CameraFieldAccess::near_)
            .attribute("FarPlane", &CameraFieldAccess::far_)
            .attribute("FogRange", &CameraFieldAccess::fog_range_)
            .attribute("FogColor", &CameraFieldAccess::fog_color_)
            .attribute("ViewportLeft", &CameraFieldAccess::viewport_left_)
            .attribute("ViewportRight", &CameraFieldAccess::viewport_right_)
            .attribute("ViewportTop", &CameraFieldAccess::viewport_top_)
            .attribute("ViewportBottom", &CameraFieldAccess::viewport_bottom_);
        return t;
    }
};

const xml::Fields<Camera>& camera_fields() { return CameraFieldAccess::table(); }

} // namespace

// Copies the camera fields and the Node part only. Children are copied afterwards by clone through
// clone_children_into.
Camera::Camera(const Camera& o, std::nullptr_t)
    : Node(o, nullptr), near_(o.near_), far_(o.far_), fog_range_(o.fog_range_),
      fog_color_(o.fog_color_), viewport_left_(o.viewport_left_),
      viewport_right_(o.viewport_right_), viewport_top_(o.viewport_top_),
      viewport_bottom_(o.viewport_bottom_) {}

void Camera::setup_render_list(hard::RenderList& list, const hard::Hardware* hardware) const {
    list.set_camera(compute_world_matrix(), projection());
    // Without hardware the list's viewport is left as it was. Fog and camera are still set.
    if (hardware) {
        const float w = static_cast<float>(hardware->get_width());
        const float h = static_cast<float>(hardware->get_height());
        // Example: viewport_left_ 0.25 and viewport_right_ 0.75 on an 800 pixel wide output give x
        // 200 and width 400. std::lround rounds halves away from zero.
        list.viewport.x = static_cast<int>(std::lround(viewport_left_ * w));
        list.viewport.y = static_cast<int>(std::lround(viewport_top_ * h));
        list.viewport.width = static_cast<int>(std::lround((viewport_right_ - viewport_left_) * w));
        list.viewport.height = static_cast<int>(std::lround((viewport_bottom_ - viewport_top_) * h));
    }
    list.fog.colour = fog_color_;
    list.fog.start = near_;
    // Fog starts at the near plane. A range of zero or less makes the end 0. Example: near 1 with
    // range 99 gives an end of 100.
    list.fog.end = fog_range_ > 0 ? near_ + fog_range_ : 0;
}

// The Camera table is tried before Node. The result of read_attribute reports whether the value
// converted.
bool Camera::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = camera_fields();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

void Camera::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    saver.SaveAttribute("NearPlane", near_);
    saver.SaveAttribute("FarPlane", far_);
    // The fog colour is written only together with a nonzero range. A colour set while the range
    // is zero is not saved.
    if (fog_range_ != 0) {
        saver.SaveAttribute("FogRange", fog_range_);
        saver.SaveAttribute("FogColor", fog_color_);
    }
    // The four viewport values are written together, and only when they differ from left 0, right
    // 1, top 0, bottom 1.
    if (viewport_left_ != 0 || viewport_right_ != 1 || viewport_top_ != 0 || viewport_bottom_ != 1) {
        saver.SaveAttribute("ViewportLeft", viewport_left_);
        saver.SaveAttribute("ViewportRight", viewport_right_);
        saver.SaveAttribute("ViewportTop", viewport_top_);
        saver.SaveAttribute("ViewportBottom", viewport_bottom_);
    }
}

// --- CameraParallel ------------------------------------------------------------

CameraParallel::CameraParallel(Atom name, Node* parent) : Camera(name, parent) {}
CameraParallel::~CameraParallel() = default;
CameraParallel::CameraParallel(const CameraParallel& o, std::nullptr_t)
    : Camera(o, nullptr), width_(o.width_), height_(o.height_) {}

Node* CameraParallel::create(Node* parent, Atom name) { return new CameraParallel(name, parent); }

Atom CameraParallel::get_type() const {
    static const Atom type("CameraParallel");
    return type;
}

// The copy is built as the derived type so clone_children_into can fill it, then returned as a
// Node pointer.
std::unique_ptr<Node> CameraParallel::clone() const {
    std::unique_ptr<CameraParallel> copy(new CameraParallel(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void CameraParallel::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// x and y are scaled by 2/width and 2/height, so the width_ by height_ extent maps to -1..1. Depth
// is mapped as (z - near) / (far - near): with near 1 and far 101, z 1 becomes 0 and z 101 becomes
// 1. A zero size or depth leaves that entry 0 instead of dividing by zero.
Matrix4 CameraParallel::projection() const {
    Matrix4 p;
    p.m[0][0] = width_ != 0 ? static_cast<float>(2 / width_) : 0.0f;
    p.m[1][1] = height_ != 0 ? static_cast<float>(2 / height_) : 0.0f;
    const float depth = far_ - near_;
    p.m[2][2] = depth != 0 ? 1 / depth : 0.0f;
    p.m[2][3] = depth != 0 ? -near_ / depth : 0.0f;
    p.m[3][3] = 1;
    return p;
}

// Width and Height belong to this class. Every other name falls through to Camera and then to
// Node.
bool CameraParallel::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    if (name == "Width")
        return xml::convert(value, width_);
    if (name == "Height")
        return xml::convert(value, height_);
    return Camera::OnAttribute(provider, name, value);
}

void CameraParallel::OnSaveAttributes(xml::Saver& saver) {
    Camera::OnSaveAttributes(saver);
    saver.SaveAttribute("Width", width_);
    saver.SaveAttribute("Height", height_);
}

// --- CameraPerspective ---------------------------------------------------------

CameraPerspective::CameraPerspective(Atom name, Node* parent) : Camera(name, parent) {}
CameraPerspective::~CameraPerspective() = default;
CameraPerspective::CameraPerspective(const CameraPerspective& o, std::nullptr_t)
    : Camera(o, nullptr), aspect_(o.aspect_), fov_(o.fov_) {}

Node* CameraPerspective::create(Node* parent, Atom name) { return new CameraPerspective(name, parent); }

Atom CameraPerspective::get_type() const {
    static const Atom type("CameraPerspective");
    return type;
}

std::unique_ptr<Node> CameraPerspective::clone() const {
    std::unique_ptr<CameraPerspective> copy(new CameraPerspective(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void CameraPerspective::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// y_scale is the cotangent of half of fov_, which std::tan takes in radians. A fov of pi/2 gives
// 1, and an aspect of 2 then gives an x_scale of 0.5. With w equal to the view depth, z' = (far*z
// - near*far)/depth/z. With near 1 and far 10, this is 0 at z 1 and 1 at z 10.
Matrix4 CameraPerspective::projection() const {
    Matrix4 p;
    const double half = fov_ / 2;
    // A fov of 0 makes the tangent 0, and the scales are then set to 0 rather than infinity.
    const double y_scale = std::tan(half) != 0 ? 1 / std::tan(half) : 0;
    const double x_scale = aspect_ != 0 ? y_scale / aspect_ : 0;
    const double depth = far_ - near_;
    p.m[0][0] = static_cast<float>(x_scale);
    p.m[1][1] = static_cast<float>(y_scale);
    p.m[2][2] = depth != 0 ? static_cast<float>(far_ / depth) : 0.0f;
    p.m[2][3] = depth != 0 ? static_cast<float>(-near_ * far_ / depth) : 0.0f;
    p.m[3][2] = 1; // w = view depth
    return p;
}

bool CameraPerspective::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    if (name == "Aspect")
        return xml::convert(value, aspect_);
    if (name == "Fov")
        return xml::convert(value, fov_);
    return Camera::OnAttribute(provider, name, value);
}

// Aspect and Fov are always written, after the shared camera attributes.
void CameraPerspective::OnSaveAttributes(xml::Saver& saver) {
    Camera::OnSaveAttributes(saver);
    saver.SaveAttribute("Aspect", aspect_);
    saver.SaveAttribute("Fov", fov_);
}

} // namespace kesto::lib3d::node
