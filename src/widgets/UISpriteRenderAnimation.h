#pragma once

#include "platform/world/SpriteRenderer.h"
#include "widgets/SpriteFrameAnimation.h"

namespace host {

// Sprite frames in the world's sprite renderer of its object: a walking
// character's cycle. Playing again goes on from the frame it stopped at.
class UISpriteRenderAnimation : public SpriteFrameAnimation {
    HOST_OBJECT(UISpriteRenderAnimation, SpriteFrameAnimation)

public:
    void ChangeFrame(int index) override;
    void Play() { m_IsPlay = true; }
    platform::SpriteRenderer* Renderer() const;
    // The renderer colour's alpha; setting it keeps red, green and blue.
    float Alpha() const;
    void SetAlpha(float alpha);

private:
    bool HasElement() override { return Renderer() != nullptr; }

    mutable platform::Ref<platform::SpriteRenderer> m_Sprite;  // found on first use
};

}  // namespace host
