#pragma once
// Where the game draws: the rendering device of the window, seen as frames.
//
// The program's display is the GL device presenting into the SDL window;
// tests give a display over the null device. BeginFrame starts a frame and
// sets the drawing area to the window's presentation rectangle (the
// letterboxed design picture in full screen); the screens then draw through
// the device, the cursor through Draw; EndFrame presents. Main thread only.

namespace kesto::lib3d::hard {
class Hardware;
class RenderList;
} // namespace kesto::lib3d::hard
namespace kesto::lib3d::node {
class Camera;
class Node;
} // namespace kesto::lib3d::node

namespace tarbell {

class Display {
public:
    virtual ~Display() = default;
    // False when nothing may be drawn this frame (minimised, device being
    // reset, or no more frames wanted).
    virtual bool BeginFrame() = 0;
    virtual kesto::lib3d::hard::Hardware& GetHardware() = 0;
    // Draws root as seen by camera.
    virtual void Draw(kesto::lib3d::node::Node& root, const kesto::lib3d::node::Camera& camera) = 0;
    // Hands a filled render list to the device, into the presentation
    // rectangle (the screens draw through it).
    virtual void DrawList(kesto::lib3d::hard::RenderList& list) = 0;
    virtual void EndFrame() = 0;
    // The stored or default video mode asks for full screen.
    virtual bool WantsFullscreen() const { return false; }
};

} // namespace tarbell
