#pragma once

#include <string>

#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {
class RawImage;
}  // namespace host::platform

namespace host {

// The raw image's texture "Textures/<folder>/<name>_<language>.png", or the
// English one, sized to the texture.
// Set once, when it starts: later changes of the language are not followed.
class UILanguageTexture : public platform::Component {
    HOST_OBJECT(UILanguageTexture, platform::Component)

public:
    std::string folder;
    std::string name;

    void Start() override;

private:
    platform::Ref<platform::RawImage> m_Image;
};

}  // namespace host
