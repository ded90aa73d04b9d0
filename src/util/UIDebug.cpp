#include "util/UIDebug.h"

#include <utility>

#include "platform/lua/LuaCall.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace host {
namespace {

// Over everything, the open dropdown lists included. The canvas has no
// raycaster: the console never takes the pointer.
constexpr int kSortingOrder = 32000;

// Where the first line goes, in pixels from the top-left corner of the
// screen, and how far apart the lines are.
constexpr platform::Rect kFirstLine{5, 5, 1000, 22};
constexpr float kLineStep = 17;
constexpr platform::Color kRed{1, 0, 0, 1};

// UIDebug.Log(text), or UIDebug.Log(list) with the values as tostring gives them.
int ScriptLog(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) {
        const std::string_view text = platform::lua::Stack<std::string_view>::Check(L, 1);
        return platform::lua::Guarded(L, [text] {
            UIDebug::Log(text);
            return 0;
        });
    }
    const int count = static_cast<int>(lua_objlen(L, 1));
    lua_settop(L, 1);
    luaL_checkstack(L, count + 2, "UIDebug.Log: too many values");
    lua_getglobal(L, "tostring");
    for (int k = 1; k <= count; ++k) {
        lua_pushvalue(L, 2);
        lua_rawgeti(L, 1, k);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) luaL_error(L, "UIDebug.Log: 'tostring' gave no text for value %d", k);
    }
    return platform::lua::Guarded(L, [L, count] {
        std::vector<std::string> values;
        for (int k = 0; k < count; ++k) {
            std::size_t size = 0;
            const char* text = lua_tolstring(L, 3 + k, &size);
            values.emplace_back(text, size);
        }
        UIDebug::Log(values);
        return 0;
    });
}

// A label at a place given from the top-left corner of its parent.
platform::Text& Label(platform::SceneObject& parent, int index, platform::Vec2 topLeft) {
    auto& object = platform::CreateUIObject(parent.GetEngine(), "Line " + std::to_string(index), &parent);
    auto& rect = static_cast<platform::UIRect&>(object.GetTransform());
    rect.anchorMin = platform::Vec2{0, 1};
    rect.anchorMax = platform::Vec2{0, 1};
    rect.pivot = platform::Vec2{0, 1};
    rect.anchoredPosition = platform::Vec2{topLeft.x, -topLeft.y};
    rect.sizeDelta = kFirstLine.size();
    auto& text = *object.AddComponent<platform::Text>();
    text.color = kRed;
    return text;
}

}  // namespace

HOST_DESCRIBE(UIDebug) {
    type.Static("Log", &ScriptLog, "(string or array text)")
        .Static<&UIDebug::Clear>("Clear")
        .Static<&UIDebug::CreateInstance>("CreateInstance")
        .Static<&UIDebug::DrawBounds>("DrawBounds");
}

void UIDebug::Log(std::string_view text) {
    if (text.empty()) return;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\n', start);
        AddLine(std::string(text.substr(start, end - start)));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

void UIDebug::Log(const std::vector<std::string>& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) line += (i == 0 ? "" : ", ") + values[i];
    AddLine(std::move(line));
}

void UIDebug::Clear() {
    mLines.clear();
    ++mRevision;
}

UIDebug* UIDebug::CreateInstance() {
    if (!mInstance) {
        platform::SceneObject& object = platform::CreateUIObject(platform::Engine::Current(), "UIDebug");
        object.AddComponent<platform::Canvas>()->sortingOrder = kSortingOrder;
        mInstance = object.AddComponent<UIDebug>();
    }
    return mInstance.Get();
}

void UIDebug::AddLine(std::string line) {
    if (!platform::Engine::IsRunning()) return;
    if (mLines.size() >= kMaxLines) mLines.pop_front();
    mLines.push_back(std::move(line));
    ++mRevision;
    CreateInstance();
}

void UIDebug::LateUpdate() {
    if (mShown == mRevision) return;
    mShown = mRevision;
    // Each line twice, the second a pixel up and to the left, so that it looks bold.
    for (std::size_t i = mLabels.size() / 2; i < mLines.size(); ++i) {
        const platform::Vec2 at{kFirstLine.x, kFirstLine.y + kLineStep * static_cast<float>(i)};
        mLabels.emplace_back(&Label(Owner(), static_cast<int>(i), at));
        mLabels.emplace_back(&Label(Owner(), static_cast<int>(i), at - platform::Vec2{1, 1}));
    }
    for (std::size_t i = 0; i < mLabels.size(); ++i) {
        platform::Text* label = mLabels[i].Get();
        if (!label) continue;  // a script took it away
        const bool shown = i / 2 < mLines.size();
        if (shown) label->text = mLines[i / 2];
        label->Owner().SetActive(shown);
    }
}

}  // namespace host
