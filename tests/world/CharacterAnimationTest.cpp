/*
 * Checks how characters turn, walk, fade, react to zones and report to their listeners. Make
 * assembles a character from its parts, and Step advances the wall clock and the engine together,
 * because the main character times its moves by the clock. Callbacks append lines to heard, so a
 * test can compare both the content and the order of events. The derived fixtures add the main
 * character's reports and then physics bodies with trigger zones. The last tests load the example
 * templates and steer characters from scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/graphics/Sprite.h"
#include "platform/templates/AssetResolver.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/BoxCollider2D.h"
#include "platform/world/Rigidbody2D.h"
#include "platform/world/SpriteRenderer.h"
#include "support/ScriptFixture.h"
#include "widgets/UISpriteRenderAnimation.h"
#include "world/CharacterAnimation.h"
#include "world/CharacterData.h"
#include "world/MainCharacterAnimation.h"
#include "world/PlayerCharacterAnimation.h"

namespace host {
namespace {

using platform::Vec3;
using Status = CharacterAnimation::Status;
using Lines = std::vector<std::string>;

// The stream's default precision prints 0.1f as 0.1, which keeps the expected report lines short.
std::string Text(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << "," << v.y << "," << v.z << ")";
    return out.str();
}

// Characters as the world's templates make them: frames of 4 directions × 4
// in the sprite renderer, a shadow below, and a wall clock the test moves
// with the frames.
class CharacterTest : public test::ScriptFixture {
protected:
    static constexpr std::int64_t kStart = 1'700'000'000'000;  // ms since 1970

    CharacterTest() {
        // The clock reads mNow through this, so the destructor has to take it out again; otherwise
        // the global clock would call into a destroyed fixture.
        platform::Device::SetUtcClock([this] { return std::chrono::system_clock::time_point(mNow); });
    }
    ~CharacterTest() override { platform::Device::SetUtcClock({}); }

    template <class C>
    C& Make(const std::string& name) {
        platform::SceneObject& object = engine.CreateObject(name);
        object.AddComponent<platform::SpriteRenderer>();
        auto* frames = object.AddComponent<UISpriteRenderAnimation>();
        auto* data = object.AddComponent<CharacterData>();
        // Sixteen separate sprites, so that comparing pointers tells exactly which frame is shown.
        for (int k = 0; k < 16; ++k) data->sprites.push_back(std::make_shared<platform::Sprite>());
        platform::SceneObject& shadowObject = engine.CreateObject("Shadow", &object);
        auto* shadow = shadowObject.AddComponent<platform::SpriteRenderer>();
        shadow->color = {0, 0, 0, 0.4f};
        auto& character = *object.AddComponent<C>();
        character.anim = frames;
        character.shadow = shadow;
        // Called after anim is set, because the tests expect a character from Make to face Down at
        // once with that row's first frame in its renderer.
        character.InitData(data);
        character.onFinish = [this] { heard.push_back("finish"); };
        return character;
    }

    // One frame of dt seconds, on the wall clock too.
    void Step(double dt) {
        // The clock moves first, so that code run in the frame already sees the new time: the
        // first step of 0.125 s is reported as +125. Rounding keeps a dt such as 0.02 at exactly
        // 20 ms.
        mNow += std::chrono::milliseconds(std::llround(dt * 1000));
        engine.RunFrame(dt);
    }
    void Steps(int count, double dt) {
        for (int i = 0; i < count; ++i) Step(dt);
    }
    // The first frame of a row.
    static const platform::Sprite* RowStart(CharacterAnimation& c, Status row) {
        // Relies on the numbers of Status matching the row order, with four frames to a row: Up is
        // 3, so its row starts at sprite 12.
        return c.character->sprites[static_cast<std::size_t>(row) * 4].get();
    }
    static const platform::Sprite* Shown(CharacterAnimation& c) { return c.anim->Renderer()->sprite.get(); }

    // The wall clock moves on without a frame.
    void Advance(std::chrono::milliseconds ms) { mNow += ms; }

    // What the callbacks reported, oldest first. Tests clear it between phases to compare only the
    // new lines.
    Lines heard;

private:
    std::chrono::milliseconds mNow{kStart};
};

TEST_F(CharacterTest, FacingFavoursTheSidesAndCountsOnlyBeyondAHalf) {
    auto& c = Make<CharacterAnimation>("Walker");
    const struct {
        Vec3 dir;
        Status expected;
    } cases[] = {
        {{0.6f, 0.6f, 0}, Status::Right}, {{-0.6f, 0.9f, 0}, Status::Left},      {{0.3f, 0.5f, 0}, Status::Down},
        {{0, 0, 0}, Status::Down},        {{0, 0.51f, 0}, Status::Up},           {{0.5f, -1, 0}, Status::Down},
        {{-0.5f, 1, 0}, Status::Up},      {{0.707f, -0.707f, 0}, Status::Right}, {{-0.707f, -0.707f, 0}, Status::Left},
        {{0, -1, 0}, Status::Down},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Text(test.dir));
        EXPECT_EQ(c.CalculateStatus(test.dir), test.expected);
    }
}

TEST_F(CharacterTest, TurningShowsTheRowsFirstFrameAndNeedsFrameData) {
    auto& c = Make<CharacterAnimation>("Walker");
    EXPECT_EQ(c.status, Status::Down);
    EXPECT_EQ(Shown(c), RowStart(c, Status::Down));
    c.SetStatus(Status::Up);
    EXPECT_EQ(Shown(c), RowStart(c, Status::Up));
    EXPECT_EQ(c.Direction(), 3);
    // Clearing the sprite makes a redraw visible: if SetStatus showed the row again, the renderer
    // would no longer be empty.
    c.anim->Renderer()->sprite = nullptr;
    c.SetStatus(Status::Up);  // already facing up: nothing is shown again
    EXPECT_EQ(Shown(c), nullptr);

    // None is 4, and row 4 would start at sprite 16, past the last one. The status must still be
    // Up afterwards, so a failed turn leaves the old direction in place.
    EXPECT_THROW(c.SetStatus(Status::None), std::out_of_range) << "None has no row";
    EXPECT_EQ(c.status, Status::Up);
    // Without InitData there are no frames to turn to, so the status stays None and a move is
    // refused with an exception.
    auto& bare = *engine.CreateObject("Bare").AddComponent<CharacterAnimation>();
    EXPECT_EQ(bare.status, Status::None);
    EXPECT_THROW(bare.MoveTo({1, 0, 0}, 1), std::logic_error);
}

TEST_F(CharacterTest, AMoveEndsByTheTimeLeftExactlyOnTheTarget) {
    auto& c = Make<CharacterAnimation>("Walker");
    c.SetPosition({0, 0, 0.25f});  // a depth the move keeps
    c.MoveTo({1, 0, 0}, 2);        // 0.5 s
    EXPECT_EQ(c.status, Status::Right);
    EXPECT_TRUE(c.IsMoving());
    Step(0.2);
    EXPECT_FLOAT_EQ(c.Position().x, 0.4f);
    Step(0.2);
    EXPECT_FLOAT_EQ(c.Position().x, 0.8f);
    EXPECT_TRUE(heard.empty());
    Step(0.2);  // 0.6 s in all: arrived, not past the target
    // At speed 2 the third step would reach x = 1.2; the move is cut off at the target instead,
    // and z stays at the depth set before it.
    EXPECT_EQ(c.Position(), (Vec3{1, 0, 0.25f}));
    EXPECT_FALSE(c.IsMoving());
    EXPECT_EQ(heard, Lines{"finish"});
    Step(0.2);
    EXPECT_EQ(heard, Lines{"finish"});
}

TEST_F(CharacterTest, AMoveToWhereItStandsFinishesAtOnceWithoutTurning) {
    auto& plain = Make<CharacterAnimation>("Walker");
    auto& main = Make<MainCharacterAnimation>("Hero");
    // Both classes must agree here, although they time their moves differently. The target differs
    // only in z, so its distance in the plane is zero; onFinish is then called inside MoveTo,
    // without waiting for a frame.
    for (CharacterAnimation* c : {static_cast<CharacterAnimation*>(&plain), static_cast<CharacterAnimation*>(&main)}) {
        SCOPED_TRACE(c->Owner().Name());
        heard.clear();
        c->SetStatus(Status::Left);
        c->SetPosition({2, 3, 0});
        c->MoveTo({2, 3, 5}, 4);  // only x and y count
        EXPECT_EQ(heard, Lines{"finish"});
        EXPECT_EQ(c->status, Status::Left);
        EXPECT_FALSE(c->IsMoving());
    }
}

TEST_F(CharacterTest, StopHaltsWithoutFinishing) {
    auto& c = Make<CharacterAnimation>("Walker");
    c.MoveTo({0, 4, 0}, 1);
    Step(0.5);
    c.Stop();
    Steps(5, 1);
    // Half a second at speed 1 gives 0.5, and the five seconds after Stop add nothing.
    EXPECT_FLOAT_EQ(c.Position().y, 0.5f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(CharacterTest, APathOfPointsWalksEachFromTheFirstAndFinishesOnce) {
    auto& c = Make<PlayerCharacterAnimation>("Walker");
    // At speed 4 the legs of 1, 2, 0 and 1 units last 0.25, 0.5, 0 and 0.25 s. The steps of 0.25 s
    // therefore end exactly on the corners.
    c.MovePath({{1, 0, 0}, {1, 2, 0}, {1, 2, 0}, {0, 2, 0}}, 4);  // one point twice: a zero-length leg
    EXPECT_EQ(c.status, Status::Right);
    Step(0.25);
    EXPECT_EQ(c.Position(), (Vec3{1, 0, 0}));
    // The next leg begins in the frame that ends the last one, so the character has already turned
    // while it still stands on the corner.
    EXPECT_EQ(c.status, Status::Up);
    Steps(2, 0.25);
    EXPECT_EQ(c.Position(), (Vec3{1, 2, 0}));
    // The repeated point neither reports a finish nor costs a frame: the next step already
    // completes the last leg.
    EXPECT_TRUE(heard.empty());
    Step(0.25);
    EXPECT_EQ(c.Position(), (Vec3{0, 2, 0}));
    EXPECT_EQ(heard, Lines{"finish"});
    Steps(4, 0.25);
    EXPECT_EQ(heard, Lines{"finish"});

    // An empty path starts nothing and, unlike a move to the current spot, does not report a
    // finish.
    c.MovePath({}, 4);
    EXPECT_FALSE(c.IsMoving());
    EXPECT_EQ(heard, Lines{"finish"});
}

TEST_F(CharacterTest, AlphaReachesTheFramesAndTheShadow) {
    auto& c = Make<CharacterAnimation>("Walker");
    c.SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(c.anim->Alpha(), 0.25f);
    EXPECT_EQ(c.shadow->color, (platform::Color{0, 0, 0, 0.25f}));
}

TEST_F(CharacterTest, FadeBlinksThreeTimesInStepsOfATenthThenTakesTheShadowsColour) {
    auto& c = Make<CharacterAnimation>("Walker");
    c.shadow->color = {0.1f, 0.2f, 0.3f, 0.4f};
    c.Fade();
    // Alpha falls from 1 to 0 in 0.1 s and rises again in the next 0.1 s. Samples every 0.05 s
    // thus read 0.5, 0, 0.5, 1 in turn, with zeros at 0.1, 0.3 and 0.5 s.
    const float expected[] = {0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f};
    for (float alpha : expected) {
        Step(0.05);
        EXPECT_NEAR(c.anim->Alpha(), alpha, 1e-4) << "at " << engine.Time().time;
        EXPECT_EQ(c.anim->Renderer()->color.r, 1);
    }
    Step(0.05);
    // At 0.6 s the third blink is over, and the whole colour of the shadow is copied to the
    // frames, its alpha of 0.4 included.
    EXPECT_EQ(c.anim->Renderer()->color, (platform::Color{0.1f, 0.2f, 0.3f, 0.4f}));
}

// The main character's reports, as the scripts hear them.
class MainCharacterTest : public CharacterTest {
protected:
    // The base class is complete when hero is initialised, so Make can already use the engine and
    // heard. Its finish callback stays in place, which is why finish lines appear among the
    // reports below.
    MainCharacterTest() : hero(Make<MainCharacterAnimation>("Hero")) {
        hero.onNextStep = [this](Vec3 from, Vec3 to, double time, int mode) {
            // Times are written relative to kStart, so +625 means 625 ms after the fixture's clock
            // began. The number after step is the mode, 0 for a path move and 1 for free movement.
            heard.push_back("step " + std::to_string(mode) + " " + Text(from) + " " + Text(to) + " +" +
                            std::to_string(static_cast<std::int64_t>(time) - kStart));
        };
        hero.onStopStep = [this](int dir, Vec3 pos, double time) {
            heard.push_back("stop " + std::to_string(dir) + " " + Text(pos) + " +" +
                            std::to_string(static_cast<std::int64_t>(time) - kStart));
        };
        hero.onUpdate = [this] { ++updates; };
    }

    MainCharacterAnimation& hero;
    int updates = 0;
};

TEST_F(MainCharacterTest, APathMoveReportsOnItsFirstFrameThenEveryTick) {
    hero.MoveTo({0, 3, 0}, 1);
    Step(0.125);  // the first frame reports and does not move
    EXPECT_EQ(heard, Lines{"step 0 (0,0,0) (0,1,0) +125"});
    EXPECT_EQ(hero.Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(updates, 0);
    heard.clear();
    // The move is timed from the first frame at +125, so at +625 the hero stands at 0.5 and
    // reports follow every half second. At +2125 exactly one second is left, which is not more
    // than a second, so the end point is reported. The move completes at +3125 with a finish and
    // no further step report.
    Steps(24, 0.125);
    // One second ahead while more than a second is left, else the end.
    EXPECT_EQ(heard, (Lines{"step 0 (0,0.5,0) (0,1.5,0) +625", "step 0 (0,1,0) (0,2,0) +1125",
                            "step 0 (0,1.5,0) (0,2.5,0) +1625", "step 0 (0,2,0) (0,3,0) +2125",
                            "step 0 (0,2.5,0) (0,3,0) +2625", "finish"}));
    EXPECT_EQ(hero.Position(), (Vec3{0, 3, 0}));
    EXPECT_EQ(updates, 24);
    Steps(3, 0.125);
    EXPECT_EQ(updates, 24) << "an idle character has no frames to report";
}

TEST_F(MainCharacterTest, TheWallClockTimesTheMoveNotTheFrames) {
    hero.MoveTo({2, 0, 0}, 1);
    Step(0.1);
    Advance(std::chrono::milliseconds(900));  // the frames were stalled
    Step(0.1);
    // The first frame starts the timing; 900 ms of stall and a 100 ms step then make one second,
    // so x is 1. Counting frame time alone would give 0.1.
    EXPECT_FLOAT_EQ(hero.Position().x, 1.0f);
}

TEST_F(MainCharacterTest, ItsPositionKeepsZAtZero) {
    hero.SetPosition({1, 2, 5});
    EXPECT_EQ(hero.Position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(hero.GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
}

TEST_F(MainCharacterTest, StopAndStopDirectReportTheStop) {
    hero.SetPosition({1, 2, 0});
    hero.SetStatus(Status::Left);
    // Stop reports even when idle, with the direction as a number, here 1 for Left. StopDirect
    // reports only if free movement was under way.
    hero.Stop();  // also when it was not moving
    EXPECT_EQ(heard, Lines{"stop 1 (1,2,0) +0"});
    heard.clear();
    hero.StopDirect();  // no free movement: nothing to report
    EXPECT_TRUE(heard.empty());
    hero.MoveDirect({0, 1, 0}, 1);
    EXPECT_EQ(hero.status, Status::Up);
    // No verifier is needed for this single frame, because the first frame of free movement only
    // reports and does not move.
    Step(0.1);
    hero.StopDirect();
    EXPECT_EQ(heard, (Lines{"step 1 (1,2,0) (1,2,0) +100", "stop 3 (1,2,0) +100"}));
}

TEST_F(MainCharacterTest, FreeMovementStopsWhereTheFootprintsCornerWouldBeBlocked) {
    // Cells from x = 3 on are blocked; the hero's own point never reaches them.
    hero.onVerify = [](Vec3 p) { return p.x >= 0 && p.y >= 0 && std::trunc(p.x) < 3; };
    hero.SetPosition({1, 0.1f, 0});
    // Speed 2 times length 0.5 gives 1 unit per second, or 0.125 per step.
    hero.MoveDirect({0.5f, 0, 0}, 2);  // the direction's length scales the speed
    EXPECT_EQ(hero.status, Status::Down) << "0.5 is not beyond a half";
    Step(0.125);
    EXPECT_EQ(heard, Lines{"step 1 (1,0.1,0) (1,0.1,0) +125"});
    heard.clear();
    Steps(20, 0.125);
    // 1.125, 1.25, ... 2.125: the step to 2.25 puts the corner at 3.05.
    EXPECT_EQ(heard, (Lines{"step 1 (1.5,0.1,0) (1.5,0.1,0) +625", "step 1 (2,0.1,0) (2,0.1,0) +1125",
                            "stop 0 (2.125,0.1,0) +1375"}));
    EXPECT_EQ(hero.Position(), (Vec3{2.125f, 0.1f, 0}));
    EXPECT_EQ(updates, 10);
}

TEST_F(MainCharacterTest, FreeMovementEndsAPathMoveWithoutFinishingIt) {
    hero.onVerify = [](Vec3) { return true; };
    hero.MoveTo({0, 5, 0}, 1);
    Steps(3, 0.125);
    hero.MoveDirect({1, 0, 0}, 1);
    Steps(3, 0.125);
    // Each move spends its first frame on the report, so three steps of 0.125 s cover only 0.25
    // units, first along y and then along x.
    EXPECT_EQ(hero.Position(), (Vec3{0.25f, 0.25f, 0}));
    hero.MoveTo({0.25f, 1.25f, 0}, 1);  // and a path move ends free movement
    Steps(10, 0.125);
    EXPECT_EQ(hero.Position(), (Vec3{0.25f, 1.25f, 0}));
    // Two path moves were started, but only the second reached its end; the first was dropped
    // without a finish.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "finish"), 1);
}

TEST_F(MainCharacterTest, FreeMovementWithoutAVerifierIsAnError) {
    hero.MoveDirect({1, 0, 0}, 1);
    Step(0.1);
    // The step before only used up the reporting frame. Update is called directly, so the
    // exception reaches the test without passing through RunFrame, and the position check shows
    // that nothing moved.
    EXPECT_THROW(hero.Update(), std::logic_error);
    EXPECT_EQ(hero.Position(), (Vec3{0, 0, 0}));
}

// Zones as the world's templates place them: trigger colliders that the
// character's rigidbody meets in the fixed step.
class CharacterZoneTest : public MainCharacterTest {
protected:
    // The body runs after the members are initialised, so walker already exists although it is
    // declared last.
    CharacterZoneTest() {
        for (CharacterAnimation* c :
             {static_cast<CharacterAnimation*>(&hero), static_cast<CharacterAnimation*>(&walker)}) {
            c->Owner().AddComponent<platform::Rigidbody2D>();
            c->Owner().AddComponent<platform::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        }
        hero.onEnterTrigger = [this](std::string a, std::string b) { heard.push_back("enter " + a + "|" + b); };
        hero.onExitTrigger = [this](std::string a, std::string b) { heard.push_back("exit " + a + "|" + b); };
        // The other callbacks are dropped, so that heard holds nothing but zone entries and exits.
        hero.onNextStep = nullptr;
        hero.onStopStep = nullptr;
        hero.onUpdate = nullptr;
        hero.onFinish = nullptr;
        walker.onFinish = nullptr;
    }

    void Zone(const std::string& name, float x) {
        platform::SceneObject& zone = engine.CreateObject(name);
        zone.GetTransform().SetLocalPosition({x, 0, 0});
        auto* box = zone.AddComponent<platform::BoxCollider2D>();
        box->SetSize({1, 1});
        // A trigger reports the overlap without blocking, which lets a character walk through the
        // zone.
        box->isTrigger = true;
    }

    CharacterAnimation& walker = Make<CharacterAnimation>("Walker");
};

TEST_F(CharacterZoneTest, ATriggerZoneHalvesTheAlphaWhileInside) {
    Zone("trigger", 3);
    for (CharacterAnimation* c : {static_cast<CharacterAnimation*>(&hero), &walker}) {
        SCOPED_TRACE(c->Owner().Name());
        c->MoveTo({6, 0, 0}, 5);
        float least = 1;
        while (c->IsMoving()) {
            Step(0.02);
            least = std::min(least, c->anim->Alpha());
            // Boxes 0.5 and 1 wide overlap while the centres are less than 0.75 apart. Checking
            // only within 0.2 leaves several steps of 0.1 units for the physics to notice the
            // entry.
            if (std::abs(c->Position().x - 3) < 0.2f) {
                EXPECT_FLOAT_EQ(c->anim->Alpha(), 0.5f);
                EXPECT_FLOAT_EQ(c->shadow->color.a, 0.5f);
            }
        }
        // One more step after arrival; by then the zone is far behind and full alpha must be back
        // on the frames and the shadow.
        Step(0.02);
        EXPECT_FLOAT_EQ(least, 0.5f);
        EXPECT_FLOAT_EQ(c->anim->Alpha(), 1);
        EXPECT_FLOAT_EQ(c->shadow->color.a, 1);
    }
    EXPECT_TRUE(heard.empty()) << "a name without _ is not reported";
}

TEST_F(CharacterZoneTest, TheMainCharacterReportsTheFirstTwoPartsOfAZonesName) {
    // The zones overlap the hero from x = 1.25 to 2.75 and from 3.25 to 4.75, so it has left the
    // first before it enters the second and the order of the reports is fixed.
    Zone("door_12", 2);
    Zone("shop_3_back", 4);
    hero.MoveTo({6, 0, 0}, 5);
    // The 80 steps make 1.6 s, more than the 1.2 s the walk takes.
    Steps(80, 0.02);
    EXPECT_EQ(heard, (Lines{"enter door|12", "exit door|12", "enter shop|3", "exit shop|3"}));
    EXPECT_FLOAT_EQ(hero.anim->Alpha(), 1);
}

// Sprites named after what the template asks for.
class NamedSprites : public platform::AssetResolver {
public:
    std::shared_ptr<const platform::Sprite> ResolveSprite(const std::string& path, const std::string& sprite) override {
        auto made = std::make_shared<platform::Sprite>();
        // The name records the request, so the test can tell which sprite the template put in each
        // place without loading an image.
        made->name = path + "/" + sprite;
        return made;
    }
    std::shared_ptr<const platform::Texture> ResolveTexture(const std::string&) override { return nullptr; }
};

TEST_F(CharacterTest, TheExamplesTemplatesMakeCharactersReadyToWalk) {
    for (const char* name : {"character", "main-character"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(HOST_SOURCE_DIR "/examples/demo/assets/maps/") + name + ".prefab";
        std::ifstream in(file);
        const std::string json{std::istreambuf_iterator<char>(in), {}};
        NamedSprites sprites;
        platform::SceneObject& made = platform::ObjectTemplate::Parse(json, file, &sprites).Instantiate(engine);
        // Asked for by the base class, so the same checks serve both templates, the main
        // character's included.
        auto& c = *made.GetComponent<CharacterAnimation>();
        EXPECT_EQ(c.anim.Get(), made.GetComponent<UISpriteRenderAnimation>());
        ASSERT_TRUE(c.shadow);
        EXPECT_EQ(c.shadow->sprite->name, "maps/character.png/shadow");
        EXPECT_LT(c.shadow->sortingOrder, c.anim->Renderer()->sortingOrder) << "the shadow is drawn below";
        ASSERT_EQ(c.character.Get(), made.GetComponent<CharacterData>());
        EXPECT_EQ(c.status, Status::Down);
        EXPECT_NE(made.GetComponent<platform::Rigidbody2D>(), nullptr);
        EXPECT_NE(made.GetComponent<platform::BoxCollider2D>(), nullptr);

        const char* rows[] = {"down", "left", "right", "up"};
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(c.character->GetSprites(r)[static_cast<std::size_t>(i)]->name,
                          "maps/character.png/" + std::string(rows[r]) + "_" + std::to_string(i));
        // Shorter than the 0.125 s a frame lasts at 8 frames a second, so the first frame is still
        // showing.
        Step(0.02);
        EXPECT_EQ(Shown(c)->name, "maps/character.png/down_0");
        c.MoveTo(c.Position() + Vec3{-2, 0, 0}, 1);
        EXPECT_EQ(Shown(c)->name, "maps/character.png/left_0");
        // The walk of 2 units at speed 1 is still going on after 0.25 s, and two frame lengths
        // have moved the picture from left_0 to left_2.
        Steps(2, 0.125);  // 8 frames a second
        EXPECT_EQ(Shown(c)->name, "maps/character.png/left_2");
    }
    EXPECT_NE(engine.Find("MainCharacter")->GetComponent<MainCharacterAnimation>(), nullptr);
}

// What scripts see of the characters.
TEST_F(CharacterTest, ScriptsSteerCharactersAndHearThem) {
    auto& c = Make<PlayerCharacterAnimation>("Walker");
    auto& hero = Make<MainCharacterAnimation>("Hero");
    // Cleared so that the finish can reach only the function the script assigns.
    c.onFinish = nullptr;
    SetGlobal("walker", &c);
    SetGlobal("hero", &hero);
    // A point may be a table with x, y and z or a plain list, even without z. The two legs of 1
    // unit at speed 4 take 0.25 s each, so the two steps that follow complete the path.
    Run(R"(
        local S = CharacterAnimation.Status
        assert(S.Down == 0 and S.Left == 1 and S.Right == 2 and S.Up == 3 and S.None == 4)
        walker.onFinish = function() finished = walker.Position end
        walker:MovePath({{x = 1, y = 0, z = 0}, {1, 1}}, 4)
        assert(walker.Direction == S.Right and walker.IsMoving)
        assert(walker:CalculateStatus({x = 0, y = -1, z = 0}) == S.Down)
        hero.onStopStep = function(dir, pos, time) stopped = {dir, pos.x, pos.y, time} end
        hero.Position = {x = 2, y = 3, z = 4}
        hero.Direction = S.Up
        hero:Stop()
    )");
    Steps(2, 0.25);
    EXPECT_TRUE(Eval<bool>("finished.x == 1 and finished.y == 1"));
    // The hero stopped before any step, so the time is kStart itself; a double holds this many
    // milliseconds exactly, and the comparison can be strict.
    EXPECT_TRUE(Eval<bool>("stopped[1] == 3 and stopped[2] == 2 and stopped[3] == 3 and stopped[4] == " +
                           std::to_string(kStart)));
    // A bad status or point comes back to the script as an error that names the problem, such as
    // the missing x, while an empty path is accepted.
    EXPECT_NE(ErrorOf("walker:SetStatus(7)").find("no row 7"), std::string::npos);
    EXPECT_NE(ErrorOf("walker:MovePath({{1, 0}, 3}, 1)").find("bad argument"), std::string::npos);
    EXPECT_NE(ErrorOf("walker:MovePath({{1, 0}, {y = 2}}, 1)").find("'x'"), std::string::npos);
    EXPECT_EQ(ErrorOf("walker:MovePath({}, 1)"), "no error");
}

}  // namespace
}  // namespace host
