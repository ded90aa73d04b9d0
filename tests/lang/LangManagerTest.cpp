#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/AppConst.h"
#include "lang/LangManager.h"
#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "platform/io/PersistentStore.h"
#include "support/DeviceFixture.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

class LangManagerTest : public test::DeviceFixture {
protected:
    void TearDown() override {
        AppConst::IsMultiLanguage = true;
        DeviceFixture::TearDown();
    }
    // A start of the application on a device set to `language`.
    LangManager& Start(const std::string& language) {
        SetFacts([&](platform::DeviceFacts& f) { f.systemLanguage = language; });
        engine = std::make_unique<platform::Engine>();
        auto* lang = engine->CreateObject("Host").AddComponent<LangManager>();
        lang->Initialize();
        return *lang;
    }

    std::unique_ptr<platform::Engine> engine;
};

TEST_F(LangManagerTest, ChineseDeviceStartsInChineseAndKeepsALaterChoice) {
    auto& first = Start("ChineseSimplified");
    EXPECT_EQ(first.Current(), "zh");
    first.Change("th");
    engine.reset();
    auto& second = Start("ChineseSimplified");
    EXPECT_EQ(second.Current(), "th");
    EXPECT_EQ(second.Font(), "th");
}

TEST_F(LangManagerTest, AKoreanDeviceIsKoreanWhateverWasSaved) {
    Start("English").Change("en");
    engine.reset();
    auto& lang = Start("Korean");
    EXPECT_EQ(lang.Current(), "kr");
    EXPECT_EQ(lang.Font(), "kr");
}

TEST_F(LangManagerTest, AnyOtherDeviceLanguageIsEnglishWithTheChineseFont) {
    auto& lang = Start("French");
    EXPECT_EQ(lang.Current(), "en");
    EXPECT_EQ(lang.Font(), "zh");
    EXPECT_EQ(lang.Currency(), "$");
}

TEST_F(LangManagerTest, MultiLanguageOffIsAlwaysEnglish) {
    auto& lang = Start("Korean");
    AppConst::IsMultiLanguage = false;
    EXPECT_FALSE(lang.Enabled());
    EXPECT_EQ(lang.Current(), "en");
    EXPECT_EQ(lang.Font(), "zh");
}

TEST_F(LangManagerTest, AnUnknownCodeIsKeptWithTheEnglishEntries) {
    auto& lang = Start("English");
    lang.Change("jp");
    EXPECT_EQ(lang.Current(), "jp");
    EXPECT_EQ(lang.Font(), "zh");
    EXPECT_EQ(lang.Currency(), "$");
    EXPECT_EQ(engine->Store().GetString(LangManager::SAVE_KEY), "jp");
}

TEST_F(LangManagerTest, TheChoiceIsLogged) {
    platform::ScopedCapture log;
    Start("Thai");
    EXPECT_TRUE(log->Contains("System Language: Thai"));
    EXPECT_TRUE(log->Contains("Current Language: en"));
}

// The asset manager asks for the font before the start-up step reaches
// this manager; scripts name the codes by the class's constants.
TEST_F(LangManagerTest, ScriptsReadTheCodesAndTheEntriesBeforeInitialize) {
    engine = std::make_unique<platform::Engine>();
    auto* lang = engine->CreateObject("Host").AddComponent<LangManager>();
    test::TestScriptState state;
    state.BindClasses();
    state.SetGlobal("lang", lang);
    EXPECT_EQ(state.Eval<std::string>("lang:Current() .. lang:Font() .. lang:Currency()"), "enzh$");
    EXPECT_EQ(state.Eval<std::string>("table.concat({LangManager.ZH_CN, LangManager.ZH_HK, LangManager.ENG, "
                                      "LangManager.TH, LangManager.KR, LangManager.DEFAULT, LangManager.SAVE_KEY}, ' ')"),
              "zh hk en th kr en LANGUAGE");
    EXPECT_THAT(state.ErrorOf("LangManager.KR = 'ko'"), testing::HasSubstr("LangManager.KR is read-only"));
    state.Run("lang:Change(LangManager.TH)");
    EXPECT_EQ(lang->Font(), "th");
}

}  // namespace
}  // namespace host
