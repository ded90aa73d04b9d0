// The localized text of assets/UILanguageSelector, which asks the running
// scripts through the script host.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/HostFixture.h"
#include "assets/AssetManager.h"
#include "assets/UILanguageSelector.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "script/LuaManager.h"

namespace host {
namespace {

class UILanguageSelectorTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartHost();
        Facade().AddManager<AssetManager>();
        lua = Facade().AddManager<LuaManager>();
        lua->luaState = std::make_unique<platform::lua::LuaState>();
        Run(R"(
            asked = {}
            lang_mgr = {get_one = function(module, index)
                asked[#asked + 1] = module .. '/' .. index
                if module == 'none' then return nil end
                if module == 'table' then return {} end
                return module .. ' #' .. index
            end}
        )");
    }
    void Run(const std::string& chunk) { lua->luaState->DoString(chunk, "=test"); }

    // A text holding "template" with a selector of that module and index, started.
    platform::Text& Started(const char* module, int index) {
        platform::SceneObject& object = platform::CreateUIObject(*engine, "Title");
        auto* text = object.AddComponent<platform::Text>();
        text->text = "template";
        auto* selector = object.AddComponent<UILanguageSelector>();
        selector->module = module;
        selector->index = index;
        RunFrames(1);
        return *text;
    }

    LuaManager* lua = nullptr;
};

TEST_F(UILanguageSelectorTest, ATextTakesTheScriptsStringWhenOneComesBack) {
    struct Case {
        const char* module;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {"shop", 3, "shop #3"},
        {"none", 1, "template"},   // nil: unchanged
        {"table", 1, "template"},  // not a string: a script error, unchanged
        {"", 2, "template"},       // no module: no call
    };
    for (const Case& c : cases) EXPECT_EQ(Started(c.module, c.index).text, c.text) << c.module;
    Run("function probe() return table.concat(asked, ' ') end");
    EXPECT_EQ(lua->luaState->GetFunction("probe").Call<std::string>(), "shop/3 none/1 table/1");

    Run("lang_mgr = nil");
    EXPECT_EQ(Started("shop", 1).text, "template") << "no script function";
}

}  // namespace
}  // namespace host
