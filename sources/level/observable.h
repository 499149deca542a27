#pragma once
// A value that tells a display when it changes: the level's score and mana.

#include <functional>
#include <utility>

namespace tarbell {

template <class T> class Observable {
public:
    using Callback = std::function<void(T)>;
    using Converter = std::function<T(T)>;

    explicit Observable(T value = T()) : value_(value) {}

    T Get() const { return value_; }
    // Stores the value without telling anyone; Notify does that.
    void Set(T value) { value_ = value; }
    // Sends the value (through the converter, when there is one) to the
    // callback, when enabled and bound.
    void Notify() const {
        if (!enabled_ || !callback_)
            return;
        callback_(converter_ ? converter_(value_) : value_);
    }
    void Bind(Callback callback) { callback_ = std::move(callback); }
    void SetConverter(Converter converter) { converter_ = std::move(converter); }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    T value_;
    Callback callback_;
    Converter converter_;
    bool enabled_ = true;
};

} // namespace tarbell
