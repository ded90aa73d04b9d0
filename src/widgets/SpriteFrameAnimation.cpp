/*
 * Implements the sprite side of the flip-book: it takes in the list, shows its first frame and
 * decides what follows the last one. A script's array is checked and unpacked by
 * Stack<SpriteList>, then SetSprites stores it and calls RebuildData and RebuildSprite. From there
 * the base class's Update drives the frames against RunLength and calls EndRun when the index
 * passes the list.
 */
#include "widgets/SpriteFrameAnimation.h"

#include "assets/LoadedAsset.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {

namespace platform::lua {

// Scripts hand frames over as the sprites they loaded. The whole array is
// checked before the list is built, so that an error leaves no list behind.
template <>
struct Stack<SpriteList> {
    static std::string ScriptName() { return "array of sprite LoadedAsset"; }
    static SpriteList Check(lua_State* L, int i) {
        luaL_checktype(L, i, LUA_TTABLE);
        const int n = static_cast<int>(lua_objlen(L, i));
        for (int k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            // The userdata test comes first, so a number or nil in the array gets the error that
            // names the expected array, without reaching Check.
            const bool sprite = lua_isuserdata(L, -1) && IsSprite(L);
            lua_pop(L, 1);
            if (!sprite) ArgError(L, i, ScriptName());
        }
        SpriteList sprites;
        for (int k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            sprites.push_back(Stack<LoadedAsset&>::Check(L, lua_gettop(L)).Get().Sprite());
            lua_pop(L, 1);
        }
        return sprites;
    }

private:
    // The value on top; another class of object raises as an argument error.
    static bool IsSprite(lua_State* L) {
        return Stack<LoadedAsset&>::Check(L, lua_gettop(L)).Get().Sprite() != nullptr;
    }
};

}  // namespace platform::lua

HOST_DESCRIBE(SpriteFrameAnimation) {
    type.Field("onComplete", &SpriteFrameAnimation::onComplete)
        .Field("isLoop", &SpriteFrameAnimation::m_IsLoop)
        .Field("isSnap", &SpriteFrameAnimation::m_IsSnap)
        .Field("isDestroyOnFinish", &SpriteFrameAnimation::m_IsDestroyOnFinish)
        .Method<&SpriteFrameAnimation::SetSprites>("SetSprites")
        .Method<&SpriteFrameAnimation::RebuildSprite>("RebuildSprite")
        .Method<&SpriteFrameAnimation::RebuildAll>("RebuildAll");
}

// A struct of its own, because the header makes it a friend and the registrar needs the address of
// the protected m_Sprites.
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
    // Set before onComplete is called, so a callback that turns isPlay on again is not overruled.
    m_IsPlay = m_IsLoop;
    if (m_IsLoop) {
        ChangeFrame(0);
        return;
    }
    auto& owner = Owner();
    if (onComplete) onComplete(&owner);
    // The callback may already have queued the destruction, so it is not asked for twice.
    if (m_IsDestroyOnFinish && !owner.IsDestroyQueued()) GetEngine().Destroy(owner);
}

}  // namespace host
