#include "layers/UINativeAdjustor.h"

#include "core/AppFacade.h"
#include "layers/LayerManager.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Transform.h"

namespace host {

HOST_DESCRIBE(UINativeAdjustor) { type.Field("scale", &UINativeAdjustor::scale); }

void UINativeAdjustor::Start() {
    auto* layer = AppFacade::Instance().GetManager<LayerManager>();
    if (!layer) return;
    const platform::Vec3 s = layer->ScreenScale();
    GetTransform().SetLocalScale({scale / s.x, scale / s.y, scale / s.z});
}

}  // namespace host
