#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace host {

// A full-screen dimming image with one see-through rectangle that singles
// out a control: its material's hole is placed over a rectangle at once, or
// shrinks onto it from the whole screen in a short animation. The material
// "Shaders/MaskHollow.mat" draws the hole; this component only passes it the
// hole's centre and half-size as fractions of the screen.
class UIHollowMask : public platform::Component {
    HOST_OBJECT(UIHollowMask, platform::Component)

public:
    static constexpr float ANIM_TIME = 0.15f;  // seconds of the shrinking

    void Start() override;
    void Update() override;

    // The hole's centre as an offset from the screen's centre, and its full
    // size, in UI units. A pivot of 1 measures y from the top edge, -1 from
    // the bottom one.
    void Set(float x, float y, float w, float h, int pivot);
    // Over a UI rectangle: its position in the overlay's parent, its size delta.
    void Set(platform::Transform* trans, int pivot);
    // Shrinks the hole from the whole screen onto the placed rectangle.
    void Play();

private:
    void StartStep();
    void Write(float x, float y, float w, float h);

    bool mIsStart = false;
    platform::Ref<platform::Image> mImage;
    platform::Vec2 mSceneSize{};
    platform::Rect mRect{};
    float mTime = 0;
    // Per second: the change of x and y, and the amounts taken off the width and the height.
    platform::Rect mSpeed{};
};

}  // namespace host
