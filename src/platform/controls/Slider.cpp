#include "platform/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/Geometry.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Slider) {
    type.Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::Value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
}
static const ObjectField::Registrar kSliderFill(Slider::StaticType(), "fillRect", &Slider::fillRect);
static const ObjectField::Registrar kSliderHandle(Slider::StaticType(), "handleRect", &Slider::handleRect);

void Slider::SetMinValue(float value) {
    mMinValue = value;
    Set(mValue, true);
}

void Slider::SetMaxValue(float value) {
    mMaxValue = value;
    Set(mValue, true);
}

void Slider::SetWholeNumbers(bool whole) {
    mWholeNumbers = whole;
    Set(mValue, true);
}

float Slider::Clamped(float value) const {
    value = std::clamp(value, std::min(mMinValue, mMaxValue), std::max(mMinValue, mMaxValue));
    return mWholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) { Set(value, true); }

float Slider::NormalizedValue() const {
    if (mMaxValue == mMinValue) return 0;
    return std::clamp((Value() - mMinValue) / (mMaxValue - mMinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) { SetValue(Lerp(mMinValue, mMaxValue, std::clamp(value, 0.0f, 1.0f))); }

void Slider::Set(float value, bool notify) {
    const float old = mValue;
    mValue = Clamped(value);
    UpdateVisuals();
    if (notify && mValue != old) onValueChanged.Invoke(mValue);
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float t = NormalizedValue();
    if (UIRect* fill = fillRect.Get()) {
        SetAlong(fill->anchorMin, axis, Reversed() ? 1 - t : 0);
        SetAlong(fill->anchorMax, axis, Reversed() ? 1 : t);
    }
    if (UIRect* handle = handleRect.Get()) {
        const float at = Reversed() ? 1 - t : t;
        SetAlong(handle->anchorMin, axis, at);
        SetAlong(handle->anchorMax, axis, at);
    }
}

void Slider::OnEnable() { UpdateVisuals(); }

UIRect* Slider::Track() const {
    for (UIRect* part : {handleRect.Get(), fillRect.Get()})
        if (part)
            if (auto* parent = dynamic_cast<UIRect*>(part->Parent())) return parent;
    return dynamic_cast<UIRect*>(&GetTransform());
}

void Slider::OnInitializePotentialDrag(PointerEventData& event) { event.useDragThreshold = false; }

void Slider::OnPointerDown(PointerEventData& event) {
    if (!Accepts(event)) return;
    mGrabOffset = 0;
    // A press on the handle keeps the handle where it was taken.
    if (UIRect* handle = handleRect.Get()) {
        const auto local = PointerIn(*handle, event);
        const Rect r = handle->GetRect();
        if (local && local->x >= r.x && local->x <= r.x + r.width && local->y >= r.y && local->y <= r.y + r.height)
            mGrabOffset = Along(*local - r.center(), Axis());
    }
    FollowPointer(event);
}

void Slider::OnDrag(PointerEventData& event) {
    if (Accepts(event)) FollowPointer(event);
}

void Slider::FollowPointer(const PointerEventData& event) {
    UIRect* track = Track();
    if (!track) return;
    const auto local = PointerIn(*track, event);
    const Rect r = track->GetRect();
    const int axis = Axis();
    const float length = Along(r.size(), axis);
    if (!local || length <= 0) return;
    const float t = std::clamp((Along(*local, axis) - mGrabOffset - Along(r.min(), axis)) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

}  // namespace host::platform
