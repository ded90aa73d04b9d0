#pragma once

#include <functional>

#include "platform/templates/AssetField.h"
#include "widgets/FrameAnimation.h"

namespace host {

// Plays a list of sprites on an element of its object, once or in a loop;
// the two kinds differ in the element.
class SpriteFrameAnimation : public FrameAnimation {
    HOST_OBJECT(SpriteFrameAnimation, FrameAnimation)

public:
    // When a run that does not loop ends, with the animated object; before
    // the object is destroyed on finish.
    std::function<void(platform::SceneObject*)> onComplete;
    bool m_IsLoop = true;
    bool m_IsSnap = true;
    bool m_IsDestroyOnFinish = false;

    const platform::SpriteList& Sprites() const { return m_Sprites; }
    void SetSprites(platform::SpriteList sprites);  // and the frame step
    void ReplaceSprites(platform::SpriteList sprites);

    void RebuildSprite();
    void RebuildAll();

    void Start() override { RebuildAll(); }

protected:
    friend struct SpriteFrameAnimationFields;

    bool CanShow() override { return !m_Sprites.empty() && HasElement(); }
    int RunLength() const override { return static_cast<int>(m_Sprites.size()); }
    void EndRun() override;
    // Finds the element on first use.
    virtual bool HasElement() = 0;

    platform::SpriteList m_Sprites;
};

}  // namespace host
