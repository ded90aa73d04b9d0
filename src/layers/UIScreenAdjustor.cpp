#include "layers/UIScreenAdjustor.h"

#include "core/AppFacade.h"
#include "layers/LayerManager.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Transform.h"

namespace host {

HOST_DESCRIBE(UIScreenAdjustor) {}

void UIScreenAdjustor::Start() {
    auto* layer = AppFacade::Instance().GetManager<LayerManager>();
    if (!layer) return;
    const platform::Vec2 size = layer->ScreenSize();
    const float r = size.x / size.y;
    if (r == 0.5625f) return;
    GetTransform().SetLocalScale({0.5625f / r, 0.5625f / r, 1});
}

}  // namespace host
