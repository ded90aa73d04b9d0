/*
 * Moves the rectangle each frame by speed times the frame's duration; the wrap distance is the
 * size read once in Start.
 */
#include "widgets/UIInfiniteScroller.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIRect.h"

namespace host {

HOST_DESCRIBE(UIInfiniteScroller) {
    type.Field("speed", &UIInfiniteScroller::speed)
        .Method<&UIInfiniteScroller::Play>("Play")
        .Method<&UIInfiniteScroller::Stop>("Stop");
}

void UIInfiniteScroller::Start() {
    mRect = dynamic_cast<platform::UIRect*>(&GetTransform());
    if (mRect) mSize = mRect->sizeDelta;
}

void UIInfiniteScroller::Update() {
    platform::UIRect* rect = mRect.Get();
    if (!rect) return;
    const auto dt = static_cast<float>(GetEngine().Time().deltaTime);
    const platform::Vec2 p = rect->anchoredPosition;
    float x = p.x - speed.x * dt;
    float y = p.y + speed.y * dt;
    // Adding the size keeps the overshoot: at 200 wide, -203 becomes -3, so the strip does not
    // jerk.
    if (x < -mSize.x) x += mSize.x;
    if (y < -mSize.y) y += mSize.y;
    rect->anchoredPosition = platform::Vec2{x, y};
}

}  // namespace host
