// The script name table, as MixHelper reads it and as the start-up does.
#include "script/MixHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/BootedHostFixture.h"
#include "core/AppConst.h"
#include "platform/device/Device.h"
#include "util/AesTool.h"
#include "platform/templates/TemplateLibrary.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

// A host whose installed package, as MixHelper reads it, is a fresh folder.
class MixHelperTest : public test::BootedHostFixture {
protected:
    void SetUp() override {
        BootedHostFixture::SetUp();
        SetFacts([&](platform::DeviceFacts& facts) { facts.packageRoot = packageDir.string(); });
    }
    void TearDown() override {
        MixHelper::nameMap.clear();
        BootedHostFixture::TearDown();
    }

    void WriteRaw(const std::string& bytes) const {
        std::ofstream(packageDir / "data.txt", std::ios::binary) << bytes;
    }
    void WriteTable(const std::string& text) const { WriteRaw(AesTool::Encrypt(text, AppConst::NameTableKey())); }
};

TEST_F(MixHelperTest, EntriesAreTakenExactlyAsWritten) {
    WriteTable("Start|start\nUpdate|update|more|fields\n sp | x\nnamé|名前\nWin|win\r\n|empty\nnone|");
    MixHelper::Initialize();
    EXPECT_THAT(MixHelper::nameMap, ElementsAre(Pair("", "none"), Pair(" x", " sp "), Pair("empty", ""),
                                                Pair("start", "Start"), Pair("update", "Update"),
                                                Pair("win\r", "Win"), Pair("名前", "namé")));
}

TEST_F(MixHelperTest, APackageWithoutTheFileGivesAnEmptyTable) {
    MixHelper::nameMap = {{"old", "Old"}};
    MixHelper::Initialize();
    EXPECT_TRUE(MixHelper::nameMap.empty());
    EXPECT_TRUE(log->Contains("No name table data.txt in the package: script names are the binding's own"));
}

TEST_F(MixHelperTest, ABadFileThrowsAndKeepsTheTable) {
    struct Case {
        const char* what;
        std::string raw;  // the file as stored
        std::string error;
    };
    const std::string key = AppConst::NameTableKey();
    const std::string undecipherable = "Name table data.txt does not decipher: ";
    const std::string bad = "Bad name table data.txt: ";
    const Case cases[] = {
        {"not whole blocks", "0123456789", undecipherable},
        {"another pass phrase", AesTool::Encrypt("a|b", "not the name-table pass phrase"), undecipherable},
        {"one field", AesTool::Encrypt("a|b\nlonely", key), bad + "line 2 has fewer than two fields"},
        {"empty line", AesTool::Encrypt("a|b\n\nc|d", key), bad + "line 2 has fewer than two fields"},
        {"final line feed", AesTool::Encrypt("a|b\n", key), bad + "line 2 has fewer than two fields"},
        {"nothing", AesTool::Encrypt("", key), bad + "line 1 has fewer than two fields"},
        {"binding name twice", AesTool::Encrypt("a|x|1\nb|y\nc|x|2", key),
         bad + "line 3 repeats the binding name of an earlier line"},
        {"stray byte", AesTool::Encrypt("a\xff|b", key), bad + "not UTF-8 text"},
        {"overlong form", AesTool::Encrypt("\xc0\xaf|b", key), bad + "not UTF-8 text"},
        {"surrogate", AesTool::Encrypt("\xed\xa0\x80|b", key), bad + "not UTF-8 text"},
        {"cut sequence", AesTool::Encrypt("a|\xe2\x82", key), bad + "not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MixHelper::nameMap = {{"kept", "Kept"}};
        WriteRaw(c.raw);
        try {
            MixHelper::Initialize();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::StartsWith(c.error));
        }
        EXPECT_THAT(MixHelper::nameMap, ElementsAre(Pair("kept", "Kept")));
    }
}

TEST_F(MixHelperTest, GetValueGivesTheScriptNameOrTheKeyItself) {
    MixHelper::nameMap = {{"bound", "Script"}};
    const std::string bound = "bound";
    const std::string unknown = "unknown";
    EXPECT_EQ(MixHelper::GetValue(bound), "Script");
    EXPECT_EQ(&MixHelper::GetValue(unknown), &unknown);
}

TEST_F(MixHelperTest, StartUpLoadsTheTable) {
    WriteTable("Script|bound");
    Boot();
    EXPECT_EQ(MixHelper::GetValue("bound"), "Script");
}

TEST_F(MixHelperTest, ABadTableEndsTheStartUp) {
    WriteTable("Script|bound\nlonely");
    ASSERT_TRUE(platform::TemplateLibrary::Of(*engine).LoadScene(0));
    engine->RunFrame(kFrame);
    EXPECT_EQ(Facade().MainObject(), nullptr);
    EXPECT_TRUE(log->Contains("Start of Main on Main: Bad name table data.txt: line 2 has fewer than two fields"));
}

}  // namespace
}  // namespace host
