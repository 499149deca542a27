#pragma once
// Controls: the interactive objects of a screen.
//
// Each control is bound to a node of the screen's scene and described in the
// "Controls" element of the screen document:
//
//     <Button Name="playButton" Node="PlayButton" Link="false">
//       <HitTest><Rectangle Value="412 300 200 60"/></HitTest>
//       <Properties><Property Name="ExclusiveHandler" Value="true"/></Properties>
//       <States>
//         <State Name="normal"><Animation>...</Animation></State>
//         <State Name="up"><Animation>...</Animation></State>
//       </States>
//     </Button>
//
// The element name is the class: "Button", "Scroll", "Slider",
// "MoveButton", "TagButton", "MouseEventForward", "PanArea". Like every
// screen document, the controls are read strictly: an element or attribute
// no class knows fails the load and its name goes to the log. A "Resource"
// element with a "Path" reads more controls from a document whose root is
// "Controls".
//
// A Control is the small wrapper a screen keeps (name, enabled flag); its
// implementation (a ControlImpl subclass) does the work. The pointer routing
// calls the implementation's pointer slots with points in the screen's
// scene coordinates; every slot does nothing while the control is disabled.
// Back ends append callables to the event lists; they run in the order they
// were appended.
//
// Hit rectangles are left, bottom, width, height in scene units (y up). A
// button without "HitTest" covers everything; the other classes without
// one (and without "Link") are never hit. A control
// with "Link" true takes its rectangle from its node's sprite (or the node's
// first visible sprite child) every frame; otherwise the rectangle follows
// the node when it moves. The hit-test layer comes from the property
// "Layer" (an integer, 0 by default): a higher layer hides the lower ones.
// Main thread only.

#include "game/properties.h"
#include "kesto/atom.h"
#include "kesto/math.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesto::animate {
class Animation;
}
namespace kesto::lib3d::node {
class Node;
}

namespace game::controls {

using Point = kesto::Vector2f;

// A list of callables called in the order of appending. Callables appended
// while the list runs are not called in that run.
template <class... Args> class Event {
public:
    using Callable = std::function<void(Args...)>;
    void Add(Callable callable) { callables_.push_back(std::move(callable)); }
    void operator()(Args... args) const {
        const std::size_t n = callables_.size();
        for (std::size_t i = 0; i < n && i < callables_.size(); ++i) {
            Callable call = callables_[i]; // the list may grow meanwhile
            call(args...);
        }
    }
    std::size_t Size() const { return callables_.size(); }
    void Clear() { callables_.clear(); }

private:
    std::vector<Callable> callables_;
};

class HitShape {
public:
    virtual ~HitShape() = default;
    virtual bool Contains(Point p) const = 0;
    virtual void Move(Point delta) = 0;
    virtual std::unique_ptr<HitShape> Clone() const = 0;
};

class RectangleHitShape : public HitShape {
public:
    explicit RectangleHitShape(kesto::Rectf rect) : rect_(rect) {}
    bool Contains(Point p) const override { return rect_.contains(p); }
    void Move(Point delta) override;
    std::unique_ptr<HitShape> Clone() const override;
    const kesto::Rectf& GetRect() const { return rect_; }
    void SetRect(kesto::Rectf rect) { rect_ = rect; }

private:
    kesto::Rectf rect_;
};

class Control;

// What every control class shares: the bound node, the hit shape, the
// properties and the pointer slots.
class ControlImpl {
public:
    ControlImpl();
    virtual ~ControlImpl();
    ControlImpl(const ControlImpl&) = delete;
    ControlImpl& operator=(const ControlImpl&) = delete;

    // The class name ("Button", ...).
    virtual kesto::Atom GetClassName() const = 0;

    // Pointer slots (pointer 0: click, press, release, move, enter, leave;
    // pointer 1: the "2" slots, which every class here ignores).
    virtual void OnClick(Point p) {}
    virtual void OnPress(Point p) {}
    virtual void OnRelease(Point p) {}
    virtual void OnMove(Point p) {}
    virtual void OnPress2(Point p) {}
    virtual void OnRelease2(Point p) {}
    virtual void OnMove2(Point p) {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}

    // Every frame: the class's own work, then the hit shape follows the node.
    virtual void Update(double dt);
    // A click on this control marks the input event as handled.
    virtual bool IsConsuming() const { return false; }
    // The control's enabled flag changed.
    virtual void OnEnabledChanged(bool enabled) {}
    // The bound node name was set (and the root is known): finds the node.
    // The button refuses a node it cannot find.
    virtual void OnNodeNameChanged();

    // --- state the loader fills -------------------------------------------
    void SetControl(Control* control) { control_ = control; }
    Control* GetControl() const { return control_; }
    void SetRootNode(kesto::lib3d::node::Node* root) { root_ = root; }
    kesto::lib3d::node::Node* GetRootNode() const { return root_; }
    void SetNodeName(std::string name);
    const std::string& GetNodeName() const { return node_name_; }
    kesto::lib3d::node::Node* GetNode() const { return node_; }
    void SetLink(bool link) { link_ = link; }
    bool GetLink() const { return link_; }
    void SetHitShape(std::unique_ptr<HitShape> shape) { hit_shape_ = std::move(shape); }
    HitShape* GetHitShape() const { return hit_shape_.get(); }
    int GetLayer() const { return properties_.GetInt("Layer", 0); }
    Properties& GetProperties() { return properties_; }
    const Properties& GetProperties() const { return properties_; }
    bool IsExclusiveHandler() const { return properties_.GetBool("ExclusiveHandler", false); }
    bool IsEnabled() const;

protected:
    // Keeps the hit shape on the node (Link) or moving with it; with
    // move_shape false only the node's position is noted.
    void FollowNode(bool move_shape = true);

    kesto::lib3d::node::Node* node_ = nullptr;

private:
    Control* control_ = nullptr;
    kesto::lib3d::node::Node* root_ = nullptr;
    std::string node_name_;
    bool link_ = false;
    std::unique_ptr<HitShape> hit_shape_;
    Properties properties_;
    kesto::Vector3f last_world_{0, 0, 0};
    bool seen_ = false;
};

class Control {
public:
    Control(kesto::Atom name, kesto::lib3d::node::Node* root, std::unique_ptr<ControlImpl> impl);
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    kesto::Atom GetName() const { return name_; }
    kesto::lib3d::node::Node* GetRootNode() const { return root_; }
    bool IsEnabled() const { return enabled_; }
    // A button also shows its "normal" or "disable" state.
    void SetEnabled(bool enabled);
    ControlImpl& GetImpl() const { return *impl_; }
    // The implementation as a class; null when it is another class.
    template <class T> T* As() const { return dynamic_cast<T*>(impl_.get()); }

private:
    kesto::Atom name_;
    kesto::lib3d::node::Node* root_;
    bool enabled_ = true;
    std::unique_ptr<ControlImpl> impl_;
};

// --- the classes ---------------------------------------------------------------

class Button : public ControlImpl {
public:
    Button();
    ~Button() override;

    kesto::Atom GetClassName() const override;
    void OnClick(Point p) override;
    void OnPress(Point p) override;
    void OnRelease(Point p) override;
    void OnEnter() override;
    void OnLeave() override;
    void Update(double dt) override;
    void OnEnabledChanged(bool enabled) override;
    void OnNodeNameChanged() override;

    // Names of the states the code selects.
    static kesto::Atom Normal();
    static kesto::Atom Up();
    static kesto::Atom Highlight();
    static kesto::Atom Disable();

    // Makes the declared state of that name current and plays its animation
    // from the start; an undeclared name or the current state does nothing.
    void SetState(kesto::Atom name);
    kesto::Atom GetState() const { return current_; }
    bool HasState(kesto::Atom name) const;
    // The animation of the current state (null when it has none).
    kesto::animate::Animation* GetStateAnimation() const;
    // Adds a state; the first one becomes current, shown at its end.
    // Gluck("game::controls::ControlStateLoader::OnNode", "Failed to bind
    // animation to a node") when the animation cannot bind to the node.
    void AddState(kesto::Atom name, std::unique_ptr<kesto::animate::Animation> animation);

    Event<Point>& OnPressListeners() { return press_; }
    Event<Point>& OnReleaseListeners() { return release_; }
    Event<Point>& OnClickListeners() { return click_; }
    Event<Control&>& OnClickedListeners() { return clicked_; }

private:
    struct State {
        kesto::Atom name;
        std::unique_ptr<kesto::animate::Animation> animation;
    };
    std::vector<State> states_;
    kesto::Atom current_;
    Event<Point> press_, release_, click_;
    Event<Control&> clicked_;
};

class Slider : public ControlImpl {
public:
    kesto::Atom GetClassName() const override;
    void OnPress(Point p) override;
    void OnRelease(Point p) override;
    void OnMove(Point p) override;

    // 0 .. 1 along the track (a press may land anywhere on it; a drag is
    // held to the track's ends).
    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }

    Event<double>& OnValueListeners() { return value_changed_; }
    Event<Point>& OnPressListeners() { return press_; }
    Event<Point>& OnReleaseListeners() { return release_; }
    Event<Point>& OnMoveListeners() { return move_; }

private:
    // The track: the hit rectangle (or the whole default one).
    kesto::Rectf Track() const;
    double ValueAt(float x, bool clamp) const;

    double value_ = 0;
    bool pressed_ = false; // pressed on the track and not yet released
    Event<double> value_changed_;
    Event<Point> press_, release_, move_;
};

class Scroll : public ControlImpl {
public:
    kesto::Atom GetClassName() const override;
    void OnPress(Point p) override;
    void OnRelease(Point p) override;
    void OnMove(Point p) override;
    void Update(double dt) override;

    void SetContentSize(kesto::Vector2f size) { content_ = size; }
    kesto::Vector2f GetContentSize() const { return content_; }
    // Also switches paging on.
    void SetPageSize(kesto::Vector2f size);
    bool IsPaging() const { return paging_; }
    int GetPage() const { return page_; }
    kesto::Vector2f GetOffset() const { return offset_; }
    bool IsDragging() const { return dragging_; }

    // Registers a node placed at its base position minus the offset; with a
    // clip rectangle (scene units, at offset 0) it is shown only while that
    // rectangle lies wholly inside the view.
    void AddItem(kesto::lib3d::node::Node& node);
    void AddItem(kesto::lib3d::node::Node& node, kesto::Rectf clip);
    void ClearItems() { items_.clear(); }
    // Limits the offset, moves the items; stops easing.
    void SetOffset(kesto::Vector2f offset);
    // Eases towards an offset (limited).
    void ScrollTo(kesto::Vector2f offset);
    // With paging: eases to a page and tells the listeners when it changed.
    void SetPage(int page);

    Event<int>& OnPageListeners() { return page_changed_; }

    // The time scrolls have seen, in seconds of Update (drag samples are
    // stamped with it).
    double GetTime() const { return time_; }

private:
    struct Item {
        kesto::lib3d::node::Node* node;
        kesto::Vector3f base;
        bool clipped;
        kesto::Rectf clip;
    };
    struct Sample {
        double time;
        Point point;
    };
    kesto::Rectf View() const;
    kesto::Vector2f Limit(kesto::Vector2f offset) const;
    void Apply(kesto::Vector2f offset);

    kesto::Vector2f content_{0, 0};
    kesto::Vector2f page_size_{0, 0};
    bool paging_ = false;
    int page_ = 0;
    kesto::Vector2f offset_{0, 0};
    kesto::Vector2f target_{0, 0};
    bool easing_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    Point press_point_{0, 0};
    kesto::Vector2f press_offset_{0, 0};
    std::vector<Sample> samples_;
    std::vector<Item> items_;
    double time_ = 0;
    Event<int> page_changed_;
};

// A button dragged by the pointer: its hit rectangle is re-centred on the
// pointer while pressed, and its node eases after it.
class MoveButton : public ControlImpl {
public:
    kesto::Atom GetClassName() const override;
    void OnPress(Point p) override;
    void OnRelease(Point p) override;
    void OnMove(Point p) override;
    void Update(double dt) override;

    // How fast the node follows the pointer (per second): 5 while pressed,
    // 8 after the release.
    double GetEase() const { return ease_; }
    bool IsPressed() const { return pressed_; }

    Event<Point>& OnPressListeners() { return press_; }
    Event<Point>& OnReleaseListeners() { return release_; }
    Event<Point>& OnMoveListeners() { return move_; }

private:
    void Recentre(Point p);

    bool pressed_ = false;
    double ease_ = 8.0;
    Point goal_{0, 0};
    bool has_goal_ = false;
    Event<Point> press_, release_, move_;
};

// Press, release and move, each told to its listeners.
class PointerEventsImpl : public ControlImpl {
public:
    void OnPress(Point p) override;
    void OnRelease(Point p) override;
    void OnMove(Point p) override;

    Event<Point>& OnPressListeners() { return press_; }
    Event<Point>& OnReleaseListeners() { return release_; }
    Event<Point>& OnMoveListeners() { return move_; }
    // The last point any of them saw.
    Point GetLastPoint() const { return last_; }

private:
    Event<Point> press_, release_, move_;
    Point last_{0, 0};
};

class TagButton : public PointerEventsImpl {
public:
    kesto::Atom GetClassName() const override;
};

class MouseEventForward : public PointerEventsImpl {
public:
    kesto::Atom GetClassName() const override;
};

class PanArea : public PointerEventsImpl {
public:
    kesto::Atom GetClassName() const override;
};

// The class table, in registration order: "Button", "Scroll", "Slider",
// "MoveButton", "TagButton", "MouseEventForward", "PanArea". Null for a
// name no class has.
std::unique_ptr<ControlImpl> CreateControlImpl(std::string_view class_name);
bool IsControlClass(std::string_view class_name);

// The hit rectangle a control has before any "HitTest": it covers
// everything (-44444 .. -44444 + 99999 on both axes).
kesto::Rectf DefaultHitRectangle();

} // namespace game::controls
