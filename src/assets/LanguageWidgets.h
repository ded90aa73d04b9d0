#pragma once

#include <string>

#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {
class Image;
class RawImage;
class Text;
}  // namespace host::platform

namespace host {

// The localized widgets: each gives the UI element on its object the
// version of the current language once, when it starts, and does not follow
// later changes of the language.

// The image's sprite "Sprites/<module>/<sprite>_<language>.png", or the
// English one when that language has none, sized to the sprite.
class UILanguageImage : public platform::Component {
    HOST_OBJECT(UILanguageImage, platform::Component)

public:
    std::string module;
    std::string sprite;

    void Start() override;

private:
    platform::Ref<platform::Image> m_Image;
};

// The raw image's texture "Textures/<folder>/<name>_<language>.png", or the
// English one, sized to the texture.
class UILanguageTexture : public platform::Component {
    HOST_OBJECT(UILanguageTexture, platform::Component)

public:
    std::string folder;
    std::string name;

    void Start() override;

private:
    platform::Ref<platform::RawImage> m_Image;
};

// The text's string from the scripts: "lang_mgr.get_one"(module, index).
// Without a module, or when the scripts give no string, the text keeps what
// it holds.
class UILanguageSelector : public platform::Component {
    HOST_OBJECT(UILanguageSelector, platform::Component)

public:
    static constexpr const char* METHOD_NAME = "lang_mgr.get_one";

    std::string module;
    int index = 0;

    void Start() override;

private:
    platform::Ref<platform::Text> m_text;
};

}  // namespace host
