#include "assets/UILanguageSelector.h"

#include <optional>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(UILanguageSelector) {
    type.Field("module", &UILanguageSelector::module)
        .Field("index", &UILanguageSelector::index)
        .Constant("METHOD_NAME", std::string(UILanguageSelector::METHOD_NAME));
}

void UILanguageSelector::Start() {
    m_text = Owner().GetComponent<platform::Text>();
    if (!m_text || module.empty()) return;
    if (auto text = Util::InvokeLuaFunction<std::optional<std::string>>(METHOD_NAME, module, index))
        m_text->text = std::move(*text);
}

}  // namespace host
