#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/object/TypeInfo.h"
#include "platform/scene/SceneObject.h"
#include "platform/lua/LuaError.h"
#include "script/LuaLooper.h"
#include "support/ScriptHostFixture.h"

namespace host {
namespace {

using platform::lua::LuaError;
using testing::HasSubstr;

class ScriptHostTest : public test::ScriptHostFixture {
protected:
    void Restart() {
        lua->StartTask(lua->Restart());
        RunFrames(3);
    }
    int Loopers() const { return static_cast<int>(Host().GetComponents<LuaLooper>().size()); }
};

TEST_F(ScriptHostTest, MainRunsThenTheBeatsTickEveryFrame) {
    StartScripts({{"main.lua", R"(
        log = {}
        function main()
            log[#log + 1] = "main"
            UpdateBeat:Add(function(dt, unscaled) log[#log + 1] = "update " .. dt .. " " .. unscaled end)
            LateUpdateBeat:Add(function() log[#log + 1] = "late" end)
            FixedUpdateBeat:Add(function(step) fixed = (fixed or 0) + 1; log.step = step end)
        end)"}});
    EXPECT_EQ(Global("table.concat(log, ',')"), "main");
    RunFrames(2);
    EXPECT_EQ(Global("table.concat(log, ',')"), "main,update 0.25 0.25,late,update 0.25 0.25,late");
    EXPECT_EQ(Global("log.step"), "0.02");
    EXPECT_EQ(Global("fixed"), "25") << "two frames of 0.25 s in steps of 0.02 s";
}

TEST_F(ScriptHostTest, ModulesComeFromTheScriptBundlesByTheirPath) {
    StartScripts({{"main.lua", "panel = require('ui.widgets.panel')"},
                  {"ui/widgets/panel", "return {title = 'from ' .. (...)}"}});
    EXPECT_EQ(Global("panel.title"), "from ui.widgets.panel");
}

// Only the script loader gives modules: scripts in Lua or native libraries
// in the working directory, where the default search paths would look, are
// not found, and the error says what the loader looked for.
TEST_F(ScriptHostTest, RequireFindsModulesOnlyThroughTheScriptLoader) {
    const auto workingDir = std::filesystem::current_path();
    std::filesystem::current_path(temp->path());
    temp->Write("wdonly.lua", "return 'from the working directory'");
    temp->Write("wdnative.so", "not a library");
    StartScripts({{"main.lua", ""}, {"ui/panel", "return 'panel'"}});
    const struct {
        const char* module;
        const char* tried;
    } cases[] = {
        {"wdonly", "bundle 'lua64_wdonly.ab' for 'Lua64/wdonly' is not a loaded script bundle"},
        {"wdnative", "bundle 'lua64_wdnative.ab' for 'Lua64/wdnative' is not a loaded script bundle"},
        {"database.item", "no file 'lua64_database_item.lua.bytes' in the cache"},
    };
    for (const auto& c : cases) {
        const std::string module = c.module;
        EXPECT_THAT(Global("select(2, pcall(require, '" + module + "'))"),
                    testing::EndsWith("module '" + module + "' not found:\n\tno field package.preload['" + module +
                                      "']\n\t" + c.tried));
    }
    EXPECT_EQ(Global("require('ui.panel')"), "panel");
    std::filesystem::current_path(workingDir);
}

TEST_F(ScriptHostTest, AMissingMainScriptStopsTheStart) {
    try {
        StartScripts({{"other.lua", "x = 1"}});
        FAIL() << "started";
    } catch (const LuaError& e) {
        EXPECT_STREQ(e.what(), "cannot open main.lua: No such file or directory");
    }
}

TEST_F(ScriptHostTest, AMissingMainFunctionIsSkipped) {
    StartScripts({{"main.lua", "ran = true"}});
    EXPECT_EQ(Global("ran"), "true");
    EXPECT_TRUE(log->Contains("Lua function main not exists"));
}

TEST_F(ScriptHostTest, PauseAndResumeReachTheScriptsThatDefineThem) {
    const struct {
        const char* functions;
        const char* calls;
    } cases[] = {
        {"function pause() calls = calls .. 'pause ' end function resume() calls = calls .. 'resume' end",
         "pause resume"},
        {"function resume() calls = calls .. 'resume' end", "resume"},
        {"", ""},
    };
    for (auto& c : cases) {
        Restart();
        StartScripts({{"main.lua", std::string("calls = '' ") + c.functions}});
        lua->OnApplicationPause(true);
        lua->OnApplicationPause(false);
        EXPECT_EQ(Global("calls"), c.calls) << c.functions;
    }
}

TEST_F(ScriptHostTest, AnErrorInABeatIsLoggedAndTheNextFrameRunsAgain) {
    StartScripts({{"main.lua", R"(
        ticks = 0
        function main()
            UpdateBeat:Add(function() ticks = ticks + 1; error("boom " .. ticks) end)
        end)"}});
    RunFrames(2);
    EXPECT_EQ(Global("ticks"), "2");
    for (const char* error : {"Update of LuaLooper on Main: main.lua:4: boom 1", "main.lua:4: boom 2"})
        EXPECT_THAT(log->Texts(), testing::Contains(HasSubstr(error)));
}

TEST_F(ScriptHostTest, ARestartRunsMainInAFreshState) {
    StartScripts({{"main.lua", "marker = 'old' require('ui.panel')"}, {"ui/panel", "loadedPanel = true"}});
    EXPECT_EQ(Loopers(), 1);
    Restart();
    EXPECT_EQ(Loopers(), 0);
    EXPECT_EQ(LuaClient::Instance(), lua);
    StartScripts({{"main.lua", "seen = tostring(marker) .. ' ' .. tostring(package.loaded['ui/panel'])"}});
    EXPECT_EQ(Global("seen"), "nil nil");
    EXPECT_EQ(Loopers(), 1);
}

// A restart stops the waits of the old state with it: none of them calls
// into the state that is gone (which would log an error), and the new
// state's waits run.
TEST_F(ScriptHostTest, WaitsEndWithTheirState) {
    StartScripts({{"main.lua", R"(
        function main()
            StartCoroutine(function() WaitForSeconds(1) end)
            StartCoroutine(function() WaitForFixedUpdate() end)
            StartCoroutine(function() WaitForEndOfFrame() end)
            StartCoroutine(function() Yield() end)
        end)"}});
    Restart();
    RunFrames(6);
    for (const auto& line : log->Lines()) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    StartScripts({{"main.lua", "function main() StartCoroutine(function() WaitForSeconds(1) done = true end) end"}});
    RunFrames(5);
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(ScriptHostTest, CoroutinesWaitOnTheFrameLoop) {
    StartScripts({{"main.lua", R"(
        log = {}
        frames = 0
        local function note(what) log[#log + 1] = what .. "@" .. frames end
        function main()
            UpdateBeat:Add(function() frames = frames + 1 end)
            first = StartCoroutine(function(greeting)
                note(greeting)
                WaitForSeconds(1)
                note("seconds")
                Yield()
                note("yield")
                WaitForEndOfFrame()
                note("end of frame")
                WaitForFixedUpdate()
                note("fixed")
            end, "start")
            local stopped = StartCoroutine(function() WaitForSeconds(0.5) note("never") end)
            StopCoroutine(stopped)
            StartCoroutine(function() Yield(first) note("after first") end)
            local ok, err = pcall(WaitForSeconds, 1)
            outside = err
        end)"}});
    RunFrames(8);
    EXPECT_EQ(Global("table.concat(log, ',')"), "start@0,seconds@4,yield@5,end of frame@5,fixed@5,after first@6");
    EXPECT_THAT(Global("outside"), HasSubstr("WaitForSeconds must be called from a coroutine"));
}

TEST_F(ScriptHostTest, TheNativeModulesAreThere) {
    StartScripts({{"main.lua", R"(
        local cjson, safe = require("cjson"), require("cjson.safe")
        json = cjson.encode({1, 2})
        bad = tostring(safe.decode("{"))
        matched = lpeg.match(lpeg.C(lpeg.P("ab")), "abc")
        clock = type(require("socket.core").gettime())
        encoded = (require("mime.core").b64("hi"))
        packed = struct.size(">I2") .. " " .. struct.unpack("<I2", struct.pack("<I2", 258))
        sproto = type(require("sproto.core").newproto)
        local pb = require("pb")
        protobuf = tostring(pb.type("game.Nothing")) .. " " .. tostring(pb.load(""))
    )"}});
    EXPECT_EQ(Global("json"), "[1,2]");
    EXPECT_EQ(Global("bad"), "nil");
    EXPECT_EQ(Global("matched"), "ab");
    EXPECT_EQ(Global("clock"), "number");
    EXPECT_EQ(Global("encoded"), "aGk=");
    EXPECT_EQ(Global("packed"), "2 258");
    EXPECT_EQ(Global("sproto"), "function");
    EXPECT_EQ(Global("protobuf"), "nil true");
}

// The classes the script host registers for the game's scripts. Those the
// host has so far (described, or with a header of that name) must be there.
TEST_F(ScriptHostTest, TheGamesHostClassesAreScriptGlobals) {
    const char* const classes[] = {
        "AppConst", "AppFacade", "AssetManager", "AudioManager", "ByteBuffer", "CharacterAnimation",
        "CharacterData", "CharacterFollower", "Config", "DragListener", "GameManager", "LangManager",
        "LayerManager", "LuaListener", "LuaManager", "MainCharacterAnimation", "Manager", "NetworkManager",
        "PlayerCharacterAnimation", "PointerListener", "SDKAdapter", "SceneController", "ThreadManager",
        "TimerManager", "UICharacter", "UIContentSize", "UIDelayCall", "UIDropdown", "UIFogImage", "UIFollower",
        "UIHollowMask", "UIImageAnimation", "UIInfiniteScroller", "UILayout", "UIListener", "UIParticleAnimation",
        "UIScrapeImage", "UIScrollNumber", "UIScrollPage", "UIScrollRect", "UISpriteAnimation",
        "UISpriteRenderAnimation", "UIStreamImage", "UITextAnimation", "UIWebView", "Util", "LuaHelper"};
    std::set<std::string> headers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HOST_SOURCE_DIR "/src"))
        if (entry.path().extension() == ".h") headers.insert(entry.path().stem().string());
    StartScripts({{"main.lua", "x = 1"}});
    for (const std::string name : classes) {
        if (!platform::TypeRegistry::Find(name) && !headers.contains(name)) continue;
        EXPECT_EQ(Global("type(" + name + ")"), "table") << name << " is in the host but not in the scripts";
    }
}

TEST_F(ScriptHostTest, ClearMemoryCollectsTheScriptsGarbage) {
    StartScripts({{"main.lua", R"(
        weak = setmetatable({}, {__mode = "v"})
        weak[1] = {}
        function present() return weak[1] ~= nil end
        function clear() Util.ClearMemory() end
    )"}});
    EXPECT_TRUE(lua->GetFunction("present").Call<bool>());
    lua->GetFunction("clear").Call();
    EXPECT_FALSE(lua->GetFunction("present").Call<bool>());
}

}  // namespace
}  // namespace host
