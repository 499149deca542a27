#pragma once
// Easing curves: map the linear progress of a step (0 to 1) to the value the
// step applies. Pi is taken in single precision, as 3.1415925.

#include <memory>

namespace game {

class EasingCurve {
public:
    virtual ~EasingCurve() = default;
    virtual float value(float t) const = 0;
};

class Linear : public EasingCurve {
public:
    float value(float t) const override { return t; }
};
class SineIn : public EasingCurve {
public:
    float value(float t) const override;
};
class SineOut : public EasingCurve {
public:
    float value(float t) const override;
};
class SineInOut : public EasingCurve {
public:
    float value(float t) const override;
};
class QuartIn : public EasingCurve {
public:
    float value(float t) const override;
};
class QuartOut : public EasingCurve {
public:
    float value(float t) const override;
};
class QuartInOut : public EasingCurve {
public:
    float value(float t) const override;
};

} // namespace game
