#pragma once

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/controls/Selectable.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

class UIRect;

// A value between minValue and maxValue, set by a press or a drag along the
// slider: the fill rectangle grows from the start to the value and the
// handle rectangle sits at it. Both move by their anchors within their
// parents, whose rectangles are the track the pointer is measured on.
class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IPointerDownHandler,
               public IDragHandler {
    HOST_OBJECT(Slider, Selectable)

public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    float MinValue() const { return mMinValue; }
    void SetMinValue(float value);
    float MaxValue() const { return mMaxValue; }
    void SetMaxValue(float value);
    bool WholeNumbers() const { return mWholeNumbers; }
    void SetWholeNumbers(bool whole);
    float Value() const { return mValue; }
    // Clamped to the range (and rounded for whole numbers); a change is reported.
    void SetValue(float value);
    float NormalizedValue() const;  // 0 at minValue, 1 at maxValue
    void SetNormalizedValue(float value);

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnPointerDown(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEnable() override;

private:
    int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float Clamped(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    // The rectangle the pointer is measured on: the handle's parent, else the
    // fill's, else the slider's own.
    UIRect* Track() const;
    void FollowPointer(const PointerEventData& event);

    float mMinValue = 0;
    float mMaxValue = 1;
    bool mWholeNumbers = false;
    float mValue = 0;
    float mGrabOffset = 0;  // where on the handle the press took it, along the axis
};

}  // namespace host::platform
