#pragma once

#include <string>

#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {
class Text;
}  // namespace host::platform

namespace host {

// The text's string from the scripts: "lang_mgr.get_one"(module, index).
// Without a module, or when the scripts give no string, the text keeps what
// it holds.
// Set once, when it starts: later changes of the language are not followed.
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
