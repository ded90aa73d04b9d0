#pragma once

#include "platform/ui/Image.h"
#include "widgets/SpriteFrameAnimation.h"

namespace host {

// Sprite frames in the UI image of its object, each sized to the sprite's
// pixels unless snapping is off.
class UISpriteAnimation : public SpriteFrameAnimation {
    HOST_OBJECT(UISpriteAnimation, SpriteFrameAnimation)

public:
    void ChangeFrame(int index) override;
    void Play();           // from the start
    float Length() const;  // seconds of one run

private:
    bool HasElement() override;

    platform::Ref<platform::Image> m_Image;
};

}  // namespace host
