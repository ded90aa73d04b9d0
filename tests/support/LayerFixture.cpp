#include "support/LayerFixture.h"

#include "platform/templates/TemplateLibrary.h"

namespace host::test {

LayerManager& LayerFixture::StartLayers() {
    for (const auto& object : platform::TemplateLibrary::Of(*engine).Scene(0).objects)
        if (object.Root().name == "UIRoot") object.Instantiate(*engine);
    StartHost();
    auto& layers = *Facade().AddManager<LayerManager>();
    layers.Initialize();
    return layers;
}

}  // namespace host::test
