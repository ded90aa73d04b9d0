#include "widgets/SpriteFrameAnimation.h"

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(SpriteFrameAnimation) {
    type.Field("onComplete", &SpriteFrameAnimation::onComplete)
        .Field("isLoop", &SpriteFrameAnimation::m_IsLoop)
        .Field("isSnap", &SpriteFrameAnimation::m_IsSnap)
        .Field("isDestroyOnFinish", &SpriteFrameAnimation::m_IsDestroyOnFinish)
        .Method<&SpriteFrameAnimation::RebuildSprite>("RebuildSprite")
        .Method<&SpriteFrameAnimation::RebuildAll>("RebuildAll");
}

struct SpriteFrameAnimationFields {
    static inline const platform::AssetField::Registrar kSprites{SpriteFrameAnimation::StaticType(), "sprites",
                                                                 &SpriteFrameAnimation::m_Sprites};
};

void SpriteFrameAnimation::SetSprites(platform::SpriteList sprites) {
    m_Sprites = std::move(sprites);
    RebuildData();
    RebuildSprite();
}

void SpriteFrameAnimation::ReplaceSprites(platform::SpriteList sprites) {
    m_Sprites = std::move(sprites);
    RebuildSprite();
}

void SpriteFrameAnimation::RebuildSprite() {
    if (HasElement() && !m_Sprites.empty()) ChangeFrame(0);
}

void SpriteFrameAnimation::RebuildAll() {
    RebuildData();
    RebuildSprite();
}

void SpriteFrameAnimation::EndRun() {
    m_Index = 0;
    m_IsPlay = m_IsLoop;
    if (m_IsLoop) {
        ChangeFrame(0);
        return;
    }
    auto& owner = Owner();
    if (onComplete) onComplete(&owner);
    if (m_IsDestroyOnFinish && !owner.IsDestroyQueued()) GetEngine().Destroy(owner);
}

}  // namespace host
