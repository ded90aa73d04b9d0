#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {
class UIRect;
}

namespace host {

// A marquee: moves its own rectangle at a steady speed, left for a positive
// x and down for a negative y, and puts it back by its own size once it has
// gone that far, so that a strip holding its picture twice runs on forever.
class UIInfiniteScroller : public platform::Component {
    HOST_OBJECT(UIInfiniteScroller, platform::Component)

public:
    platform::Vec2 speed;  // units per second

    void Play() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }

    void Start() override;
    void Update() override;

private:
    platform::Ref<platform::UIRect> mRect;
    platform::Vec2 mSize;
};

}  // namespace host
