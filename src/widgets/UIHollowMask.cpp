/*
 * Turns a hole given in UI units into screen fractions on the image's material, at once or over a
 * short animation. Start or the first Set, whichever comes first, runs the setup once and leaves
 * the component disabled. Set stores the rectangle and writes it; Play then works out speeds from
 * the stored one and enables the component, so that Update runs until the hole has arrived and
 * disables it again.
 */
#include "widgets/UIHollowMask.h"

#include <memory>

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "layers/LayerManager.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace host {

HOST_DESCRIBE(UIHollowMask) {
    using SetRect = void (UIHollowMask::*)(float, float, float, float, int);
    using SetOver = void (UIHollowMask::*)(platform::Transform*, int);
    type.Constant("ANIM_TIME", UIHollowMask::ANIM_TIME)
        .Method<static_cast<SetRect>(&UIHollowMask::Set), static_cast<SetOver>(&UIHollowMask::Set)>("Set")
        .Method<&UIHollowMask::Play>("Play");
}

namespace {

constexpr const char* kMaterial = "Shaders/MaskHollow.mat";

}  // namespace

void UIHollowMask::Start() {
    if (!mIsStart) StartStep();
}

void UIHollowMask::StartStep() {
    // Set before anything else, so that a Start coming after an early Set and Play does not run
    // the setup again and disable the running animation.
    mIsStart = true;
    SetEnabled(false);
    auto& facade = AppFacade::Instance();
    const auto* layers = facade.GetManager<LayerManager>();
    mSceneSize = layers ? layers->ScreenSize() : platform::Vec2{};
    mImage = Owner().GetComponent<platform::Image>();
    if (!mImage) {
        LogWarning("UIHollowMask on " + Owner().Path() + " has no Image to draw the hole");
        return;
    }
    auto* assets = facade.GetManager<AssetManager>();
    const auto material = assets ? assets->LoadMaterial(kMaterial) : std::nullopt;
    if (!material || !material->Material()) {
        LogWarning("UIHollowMask on " + Owner().Path() + ": no material " + kMaterial);
        return;
    }
    // The image gets its own copy, so that moving this hole leaves the loaded material unchanged.
    mImage->material = std::make_shared<platform::Material>(*material->Material());
}

void UIHollowMask::Write(float x, float y, float w, float h) {
    // Without a layer manager the size stays zero, and the fractions below would divide by it.
    if (!mImage || !mImage->material || mSceneSize.x <= 0 || mSceneSize.y <= 0) return;
    platform::Material& material = *mImage->material;
    // On a screen 1000 wide, x = 250 gives a centre of 0.75 and w = 200 a half-size of 0.1.
    material.SetFloat("_centerX", (mSceneSize.x * 0.5f + x) / mSceneSize.x);
    material.SetFloat("_centerY", (mSceneSize.y * 0.5f + y) / mSceneSize.y);
    material.SetFloat("_sizeX", w * 0.5f / mSceneSize.x);
    material.SetFloat("_sizeY", h * 0.5f / mSceneSize.y);
}

void UIHollowMask::Set(float x, float y, float w, float h, int pivot) {
    if (!mIsStart) StartStep();
    if (pivot != 0) y += static_cast<float>(pivot) * mSceneSize.y * 0.5f;
    // Kept with the pivot already applied, as the place where Play ends.
    mRect = {x, y, w, h};
    Write(x, y, w, h);
}

void UIHollowMask::Set(platform::Transform* trans, int pivot) {
    if (!mIsStart) StartStep();
    const auto* rect = dynamic_cast<const platform::UIRect*>(trans);
    if (!rect) {
        LogWarning("UIHollowMask on " + Owner().Path() + ": the hole needs a UI rectangle to go over");
        return;
    }
    const platform::Transform* parent = GetTransform().Parent();
    const platform::Vec3 world = rect->Position();
    const platform::Vec3 local = parent ? parent->InverseTransformPoint(world) : world;
    const platform::Vec2 size = rect->sizeDelta;
    Set(local.x, local.y, size.x, size.y, pivot);
}

void UIHollowMask::Play() {
    if (mRect.width == 0 || mRect.height == 0) {
        SetEnabled(false);
        return;
    }
    Write(0, 0, mSceneSize.x, mSceneSize.y);
    // The centre starts at offset 0 and the size at the full screen: from 1000 to 400 wide is 4000
    // units a second, so 700 are left at 0.075 s.
    mSpeed = {mRect.x / ANIM_TIME, mRect.y / ANIM_TIME, (mSceneSize.x - mRect.width) / ANIM_TIME,
              (mSceneSize.y - mRect.height) / ANIM_TIME};
    mTime = 0;
    SetEnabled(true);
}

void UIHollowMask::Update() {
    mTime += static_cast<float>(GetEngine().Time().deltaTime);
    if (mTime >= ANIM_TIME) {
        mTime = ANIM_TIME;
        SetEnabled(false);
        // Where the speeds lead at ANIM_TIME, without their rounding.
        Write(mRect.x, mRect.y, mRect.width, mRect.height);
        return;
    }
    const float t = mTime;
    Write(mSpeed.x * t, mSpeed.y * t, mSceneSize.x - t * mSpeed.width, mSceneSize.y - t * mSpeed.height);
}

}  // namespace host
