#include "layers/LayerManager.h"

#include "core/HostLog.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/TemplateLibrary.h"
#include "platform/ui/CanvasScaler.h"

namespace host {

using platform::Transform;
using platform::UIRect;
using platform::Vec2;

HOST_DESCRIBE(LayerManager) {
    type.Method<&LayerManager::Adjust>("Adjust")
        .Property("ScreenSize", &LayerManager::ScreenSize)
        .Property("ScreenScale", &LayerManager::ScreenScale)
        .Property("UIRoot", &LayerManager::UIRoot)
        .Property("UIBackground", &LayerManager::UIBackground)
        .Property("UIModule", &LayerManager::UIModule)
        .Property("UIWindow", &LayerManager::UIWindow)
        .Property("UIPopup", &LayerManager::UIPopup)
        .Property("UIEffect", &LayerManager::UIEffect)
        .Property("Native", &LayerManager::Native);
}

void LayerManager::Initialize() {
    Manager::Initialize();
    auto& engine = GetEngine();
    mUIRoot = mUIBackground = mUIModule = mUIWindow = mUIPopup = mUIEffect = mNative = nullptr;
    platform::SceneObject* root = engine.FindWithTag("UIRoot");
    if (!root) {
        LogError("UIRoot is null!!");
        return;
    }
    mUIRoot = &root->GetTransform();
    const auto* rect = dynamic_cast<const UIRect*>(mUIRoot.Get());
    mScreenSize = rect ? rect->GetRect().size() : Vec2{};
    mScreenScale = mUIRoot->LocalScale();
    auto layer = [&](const char* name) -> Transform* {
        platform::SceneObject* child = root->Find(name);
        return child ? &child->GetTransform() : nullptr;
    };
    mUIBackground = layer("UIBackground");
    mUIModule = layer("UIModule");
    mUIWindow = layer("UIWindow");
    mUIPopup = layer("UIPopup");
    mUIEffect = layer("UIEffect");
    mNative = &engine.CreateObject("Native").GetTransform();
    ApplyWideScreenRule();
}

void LayerManager::ApplyWideScreenRule() {
    // The design ratio 720 / 1280 is 0.5625; the rule starts a little above it.
    if (!(mScreenSize.x / mScreenSize.y > 0.57f)) return;
    AddOverlay("WideView");
    if (auto* scaler = mUIRoot->Owner().GetComponent<platform::CanvasScaler>()) scaler->matchWidthOrHeight = 1;
    const float a = mScreenSize.y / 1280;
    const float b = mScreenSize.x / a - 720;
    SetLayerOffsets({-b / 2, 0}, {b / 2, 0});
    mScreenSize = {720, mScreenSize.y / a};
    mScreenScale = mScreenScale * a;
}

void LayerManager::Adjust(float pixel) {
    if (!(pixel < mScreenSize.y)) return;
    AddOverlay("AdjustView");
    SetLayerOffsets({0, -58}, {0, 58});
    mScreenSize.y -= 116;
}

void LayerManager::AddOverlay(const char* templateName) {
    mAdjustor = platform::TemplateLibrary::Of(GetEngine()).Instantiate(templateName, mUIRoot ? &mUIRoot->Owner() : nullptr);
}

void LayerManager::SetLayerOffsets(Vec2 offsetMax, Vec2 offsetMin) {
    for (Transform* layer : {UIBackground(), UIModule(), UIWindow(), UIPopup(), UIEffect()}) {
        auto* rect = dynamic_cast<UIRect*>(layer);
        if (!rect) continue;
        rect->SetOffsetMax(offsetMax);
        rect->SetOffsetMin(offsetMin);
    }
}

}  // namespace host
