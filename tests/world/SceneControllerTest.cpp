// The scene controller on a real engine: a town of 10 x 10 cells placed at
// (1, 2) in the world, a hero with frames, a camera rig, and a 200 x 200
// screen whose camera shows the whole town at 20 pixels a cell.
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/device/Device.h"
#include "platform/graphics/Sprite.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "platform/world/BoxCollider2D.h"
#include "platform/world/CameraConfiner.h"
#include "platform/world/SpriteRenderer.h"
#include "platform/world/TileMap.h"
#include "platform/world/VirtualCamera.h"
#include "support/EngineFixture.h"
#include "support/ScriptFixture.h"
#include "widgets/UISpriteRenderAnimation.h"
#include "world/CharacterData.h"
#include "world/MainCharacterAnimation.h"
#include "world/SceneController.h"

namespace host {
namespace {

using platform::CellPosition;
using platform::SceneObject;
using platform::Vec3;
using testing::ElementsAre;
using testing::HasSubstr;

// Compares exactly, with no tolerance. Expected fractions that a float cannot hold, such as
// 0.004f, must be written as floats, because the double 0.004 would not equal the float in the
// vector.
MATCHER_P3(IsPoint, x, y, z, "") { return arg.x == x && arg.y == y && arg.z == z; }

// What the controller's parts need around it, made for every test.
class SceneRig {
public:
    // Sets up the screen, the clock and the cameras before a test builds its town. No test hands
    // the cameras to the controller, so they carry the tags MainCamera and VirtualCamera. The
    // clock callback reads mNow through this object at every call, so the rig must stay where it
    // is while the callback is installed.
    explicit SceneRig(platform::Engine& engine) : mEngine(engine) {
        platform::DeviceFacts facts;
        facts.screenWidth = 200;
        facts.screenHeight = 200;
        platform::Device::SetFacts(facts);
        platform::Device::SetUtcClock([this] { return mNow; });
        SceneObject& camera = engine.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetLocalPosition({0, 0, -10});
        camera.AddComponent<platform::Camera>();
        rig = &engine.CreateObject("Rig");
        rig->SetTag("VirtualCamera");
        rig->AddComponent<platform::VirtualCamera>();
    }
    // The installed callback holds a pointer to this rig, and Device's clock is static. Without
    // the reset, a later reading of the clock would go through a destroyed object.
    ~SceneRig() { platform::Device::SetUtcClock({}); }

    // One frame of dt seconds on both the engine's clock and the wall clock.
    void Step(double dt) {
        // The wall clock moves first, so code that reads it during the frame already sees the
        // frame's end. The product is cut to whole microseconds: 1/60 of a second adds 16666.
        mNow += std::chrono::microseconds(static_cast<long long>(dt * 1e6));
        mEngine.RunFrame(dt);
    }

    // Owned by the engine. Tests look up the VirtualCamera and CameraConfiner components on it.
    SceneObject* rig;

private:
    platform::Engine& mEngine;
    // An arbitrary but constant start, so no result depends on the day the tests run.
    std::chrono::system_clock::time_point mNow{std::chrono::hours(24 * 365 * 50)};
};

class SceneControllerTest : public platform::EngineTest {
protected:
    // The town, asleep until Wake: its blocking layer has the tiles marked
    // 'x' in rows from the top, with its lowest-left cell at origin.
    void Build(std::vector<std::string> rows = {}, platform::Vec2 origin = {}) {
        town = &engine.CreateObject("Town");
        // The object is switched off before any component is added. The controller reads its size
        // and blocking layer when it wakes, so both must be in place first, and tests may still
        // change fields between Build and Wake.
        town->SetActive(false);
        town->GetTransform().SetLocalPosition({1, 2, 0});
        auto& bounds = *town->AddComponent<platform::BoxCollider2D>();
        // A size of 10 centred on (5, 5) spans (0, 0) to (10, 10) in the town's own coordinates,
        // which are the grid's, and (1, 2) to (11, 12) in the world.
        bounds.SetSize({10, 10});
        bounds.offset = {5, 5};
        controller = town->AddComponent<SceneController>();
        controller->size = {10, 10};
        controller->speed = 2;
        controller->onReady = [this] { heard.push_back("ready"); };
        if (!rows.empty()) {
            SceneObject& layer = engine.CreateObject("Block", town);
            auto& map = *layer.AddComponent<platform::TileMap>();
            map.tiles = {std::make_shared<platform::Sprite>()};
            map.SetOrigin(origin);
            // The width comes from the first row alone, so all rows must be equally long. The
            // cells are listed from the top row down, 1 for a tile and 0 for an empty cell: "..x",
            // "x.." gives "0,0,1,1,0,0,".
            map.SetWidth(static_cast<int>(rows[0].size()));
            map.SetHeight(static_cast<int>(rows.size()));
            std::string cells;
            for (const std::string& row : rows)
                for (char c : row) cells += c == 'x' ? "1," : "0,";
            map.SetCells(cells);
            controller->block = &map;
        }
        SceneObject& hero = engine.CreateObject("Hero", town);
        auto& data = *hero.AddComponent<CharacterData>();
        // One frame a row, so the four sprites make four rows of a single frame each.
        data.hCount = 1;
        for (int i = 0; i < 4; ++i) data.sprites.push_back(std::make_shared<platform::Sprite>());
        walker = hero.AddComponent<MainCharacterAnimation>();
        walker->character = &data;
        SceneObject& anim = engine.CreateObject("Anim", &hero);
        anim.AddComponent<platform::SpriteRenderer>();
        walker->anim = anim.AddComponent<UISpriteRenderAnimation>();
        // Stops go into the same list as onReady and the clicks, so a test can check their order
        // as well as their number. std::to_string writes six decimals, which is why the expected
        // texts read 3.000000.
        walker->onStopStep = [this](int, Vec3 at, double) {
            heard.push_back("stop " + std::to_string(at.x) + " " + std::to_string(at.y));
        };
        controller->mainCharacter = walker;
    }
    void Wake() { town->SetActive(true); }
    // Wakes the town, places the hero and then runs the first frame, in which the controller does
    // its starting work and calls onReady. The position is in the town's coordinates, so (2.5, 3)
    // lies in cell (2, 3) wherever the town stands in the world.
    void Start(Vec3 heroAt) {
        Wake();
        walker->SetPosition(heroAt);
        sceneRig.Step(1.0 / 60);
    }
    // Frames of dt until the hero stands still, at most `limit` seconds.
    void WalkOut(double dt = 0.05, double limit = 20) {
        // The limit keeps a hero who never arrives from hanging the test: 20 seconds of 0.05 are
        // some 400 frames. The step after the loop gives one more frame once the hero stands, so a
        // late callback or a further move would show.
        for (double t = 0; t < limit && walker->IsMoving(); t += dt) sceneRig.Step(dt);
        sceneRig.Step(dt);
    }

    // Built after the engine, which belongs to the base class, and destroyed before it, so the
    // engine reference in the rig holds for the rig's whole life.
    SceneRig sceneRig{engine};
    SceneObject* town = nullptr;
    SceneController* controller = nullptr;
    MainCharacterAnimation* walker = nullptr;
    std::vector<std::string> heard;
};

// Cells in the start's column take the start's x, other cells in its row take the start's y, and
// points inside a straight run are dropped. In the bend from (1.5, 1.5), cell (1, 1) becomes (1.5,
// 1), cells (2, 1) and (3, 1) become (2, 1.5) and (3, 1.5), and (3, 2) goes because it lies
// between (3, 1.5) and (3, 3). The end is added only if the last point is not already there.
TEST(SceneControllerRaster, CellsBecomeTurningPointsOnTheStartsOwnCoordinates) {
    const struct {
        const char* what;
        std::vector<CellPosition> cells;
        Vec3 start, end;
        std::vector<Vec3> points;
    } cases[] = {
        {"a corridor keeps x on the start's column and ends on the end cell's corner",
         {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}},
         {2.5f, 3, 0},
         {2, 9, 0},
         {{2.5f, 3, 0}, {2.5f, 9, 0}, {2, 9, 0}}},
        {"the own cell from a whole x is one point", {{2, 3}}, {2, 3.5f, 0}, {2, 3, 0}, {{2, 3, 0}}},
        {"the own cell from inside a cell is two", {{2, 3}}, {2.5f, 3.5f, 0}, {2, 3, 0}, {{2.5f, 3, 0}, {2, 3, 0}}},
        {"a bend keeps its corner; the start cell takes its row on the start's column",
         {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}},
         {1.5f, 1.5f, 0},
         {3, 3, 0},
         {{1.5f, 1, 0}, {2, 1.5f, 0}, {3, 1.5f, 0}, {3, 3, 0}}},
        {"two points are not reduced",
         {{0, 0}, {1, 0}},
         {0.5f, 0.5f, 0},
         {1, 0, 0},
         {{0.5f, 0, 0}, {1, 0.5f, 0}, {1, 0, 0}}},
        {"a staircase keeps every corner",
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
         {0, 0, 0},
         {2, 1, 0},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}},
        {"no cells, no points", {}, {1, 1, 0}, {4, 4, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = SceneController::Raster(c.cells, c.start, c.end);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_THAT(points[i], IsPoint(c.points[i].x, c.points[i].y, c.points[i].z)) << "point " << i;
    }
}

TEST_F(SceneControllerTest, TheBlockingLayerBlocksItsOwnCellsAndIsHidden) {
    // A layer of 3 x 2 cells from (2, 1): tiles at its lowest-left and top-right cells.
    Build({"..x", "x.."}, {2, 1});
    Wake();
    EXPECT_TRUE(controller->CheckBlock(2, 1)) << "the bounds' minimum is the grid's (2, 1)";
    EXPECT_TRUE(controller->CheckBlock(4, 2));
    EXPECT_FALSE(controller->CheckBlock(0, 0));
    EXPECT_FALSE(controller->CheckBlock(3, 1));
    // The layer serves as data only: waking the controller switches its object off, yet the cells
    // read from it stay blocked.
    EXPECT_FALSE(controller->block->Owner().ActiveSelf());

    // CheckBlock never fails: out of the grid is blocked.
    for (const CellPosition c : {CellPosition{-1, 0}, {0, -1}, {10, 0}, {0, 10}})
        EXPECT_TRUE(controller->CheckBlock(c.X, c.Y)) << c.X << ", " << c.Y;
}

TEST_F(SceneControllerTest, ATileOutsideTheGridOnlyLogs) {
    platform::ScopedCapture log;
    // The marks fall on (9, 0), inside the grid, and (10, -1), outside on both axes. Only x is
    // reported because it is checked first. The empty cells at (10, 0) and (9, -1) are outside too
    // and log nothing.
    Build({"x.", ".x"}, {9, -1});
    Wake();
    EXPECT_THAT(log->Texts(), ElementsAre(HasSubstr("The x-coordinate 10 is outside of the expected range [0...10])")));
    // The bad tile does not cost the good one its place: (9, 0) is blocked all the same.
    EXPECT_TRUE(controller->CheckBlock(9, 0));
}

TEST_F(SceneControllerTest, CellsAreBlockedFreedAndWeighted) {
    Build({"x"}, {4, 4});
    Wake();
    // The two calls differ only for cells of the blocking layer: UnblockCell passes over them,
    // UnblockCell2 frees them. A cell blocked at run time, like (5, 5), is freed by UnblockCell
    // too.
    controller->UnblockCell(4, 4);
    EXPECT_TRUE(controller->CheckBlock(4, 4)) << "UnblockCell leaves a cell of the blocking layer blocked";
    controller->UnblockCell2(4, 4);
    EXPECT_FALSE(controller->CheckBlock(4, 4));
    controller->BlockCell(5, 5);
    EXPECT_TRUE(controller->CheckBlock(5, 5));
    controller->UnblockCell(5, 5);
    EXPECT_FALSE(controller->CheckBlock(5, 5));

    try {
        // A cost below one throws, whereas a cell outside the grid is only logged, as the calls
        // further down show. The try block is there to compare the whole message, which
        // EXPECT_THROW cannot do.
        controller->SetCellCost(1, 1, 0.5f);
        ADD_FAILURE() << "a cost below 1 was taken";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(),
                     "Argument with value 0.5 is invalid. The cost of traversing a cell cannot be less than one");
    }

    platform::ScopedCapture log;
    controller->BlockCell(10, 3);
    controller->UnblockCell2(3, -2);
    controller->SetCellCost(-1, 0, 2);
    controller->UnblockCell(12, 0);
    EXPECT_THAT(log->Texts(), ElementsAre(HasSubstr("The x-coordinate 10 is outside of the expected range [0...10])"),
                                          HasSubstr("The y-coordinate -2 is outside of the expected range [0...10])"),
                                          HasSubstr("The x-coordinate -1 is outside of the expected range [0...10])"),
                                          HasSubstr("The x-coordinate 12 is outside of the expected range [0...10])")));
}

TEST_F(SceneControllerTest, PathsStartAtTheHerosCell) {
    // A wall along y = 5 with one gap at x = 8.
    Build({"xxxxxxxx.x"}, {0, 5});
    Start({2.5f, 3, 0});
    const auto cells = controller->FindPathRaw(2, 9);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front(), (CellPosition{2, 3}));
    EXPECT_EQ(cells.back(), (CellPosition{2, 9}));
    // Six steps right to the gap, six up and six back left make 18 moves, which is 19 cells with
    // the start.
    EXPECT_EQ(cells.size(), 19u) << "round the wall through its gap, 4-connected";

    const auto points = controller->FindPath(2, 9);
    EXPECT_THAT(points.front(), IsPoint(2.5f, 3, 0));
    EXPECT_THAT(points.back(), IsPoint(2, 9, 0));

    EXPECT_TRUE(controller->FindPath(3, 5).empty()) << "a blocked end";
    // Closing the gap cuts the grid in two. A blocked or unreachable end gives an empty path,
    // while an end outside the grid throws, so callers have to handle both.
    controller->BlockCell(8, 5);
    EXPECT_TRUE(controller->FindPath(2, 9).empty()) << "an unreachable end";
    EXPECT_THROW(controller->FindPath(2, 10), std::out_of_range);
    EXPECT_THROW(controller->FindPathRaw(-1, 0), std::out_of_range);

    // Between two points, cells are truncated toward zero, one point each.
    const auto other = controller->FindPathOther({-0.5f, 0.7f, 0}, {2.9f, 0.2f, 0});
    ASSERT_EQ(other.size(), 3u);
    EXPECT_THAT(other[0], IsPoint(0, 0, 0));
    EXPECT_THAT(other[2], IsPoint(2, 0, 0));
    // None of these values fits an int, and converting such a float is undefined in C++. They have
    // to be refused before the cast, not after it.
    for (const float far : {1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(controller->FindPathOther({0, 0, 0}, {far, 0, 0}), std::out_of_range) << far;
    EXPECT_THROW(controller->FindPathOther({0, 0, 0}, {0, 11, 0}), std::out_of_range);
}

TEST_F(SceneControllerTest, MovePathWalksFromPointOneAndStopsAtTheEnd) {
    Build();
    Start({1, 1, 0});
    // The first point is taken as the place where the hero already stands. The hero then walks to
    // the other two, and only the last one calls onStopStep; the corner at (3, 1) is not heard.
    controller->MovePath({{1, 1, 0}, {3, 1, 0}, {3, 2, 0}});
    WalkOut();
    EXPECT_THAT(walker->Position(), IsPoint(3, 2, 0));
    EXPECT_THAT(heard, ElementsAre("ready", "stop 3.000000 2.000000"));
    heard.clear();

    // One point is walked to.
    controller->MovePath({{5, 2, 0}});
    WalkOut();
    EXPECT_THAT(walker->Position(), IsPoint(5, 2, 0));
    EXPECT_THAT(heard, ElementsAre("stop 5.000000 2.000000"));
    heard.clear();

    // A move of no length ends at once, inside MovePath.
    controller->MovePath({{5, 2, 0}, {5, 2, 0}});
    EXPECT_THAT(heard, ElementsAre("stop 5.000000 2.000000"));
    heard.clear();

    // MoveTo drops the path being walked: the hero stops at its point.
    controller->MovePath({{5, 2, 0}, {7, 2, 0}, {7, 6, 0}});
    sceneRig.Step(0.05);
    controller->MoveTo({5, 4, 0});
    WalkOut();
    EXPECT_THAT(walker->Position(), IsPoint(5, 4, 0));
    EXPECT_THAT(heard, ElementsAre("stop 5.000000 4.000000"));

    controller->MovePath({});
    EXPECT_FALSE(walker->IsMoving());
}

TEST_F(SceneControllerTest, AHeroOutlivingItsControllerWalksOnAlone) {
    Build();
    Start({1, 1, 0});
    controller->MovePath({{1, 1, 0}, {2, 1, 0}, {2, 3, 0}});
    // Only the component is destroyed; the town and the hero stay. The leg to (2, 1) belongs to
    // the hero and is finished, while (2, 3) was known to the controller alone.
    engine.Destroy(*controller);
    WalkOut();
    EXPECT_THAT(walker->Position(), IsPoint(2, 1, 0)) << "the rest of the path went with the controller";
    // The callback outlives the controller and must not reach into it. The same point is accepted
    // while the controller lives, so the refusal here comes from its absence.
    EXPECT_FALSE(walker->onVerify({0.5f, 0.5f, 0}));
}

TEST_F(SceneControllerTest, TheHerosFreeStepsAreVerifiedAgainstTheGrid) {
    Build({"x"}, {3, 1});
    Start({1, 1, 0});
    ASSERT_TRUE(walker->onVerify);
    EXPECT_TRUE(walker->onVerify({0.5f, 0.5f, 0}));
    // Truncation turns -0.1 into cell 0, which is free, so the sign has to be checked before the
    // conversion.
    EXPECT_FALSE(walker->onVerify({-0.1f, 0.5f, 0})) << "below zero, though it truncates to cell 0";
    EXPECT_FALSE(walker->onVerify({0.5f, -0.1f, 0}));
    // (3.9, 1.2) truncates to the blocked cell (3, 1), and x = 10 is one past the last column.
    EXPECT_FALSE(walker->onVerify({3.9f, 1.2f, 0}));
    EXPECT_FALSE(walker->onVerify({10, 1, 0}));

    // Walking right, the footprint's far corner (+0.8) stops short of the blocked cell.
    controller->MoveDirect({1, 0, 0});
    // Two seconds are enough to reach the block from x = 1. The hero ends between x = 2.0 and 2.2,
    // because a step that would put x + 0.8 into cell 3 is refused.
    for (int i = 0; i < 40; ++i) sceneRig.Step(0.05);
    EXPECT_LT(walker->Position().x + 0.8f, 3);
    EXPECT_GT(walker->Position().x + 0.8f, 2.8f);
    // One entry is "ready" and the other the stop at the block. StopDirect must not report a
    // second stop for a movement that is already over.
    ASSERT_EQ(heard.size(), 2u);
    controller->StopDirect();
    EXPECT_EQ(heard.size(), 2u) << "free movement had already ended";
}

TEST_F(SceneControllerTest, CharactersSortByDepthOnUnscaledTime) {
    Build();
    SceneObject& a = engine.CreateObject("A", town);
    SceneObject& b = engine.CreateObject("B", town);
    a.GetTransform().SetLocalPosition({1, 4, 7});
    b.GetTransform().SetLocalPosition({2, 2, 7});
    controller->AddChr(&a.GetTransform());
    controller->AddChr(&b.GetTransform());
    // Added twice on purpose: the list holds a character once, so the single RemoveChr below is
    // enough to leave it out.
    controller->AddChr(&a.GetTransform());
    controller->SortingTime = 0.5f;
    // Game time stands still from here on, and sorting must still come round. Two steps of 0.2
    // stay under the half second and the third passes it.
    engine.SetTimeScale(0);
    Wake();
    sceneRig.Step(0.2);
    sceneRig.Step(0.2);
    EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().z, 7) << "not yet half a second";
    sceneRig.Step(0.2);
    // Depth is y / 1000, so the character lower on the map gets the smaller z: 0.002 at y = 2
    // against 0.004 at y = 4.
    EXPECT_THAT(a.GetTransform().LocalPosition(), IsPoint(1.0f, 4.0f, 0.004f));
    EXPECT_THAT(b.GetTransform().LocalPosition(), IsPoint(2.0f, 2.0f, 0.002f));

    // Once in the list: removing it once leaves it out.
    controller->RemoveChr(&a.GetTransform());
    a.GetTransform().SetLocalPosition({1, 4, 7});
    controller->SortingChr();
    EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().z, 7);

    // The character is destroyed without RemoveChr. After the step it is gone while its entry may
    // remain, so the sort has to pass over entries whose object no longer exists.
    engine.Destroy(b);
    sceneRig.Step(0.05);
    controller->SortingChr();  // a character gone is passed over
}

TEST_F(SceneControllerTest, StartWiresTheCameraRigToTheHeroAndTheTownsShape) {
    Build();
    // Starting must leave exactly one confiner on the rig, bound to the town's collider, and not
    // put a second one beside the one found there.
    sceneRig.rig->AddComponent<platform::CameraConfiner>();  // one of before, with no shape
    Start({1, 1, 0});
    auto* vcam = sceneRig.rig->GetComponent<platform::VirtualCamera>();
    EXPECT_EQ(vcam->follow.Get(), &walker->anim->GetTransform());
    const auto confiners = sceneRig.rig->GetComponents<platform::CameraConfiner>();
    ASSERT_EQ(confiners.size(), 1u);
    EXPECT_EQ(confiners[0]->boundingShape.Get(), town->GetComponent<platform::BoxCollider2D>());
    // The 10 x 10 view over the 10 x 10 town sits on it, wherever the hero
    // is, from the first frame on.
    EXPECT_THAT(platform::Camera::Main()->GetTransform().Position(), IsPoint(6.0f, 7.0f, -10.0f));

    controller->SetCameraSize(3);
    controller->SetCameraFollow(&town->GetTransform());
    // The new size is checked on the main camera after a frame has run, since the frame is what
    // carries the rig's settings over to it.
    sceneRig.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(platform::Camera::Main()->orthographicSize, 3);
    EXPECT_EQ(vcam->follow.Get(), &town->GetTransform());
    EXPECT_THAT(heard, ElementsAre("ready"));
}

TEST_F(SceneControllerTest, AMissingOnReadyIsAnErrorOnceTheRigIsSet) {
    Build();
    controller->onReady = nullptr;
    platform::ScopedCapture log;
    Start({1, 1, 0});
    // Exactly one entry names the missing callback. The camera checks that follow show that the
    // rig is wired before onReady is called, so the error leaves nothing half done.
    EXPECT_THAT(log->Texts(), ElementsAre(HasSubstr("onReady")));
    EXPECT_EQ(sceneRig.rig->GetComponent<platform::VirtualCamera>()->follow.Get(), &walker->anim->GetTransform());
    EXPECT_EQ(sceneRig.rig->GetComponents<platform::CameraConfiner>().size(), 1u);
}

TEST_F(SceneControllerTest, TapsOnTheWorldGiveCellsAndTapsOnTheUIGiveNothing) {
    Build();
    controller->onClickScene = [this](int x, int y) {
        heard.push_back("click " + std::to_string(x) + " " + std::to_string(y));
    };
    controller->SortingTime = 0.5f;
    SceneObject& chr = engine.CreateObject("Chr", town);
    // z = 7 is a marker that no sort would give at y = 4, so a change to 0.004 shows that a sort
    // took place.
    chr.GetTransform().SetLocalPosition({1, 4, 7});
    controller->AddChr(&chr.GetTransform());
    // A button over the screen's lower-left 40 x 40 pixels.
    SceneObject& canvas = platform::CreateUIObject(engine, "Canvas");
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::GraphicRaycaster>();
    SceneObject& button = platform::CreateUIObject(engine, "Button", &canvas);
    auto& rect = static_cast<platform::UIRect&>(button.GetTransform());
    // With the anchors and the pivot all at (0, 0), the rectangle grows from the screen's
    // lower-left corner and covers pixels 0 to 40 both ways.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.sizeDelta = {40, 40};
    button.AddComponent<platform::Image>();
    Start({1, 1, 0});

    // Press and release are queued together and handled in the one frame that follows. That
    // frame's dt also counts towards the sorting time, unless the tap lands on the UI.
    auto tap = [&](platform::Vec2 at, double dt) {
        auto& input = platform::Input::Of(engine);
        input.Push(platform::PointerInput{platform::PointerInput::Phase::Press, 0, 0, at});
        input.Push(platform::PointerInput{platform::PointerInput::Phase::Release, 0, 0, at});
        sceneRig.Step(dt);
    };
    // The view shows world (1, 2) to (11, 12): pixel (50, 70) is the town's (2.5, 3.5).
    tap({50, 70}, 0.25);
    // Pixel 199 is 9.95 cells from the edge and truncates to 9, the last cell. The two frames of
    // 0.25 also add up to the half second for sorting.
    tap({199, 199}, 0.25);
    EXPECT_THAT(heard, ElementsAre("ready", "click 2 3", "click 9 9"));
    EXPECT_FLOAT_EQ(chr.GetTransform().LocalPosition().z, 0.004f) << "sorted after half a second";
    heard.clear();

    chr.GetTransform().SetLocalPosition({1, 4, 7});
    // Pixel (10, 10) lies on the button, so there is no click, and this frame's 0.25 is left out
    // of the sorting time. The next step brings the count to 0.25 only, and the one after it to
    // 0.5.
    tap({10, 10}, 0.25);
    sceneRig.Step(0.25);
    EXPECT_THAT(heard, testing::IsEmpty());
    EXPECT_FLOAT_EQ(chr.GetTransform().LocalPosition().z, 7) << "the frame of a tap on the UI does not count";
    sceneRig.Step(0.25);
    EXPECT_FLOAT_EQ(chr.GetTransform().LocalPosition().z, 0.004f);

    // A second finger pressing while the first is down is not the primary pointer.
    auto& input = platform::Input::Of(engine);
    // The finger stays down, as no release follows. The click is still heard, so it comes with the
    // press and not with the release.
    input.Push(platform::PointerInput{platform::PointerInput::Phase::Press, 1, 0, {50, 70}});
    sceneRig.Step(0.01);
    input.Push(platform::PointerInput{platform::PointerInput::Phase::Press, 2, 0, {70, 70}});
    sceneRig.Step(0.01);
    // The second finger at (70, 70) would have given cell (3, 3). Only the first finger's click is
    // in the list.
    EXPECT_THAT(heard, ElementsAre("click 2 3"));
}

// Scripts reach the controller, and a template makes one with its blocking layer.
class SceneControllerScriptTest : public test::ScriptFixture {
protected:
    SceneRig sceneRig{engine};
};

TEST_F(SceneControllerScriptTest, ATemplateMakesTheTownAndScriptsWalkIt) {
    const auto town = platform::ObjectTemplate::Parse(R"({
        "name": "Town",
        "components": [{"type": "SceneController", "size": [6, 4], "SortingTime": 0.25,
                        "block": {"object": "Block"}},
                       {"type": "BoxCollider2D", "size": [6, 4], "offset": [3, 2]}],
        "children": [{"name": "Block", "components": [{"type": "TileMap", "width": 6, "height": 4,
                                                        "cells": "0,0,0,0,0,0, 0,0,0,0,0,0, 0,0,0,0,0,0, 0,0,0,0,0,0"}]},
                     {"name": "Hero", "components": [{"type": "CharacterData", "hCount": 1, "vCount": 4},
                                                     {"type": "MainCharacterAnimation",
                                                      "character": {"object": ""}}]}]})",
                                                      "town.prefab");
    SceneObject& root = town.Instantiate(engine);
    auto* controller = root.GetComponent<SceneController>();
    EXPECT_FLOAT_EQ(controller->SortingTime, 0.25f);
    ASSERT_NE(controller->block.Get(), nullptr);
    // The layer is hidden as soon as the template is instantiated, before any frame, so the
    // controller woke with its block reference already resolved.
    EXPECT_FALSE(controller->block->Owner().ActiveSelf());
    state.SetGlobal("scene", controller);
    state.SetGlobal("hero", root.Find("Hero")->GetComponent<MainCharacterAnimation>());
    // The hero, the speed and onReady are set before the first frame, because that frame does the
    // starting work and calls onReady. The three blocked cells form a wall at x = 1 that leaves
    // only y = 3 open.
    Run(R"(
        scene.mainCharacter = hero
        scene.speed = 4
        ready = false
        scene.onReady = function() ready = true end
        scene:BlockCell(1, 0)
        scene:BlockCell(1, 1)
        scene:BlockCell(1, 2))");
    EXPECT_EQ(Eval<std::string>("tostring(scene.size.x) .. 'x' .. tostring(scene.size.y)"), "6x4");
    sceneRig.Step(1.0 / 60);
    EXPECT_TRUE(Eval<bool>("ready"));
    EXPECT_TRUE(Eval<bool>("scene:CheckBlock(1, 2)"));
    // From (0, 0), three steps up, two right and three down make 8 moves and 9 cells. FindPath
    // reduces them to the two ends and the two corners.
    EXPECT_EQ(Eval<int>("#scene:FindPathRaw(2, 0)"), 9);
    EXPECT_EQ(Eval<std::string>(R"((function()
        local out = {}
        for _, p in ipairs(scene:FindPath(2, 0)) do out[#out + 1] = p.x .. "," .. p.y end
        return table.concat(out, " ")
    end)())"),
              "0,0 0,3 2,3 2,0");
    // The list counts from 1 in the script, so index 9 is the last cell, the end at (2, 0).
    EXPECT_EQ(Eval<int>("scene:FindPathRaw(2, 0)[9].x"), 2);
    // The points are plain tables, and z may be left out.
    EXPECT_EQ(Eval<int>("#scene:FindPathOther({x = 0, y = 0}, {x = 0, y = 2})"), 3);
    // A C++ exception from the controller reaches the script as an error with its message intact,
    // here for a column one past the grid's last.
    EXPECT_THAT(state.ErrorOf("scene:FindPath(6, 0)"),
                HasSubstr("The x-coordinate 6 is outside of the expected range [0...6])"));
    EXPECT_THAT(state.ErrorOf("scene:SetCellCost(0, 0, 0)"),
                HasSubstr("Argument with value 0 is invalid. The cost of traversing a cell cannot be less than one"));

    platform::ScopedCapture log;
    Run(R"(
        scene:PrintPath(scene:FindPathRaw(0, 1))
        scene:PrintPath2({{x = 0.5, y = 1}, {x = 2, y = 3}}))");
    EXPECT_THAT(log->Texts(), ElementsAre(HasSubstr("PATH:Position: (0, 0),Position: (0, 1),"),
                                          HasSubstr("PATH2:(0.5, 1), (2, 3), ")));

    Run(R"(
        stops = 0
        hero.onStopStep = function() stops = stops + 1 end
        scene:MovePath(scene:FindPath(2, 0)))");
    // The path is 3 + 2 + 3 = 8 units, two seconds at speed 4 or about 40 frames. The bound of 200
    // ends the loop if the stop is never heard, and the position check then fails.
    for (int i = 0; i < 200 && Eval<bool>("stops == 0"); ++i) sceneRig.Step(0.05);
    EXPECT_EQ(Eval<std::string>("hero.Position.x .. ',' .. hero.Position.y"), "2,0");
}

}  // namespace
}  // namespace host
