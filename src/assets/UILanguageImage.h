#pragma once

#include <string>

#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {
class Image;
}  // namespace host::platform

namespace host {

// The image's sprite "Sprites/<module>/<sprite>_<language>.png", or the
// English one when that language has none, sized to the sprite.
// Set once, when it starts: later changes of the language are not followed.
class UILanguageImage : public platform::Component {
    HOST_OBJECT(UILanguageImage, platform::Component)

public:
    std::string module;
    std::string sprite;

    void Start() override;

private:
    platform::Ref<platform::Image> m_Image;
};

}  // namespace host
