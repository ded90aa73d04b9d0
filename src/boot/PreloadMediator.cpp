#include "boot/PreloadMediator.h"

#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "core/NotiConst.h"
#include "layers/LayerManager.h"
#include "platform/templates/TemplateLibrary.h"

namespace host {

void PreloadMediator::Show(LayerManager& layer) {
    platform::Transform* root = layer.UIRoot();
    platform::SceneObject* screen =
        platform::TemplateLibrary::Of(platform::Engine::Current()).Instantiate("PreloadView", root ? &root->Owner() : nullptr);
    auto* view = screen ? screen->GetComponent<PreloadView>() : nullptr;
    if (!view) {
        LogError("The PreloadView template has no PreloadView component");
        return;
    }
    AppFacade::Instance().RegisterMediator(std::make_unique<PreloadMediator>(view));
}

std::vector<std::string> PreloadMediator::ListNotificationInterests() const {
    return {NotiConst::UPDATE_PROGRESS, NotiConst::UPDATE_FINISH};
}

void PreloadMediator::HandleNotification(const Notification& notification) {
    const std::string& name = notification.Name();
    if (name != NotiConst::UPDATE_PROGRESS && name != NotiConst::UPDATE_FINISH) return;
    if (auto* view = static_cast<PreloadView*>(ViewComponent())) view->SetData(notification.Body());
}

}  // namespace host
