/*
 * Checks how BundleNames parses a table of folder|mode lines and turns an asset path into a bundle
 * name. Parse either returns the table or throws, naming the bad line. BundleName remembers its
 * successful answers, so the order of calls on one object matters in the tests that use paths
 * differing only in case.
 */
#include "assets/BundleNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace host {
namespace {

struct NameCase {
    const char* path;
    std::optional<std::string> bundle;
};

TEST(BundleNamesTest, PathsMapToTheBundleOfTheirFolderMode) {
    auto names = BundleNames::Parse("ui|1\nui/icon|3\neffect|2\nsound|3\nmap|4\nodd|7");
    // Folder keys are matched with their case, so "Ui" finds nothing, while bundle names come out
    // in lower case. Mode 2 gives one bundle per file and cuts at the first dot, so big.png and
    // big.anim.png share one. An unknown mode such as 7 leaves just ".ab".
    const NameCase cases[] = {
        {"ui/icon/bag/a.png", "ui_icon_bag.ab"},
        {"ui/icon/a.png", "ui_icon.ab"},
        {"ui/main/b.png", "ui.ab"},
        {"ui/b.png", "ui.ab"},
        {"effect/fire/big.png", "effect_fire_big.ab"},
        {"effect/fire/big.anim.png", "effect_fire_big.ab"},
        {"sound/bgm/a.mp3", "sound_bgm.ab"},
        {"sound/a.mp3", "sound_a.mp3.ab"},
        {"map/Town/Grass.png", "map.ab"},
        {"odd/x.png", ".ab"},
        {"Ui/icon/z.png", std::nullopt},
        {"music/a.mp3", std::nullopt},
        {"sound", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(names.BundleName(c.path), c.bundle) << c.path;
}

TEST(BundleNamesTest, AnswerIsRememberedUnderTheLowerCasedPath) {
    auto names = BundleNames::Parse("UI|1");
    EXPECT_EQ(names.BundleName("UI/Main/A.png"), "ui.ab");
    // "ui" is not a folder key, but the first call's answer stands.
    EXPECT_EQ(names.BundleName("ui/main/a.png"), "ui.ab");
    EXPECT_EQ(names.BundleName("ui/main/b.png"), std::nullopt);
}

TEST(BundleNamesTest, MissingFolderIsNotRemembered) {
    auto names = BundleNames::Parse("ui|1");
    // Both paths are the same in lower case. If this miss were remembered, the next call would
    // wrongly find no bundle.
    EXPECT_EQ(names.BundleName("UI/a.png"), std::nullopt);
    EXPECT_EQ(names.BundleName("ui/a.png"), "ui.ab");
}

TEST(BundleNamesTest, ParseTakesOneTrailingLineFeed) {
    auto names = BundleNames::Parse("ui|1\nsound|3\n");
    EXPECT_EQ(names.Folders(), (BundleNames::Table{{"sound", 3}, {"ui", 1}}));
}

TEST(BundleNamesTest, ParseRefusesABadLineNamingIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"ui|1\nsound", "line 2 \"sound\""},
        {"ui|1\n\nsound|3", "line 2 \"\""},
        {"ui|1\n\n", "line 2 \"\""},
        {"ui|one", "line 1 \"ui|one\""},
        {"ui|1x", "line 1 \"ui|1x\""},
        {"ui|", "line 1 \"ui|\""},
    };
    for (auto [text, named] : cases) {
        try {
            BundleNames::Parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace host
