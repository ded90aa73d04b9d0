#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/AssetResolver.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "world/UICharacter.h"

namespace host {
namespace {

using platform::Vec3;

// The frames of a walk sheet of two frames a row, by their number on it.
class WalkSheet : public platform::AssetResolver {
public:
    WalkSheet() {
        for (int k = 0; k < 8; ++k)
            frames.push_back(std::make_shared<const platform::Sprite>(
                platform::Sprite{std::to_string(k), {0, 0, 10.0f + static_cast<float>(k), 20}, {0.5f, 0.5f}, nullptr}));
    }
    std::shared_ptr<const platform::Sprite> ResolveSprite(const std::string& path, const std::string& sprite) override {
        return path == "walk.png" ? frames.at(std::stoul(sprite)) : nullptr;
    }
    std::shared_ptr<const platform::Texture> ResolveTexture(const std::string&) override { return nullptr; }

    platform::SpriteList frames;
};

class UICharacterTest : public test::ScriptFixture {
protected:
    // A walker from a template, facing `status`, standing at the origin.
    UICharacter& Walker(int status) {
        const std::string json = R"({"name": "Walker", "components": [
            {"type": "UIRect"}, {"type": "Image"}, {"type": "UISpriteAnimation", "fps": 8},
            {"type": "CharacterData", "hCount": 2, "vCount": 4, "sprites": [
                {"asset": "walk.png", "sprite": "0"}, {"asset": "walk.png", "sprite": "1"},
                {"asset": "walk.png", "sprite": "2"}, {"asset": "walk.png", "sprite": "3"},
                {"asset": "walk.png", "sprite": "4"}, {"asset": "walk.png", "sprite": "5"},
                {"asset": "walk.png", "sprite": "6"}, {"asset": "walk.png", "sprite": "7"}]},
            {"type": "UICharacter", "anim": {"object": ""}, "character": {"object": ""}, "status": )" +
                                 std::to_string(status) + "}]}";
        platform::SceneObject& object =
            platform::ObjectTemplate::Parse(json, "walker.prefab", &sheet).Instantiate(engine);
        auto& walker = *object.GetComponent<UICharacter>();
        SetGlobal("walker", &walker);
        return walker;
    }
    // The frame on the walker's image, by its number on the sheet.
    int Shown(const UICharacter& walker) const {
        const auto& sprite = walker.Owner().GetComponent<platform::Image>()->sprite;
        for (std::size_t k = 0; k < sheet.frames.size(); ++k)
            if (sheet.frames[k] == sprite) return static_cast<int>(k);
        return -1;
    }
    static Vec3 At(const UICharacter& walker) { return walker.GetTransform().LocalPosition(); }

    WalkSheet sheet;
};

TEST_F(UICharacterTest, StartsShowingTheRowOfItsStatus) {
    for (int status : {UICharacter::Down, UICharacter::Left, UICharacter::Up}) {
        SCOPED_TRACE(status);
        UICharacter& walker = Walker(status);
        EXPECT_EQ(Shown(walker), status * 2) << "before any frame";
        EXPECT_EQ(walker.anim->Sprites(),
                  (platform::SpriteList{sheet.frames[status * 2], sheet.frames[status * 2 + 1]}));
        engine.RunFrame(0);
        EXPECT_EQ(Shown(walker), status * 2) << "the animation's start shows the same row";
    }
}

TEST_F(UICharacterTest, InitDataKeepsTheFacing) {
    UICharacter& walker = Walker(UICharacter::Right);
    auto& other = *engine.CreateObject("Other").AddComponent<CharacterData>();
    other.hCount = 1;
    for (int k = 0; k < 4; ++k) other.sprites.push_back(sheet.frames[7 - k]);
    SetGlobal("other", &other);
    Run("walker:InitData(other)");
    EXPECT_EQ(walker.status, UICharacter::Right);
    EXPECT_EQ(Shown(walker), 5) << "row Right of the new data";
    Run("walker:InitData(nil)");
    EXPECT_FALSE(walker.character);
    EXPECT_EQ(Shown(walker), 5);
}

TEST_F(UICharacterTest, SetStatusSwitchesRowsOnlyOnAChange) {
    UICharacter& walker = Walker(UICharacter::Down);
    engine.RunFrame(0);
    engine.RunFrame(0.125);
    ASSERT_EQ(Shown(walker), 1) << "the walk cycle moved on";
    Run("walker:SetStatus(UICharacter.Status.Down)");
    EXPECT_EQ(Shown(walker), 1) << "the same status leaves the cycle alone";
    Run("walker.Direction = UICharacter.Status.Up");
    EXPECT_EQ(Shown(walker), 6);
    EXPECT_EQ(Eval<int>("walker.Direction"), UICharacter::Up);
    Run("walker:SetStatus(UICharacter.Status.Left)");
    EXPECT_EQ(Shown(walker), 2);
    EXPECT_EQ(walker.status, UICharacter::Left);
}

TEST_F(UICharacterTest, TurningWithoutFramesIsAScriptError) {
    UICharacter& walker = Walker(UICharacter::Down);
    auto& twoRows = *engine.CreateObject("TwoRows").AddComponent<CharacterData>();
    twoRows.hCount = 2;
    twoRows.vCount = 2;
    twoRows.sprites.assign(sheet.frames.begin(), sheet.frames.begin() + 4);
    walker.InitData(&twoRows);
    EXPECT_NE(ErrorOf("walker:SetStatus(UICharacter.Status.Up)").find("CharacterData has no row 3"), std::string::npos);
    EXPECT_EQ(walker.status, UICharacter::Down) << "a failed turn keeps the status";
    Run("walker:InitData(nil)");
    EXPECT_NE(ErrorOf("walker:MoveTo({x = 0, y = 1}, 1)").find("UICharacter has no CharacterData"), std::string::npos);
    EXPECT_FALSE(walker.IsMoving());
    walker.InitData(walker.Owner().GetComponent<CharacterData>());
    walker.anim = nullptr;
    EXPECT_NE(ErrorOf("walker:SetStatus(UICharacter.Status.Right)").find("UICharacter has no frame animation"),
              std::string::npos);
    EXPECT_NE(ErrorOf("walker:InitData(walker.character)").find("UICharacter has no frame animation"),
              std::string::npos);
}

TEST_F(UICharacterTest, CalculateStatusFavoursSideways) {
    const struct {
        Vec3 dir;
        UICharacter::Status status;
    } cases[] = {
        {{0.6f, 0.6f, 0}, UICharacter::Right}, {{-0.6f, 0.9f, 0}, UICharacter::Left},
        {{0.3f, 0.5f, 0}, UICharacter::Down},  {{0.3f, 0.51f, 0}, UICharacter::Up},
        {{0, -1, 0}, UICharacter::Down},       {{0, 0, 0}, UICharacter::Down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dir));
        EXPECT_EQ(UICharacter::CalculateStatus(c.dir), c.status);
    }
}

TEST_F(UICharacterTest, MovesOnTheUnscaledClockAndTurnsItsWay) {
    UICharacter& walker = Walker(UICharacter::Down);
    engine.SetTimeScale(0);
    Run("walker:MoveTo({x = -2, y = 0, z = 0}, 4)");
    EXPECT_TRUE(walker.IsMoving());
    EXPECT_EQ(walker.status, UICharacter::Left);
    EXPECT_EQ(Shown(walker), 2);
    engine.RunFrame(0.25);
    EXPECT_FLOAT_EQ(At(walker).x, -1);
    engine.RunFrame(0.125);
    Run("walker:Stop()");
    EXPECT_FALSE(Eval<bool>("walker.IsMoving"));
    engine.RunFrame(0.25);
    EXPECT_FLOAT_EQ(At(walker).x, -1.5f) << "a stopped walker stays";
}

// 1 unit at speed 10 takes 0.1 s; six frames of 0.0167 s overshoot it by
// 0.0002 s, which the next move spends in its first frame, whenever it starts.
TEST_F(UICharacterTest, TheOvershootOfAMoveGoesIntoTheFirstFrameOfTheNext) {
    const struct {
        const char* name;
        const char* onFinish;
        int idleFrames;  // between the arrival and the next move
    } cases[] = {
        {"chained", "walker:MoveTo({x = 1, y = 1}, 10)", 0},
        {"later", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UICharacter& walker = Walker(UICharacter::Down);
        Run(std::string("finished = 0; walker.onFinish = function() finished = finished + 1; ") + c.onFinish + " end");
        Run("walker:MoveTo({x = 1, y = 0}, 10)");
        Frames(5, 0.0167);
        EXPECT_NEAR(At(walker).x, 0.835f, 1e-5);
        EXPECT_EQ(Eval<int>("finished"), 0);
        engine.RunFrame(0.0167);
        EXPECT_EQ(Eval<int>("finished"), 1);
        Frames(c.idleFrames, 0.0167);
        if (!walker.IsMoving()) Run("walker:MoveTo({x = 1, y = 1}, 10)");
        EXPECT_EQ(walker.status, UICharacter::Up);
        engine.RunFrame(0.0167);
        EXPECT_FLOAT_EQ(At(walker).x, 1) << "the arrival lands on the target";
        EXPECT_NEAR(At(walker).y, 10 * (0.0167 + 0.0002), 1e-5);
        engine.RunFrame(0.0167);
        EXPECT_NEAR(At(walker).y, 10 * (2 * 0.0167 + 0.0002), 1e-5) << "only the first frame";
        Run("walker:Stop(); walker.onFinish = nil");
    }
}

TEST_F(UICharacterTest, AMoveOfNoLengthFinishesAtOnce) {
    UICharacter& walker = Walker(UICharacter::Right);
    walker.GetTransform().SetLocalPosition({2, 3, 5});
    int finished = 0;
    walker.onFinish = [&] { ++finished; };
    walker.MoveTo({2, 3, 0}, 4);
    EXPECT_EQ(finished, 1) << "measured from the walker's place at depth 0";
    EXPECT_FALSE(walker.IsMoving());
    EXPECT_EQ(walker.status, UICharacter::Right);
    EXPECT_EQ(At(walker), (Vec3{2, 3, 5}));

    walker.MoveTo({2, 3, 1}, 4);  // straight out of the plane: a move, facing down
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(walker.status, UICharacter::Down);
    engine.RunFrame(0.5);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(At(walker), (Vec3{2, 3, 1})) << "the target's depth is taken";
}

TEST_F(UICharacterTest, AHandlerMayReplaceItselfWhileItRuns) {
    UICharacter& walker = Walker(UICharacter::Down);
    Run(R"(
        calls = {}
        walker.onFinish = function()
            walker.onFinish = function() calls[#calls + 1] = "second" end
            calls[#calls + 1] = "first"
        end
        walker:MoveTo({x = 0, y = 0}, 1)
        walker:MoveTo({x = 0, y = 0}, 1)
    )");
    EXPECT_EQ(Eval<std::string>("table.concat(calls, ' ')"), "first second");
    Run("walker.onFinish = nil");
    EXPECT_NO_THROW(walker.MoveTo({}, 1));
}

}  // namespace
}  // namespace host
