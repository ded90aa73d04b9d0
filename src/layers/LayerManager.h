#pragma once

#include "core/Manager.h"
#include "platform/base/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace host {

// Owns the UI root and its five layers, measures the screen in UI units and
// adapts the layers to screens wider or taller than the 720 x 1280 design.
class LayerManager : public Manager {
    HOST_OBJECT(LayerManager, Manager)

public:
    void Initialize() override;
    // The tall-screen rule: keeps 58 units free at the top and the bottom
    // when pixel is less than the usable height.
    void Adjust(float pixel);

    platform::Vec2 ScreenSize() const { return mScreenSize; }
    platform::Vec3 ScreenScale() const { return mScreenScale; }
    platform::Transform* UIRoot() const { return mUIRoot.Get(); }
    platform::Transform* UIBackground() const { return mUIBackground.Get(); }
    platform::Transform* UIModule() const { return mUIModule.Get(); }
    platform::Transform* UIWindow() const { return mUIWindow.Get(); }
    platform::Transform* UIPopup() const { return mUIPopup.Get(); }
    platform::Transform* UIEffect() const { return mUIEffect.Get(); }
    platform::Transform* Native() const { return mNative.Get(); }

private:
    void ApplyWideScreenRule();
    void AddOverlay(const char* templateName);
    void SetLayerOffsets(platform::Vec2 offsetMax, platform::Vec2 offsetMin);

    platform::Ref<platform::Transform> mUIRoot;
    platform::Ref<platform::Transform> mUIBackground;
    platform::Ref<platform::Transform> mUIModule;
    platform::Ref<platform::Transform> mUIWindow;
    platform::Ref<platform::Transform> mUIPopup;
    platform::Ref<platform::Transform> mUIEffect;
    platform::Ref<platform::Transform> mNative;
    platform::Vec3 mScreenScale{};
    platform::Vec2 mScreenSize{};
    platform::Ref<platform::SceneObject> mAdjustor;
};

}  // namespace host
