#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace host {

// An on-screen debug console: the latest lines logged to it, in red over
// everything else, from the top-left corner of the screen. The lines are
// shared and outlive the overlay that shows them; a line logged while there
// is none makes one.
class UIDebug : public platform::Component {
    HOST_OBJECT(UIDebug, platform::Component)

public:
    static constexpr std::size_t kMaxLines = 21;

    // Each line of the text; nothing for an empty text.
    static void Log(std::string_view text);
    // One line of the values joined with ", ".
    static void Log(const std::vector<std::string>& values);
    static void Clear();
    // The overlay, a new object "UIDebug" when there is none.
    static UIDebug* CreateInstance();
    // The development tools draw the box's edges; a player has none.
    static void DrawBounds(const platform::lua::LuaRef& /*box*/) {}

    static const std::deque<std::string>& Lines() { return mLines; }

    // The labels follow the lines.
    void LateUpdate() override;

private:
    static void AddLine(std::string line);

    static inline std::deque<std::string> mLines;
    static inline std::uint64_t mRevision = 0;  // counts the changes of mLines
    static inline platform::Ref<UIDebug> mInstance;

    std::vector<platform::Ref<platform::Text>> mLabels;  // two a line
    std::uint64_t mShown = 0;
};

}  // namespace host
