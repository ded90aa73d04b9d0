/*
 * Times a particle effect and switches its object off when the time is up, then tells onComplete.
 * Enabling the component zeroes the clock that Update advances. Start gathers the emitters of the
 * whole subtree, which SetScale then works on.
 */
#include "widgets/UIParticleAnimation.h"

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace host {

HOST_DESCRIBE(UIParticleAnimation) {
    type.Field("duration", &UIParticleAnimation::duration)
        .Field("isLoop", &UIParticleAnimation::isLoop)
        .Field("onComplete", &UIParticleAnimation::onComplete)
        .Method<&UIParticleAnimation::Play>("Play")
        .Method<&UIParticleAnimation::SetScale>("SetScale");
}

namespace {

// Inactive objects too: an effect's parts may be switched on later.
void Collect(const platform::SceneObject& object, std::vector<platform::Ref<platform::ParticleEmitter>>& out) {
    for (auto* emitter : object.GetComponents<platform::ParticleEmitter>()) out.emplace_back(emitter);
    for (const auto& child : object.Children()) Collect(*child, out);
}

}  // namespace

void UIParticleAnimation::Play() { Owner().SetActive(true); }

void UIParticleAnimation::SetScale(float scale) {
    // Factors build up, as each is applied to the scale the emitters have now: 2 and then 3 leaves
    // them at 6 times their first scale, and another 3 changes nothing.
    if (!mCollected || scale == mScale) return;
    for (const auto& ref : mPars)
        if (auto* emitter = ref.Get()) {
            auto& transform = emitter->GetTransform();
            transform.SetLocalScale(transform.LocalScale() * scale);
        }
    mScale = scale;
}

void UIParticleAnimation::Start() {
    Collect(Owner(), mPars);
    mCollected = true;
}

void UIParticleAnimation::Update() {
    if (isLoop) {
        // A looping effect has no end to wait for, so the updates stop altogether.
        SetEnabled(false);
        return;
    }
    mDeltaTime += static_cast<float>(GetEngine().Time().deltaTime);
    if (mDeltaTime < duration) return;
    // Hidden before the callback, so that a Play from onComplete is not undone by this line.
    Owner().SetActive(false);
    if (onComplete) onComplete(&Owner());
}

}  // namespace host
