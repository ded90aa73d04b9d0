/*
 * Checks how a CharacterFollower trails a leader on a running engine: where its target point lies,
 * when it stands still, how far one frame carries it and what happens without a leader. While
 * there is a leader, a frame aims a new step at the point behind the leader's back, and that step
 * moves the follower and turns its CharacterAnimation. Follow builds the pair and runs one frame
 * of no length, so its callers begin with started components and an unmoved follower. Tests that
 * loop over cases destroy both characters at the end of a pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "support/ScriptFixture.h"
#include "world/CharacterAnimation.h"
#include "world/CharacterData.h"
#include "world/CharacterFollower.h"

namespace host {
namespace {

using platform::Vec3;
using Status = CharacterAnimation::Status;

class CharacterFollowerTest : public test::ScriptFixture {
protected:
    // A character with frame data at `at`, facing down.
    CharacterAnimation& Character(const std::string& name, Vec3 at) {
        platform::SceneObject& object = engine.CreateObject(name);
        object.GetTransform().SetLocalPosition(at);
        auto& data = *object.AddComponent<CharacterData>();
        auto& character = *object.AddComponent<CharacterAnimation>();
        character.InitData(&data);
        return character;
    }
    // A leader at `at` facing `facing`, and a follower of it at `from`, started.
    CharacterFollower& Follow(Vec3 at, Status facing, Vec3 from) {
        leader = &Character("Leader", at);
        leader->status = facing;
        follower = &Character("Follower", from);
        auto& follow = *follower->Owner().AddComponent<CharacterFollower>();
        follow.leader = leader;
        // A frame of no length starts the components without moving the follower, because speed
        // times zero seconds covers no ground.
        engine.RunFrame(0);
        return follow;
    }
    Vec3 At() const { return follower->GetTransform().LocalPosition(); }

    // Both point at components the engine owns. Follow or the test sets them, At() needs follower
    // to be set, and they dangle once their owner is destroyed.
    CharacterAnimation* leader = nullptr;
    CharacterAnimation* follower = nullptr;
};

TEST_F(CharacterFollowerTest, TheFollowPointIsOneDistanceBehindTheLeadersBack) {
    // The leader stands at (3, 4) and the distance is 2: facing Down puts the point at y = 4 + 2 =
    // 6, facing Right at x = 3 - 2 = 1. None has no back, so the point is the leader's own place.
    const struct {
        Status facing;
        Vec3 point;
    } cases[] = {
        {Status::Down, {3, 6, 1}}, {Status::Left, {5, 4, 1}}, {Status::Right, {1, 4, 1}},
        {Status::Up, {3, 2, 1}},   {Status::None, {3, 4, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.facing));
        CharacterFollower& follow = Follow({3, 4, 1}, c.facing, {});
        follow.distance = 2;
        // GetTarget works from the current distance, so the value set after the first frame counts
        // without running another.
        EXPECT_EQ(follow.GetTarget(), c.point);
        engine.Destroy(leader->Owner());
        engine.Destroy(follower->Owner());
    }
}

TEST_F(CharacterFollowerTest, StandsWithinATenthOfThePoint) {
    // What counts is the straight distance, not each axis: (0.08, -0.06) off the point is 0.1 long
    // and still stands, while 0.11 along x alone moves.
    const struct {
        Vec3 from;
        bool moves;
    } cases[] = {
        {{4.05f, 4, 0}, false},
        {{4, 4.1f, 0}, false},
        {{4.08f, 3.94f, 0}, false},
        {{4.11f, 4, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.from));
        Follow({3, 4, 0}, Status::Left, c.from);  // the point is (4, 4)
        engine.RunFrame(1.0 / 60);
        EXPECT_EQ(At() != c.from, c.moves);
        EXPECT_EQ(follower->status, c.moves ? Status::Left : Status::Down) << "turned only when it steps";
        engine.Destroy(leader->Owner());
        engine.Destroy(follower->Owner());
    }
}

TEST_F(CharacterFollowerTest, WalksAtItsSpeedTowardsThePointAndHaltsThere) {
    Follow({0, 0, 0}, Status::Down, {3, 1, 0});  // 3 to the right of the point (0, 1)
    // Half a second at 5 units a second covers 2.5 of the 3 units, which leaves x at 0.5.
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(At().x, 0.5f, 1e-4) << "5 units a second";
    EXPECT_FLOAT_EQ(At().y, 1);
    EXPECT_EQ(follower->status, Status::Left);
    // Each frame covers 1/12 of a unit, so five more bring x from 0.5 to about 0.083. That is
    // within a tenth of the point, so the follower halts there and never reaches 0.
    Frames(30, 1.0 / 60);
    EXPECT_LE(At().x, 0.1f);
    EXPECT_GT(At().x, 0);
    const Vec3 halted = At();
    Frames(10, 1.0 / 60);
    EXPECT_EQ(At(), halted);
}

// A step lasts distance / speed seconds whatever is left of the way: a
// frame shorter than that moves speed x dt, even past the point; a longer
// one lands on the point.
TEST_F(CharacterFollowerTest, EachFrameAimsAStepOfFixedLength) {
    const struct {
        float distance;
        double dt;
        float x;  // from 0, with the point at 0.3
    } cases[] = {
        {1, 0.1, 0.5f},    // 0.2 s steps: 0.2 past the point
        {1, 0.25, 0.3f},   // on the point
        {2, 0.25, 1.25f},  // 0.4 s steps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        CharacterFollower& follow = Follow({0, 0, 0}, Status::Left, {});
        follow.distance = c.distance;
        // The leader faces left, so its point is at x + distance. Subtracting the distance here
        // keeps the point at 0.3 in every case, and only the length of the step differs.
        leader->GetTransform().SetLocalPosition({0.3f - c.distance, 0, 0});
        engine.RunFrame(c.dt);
        EXPECT_NEAR(At().x, c.x, 1e-5);
        engine.Destroy(leader->Owner());
        engine.Destroy(follower->Owner());
    }
}

TEST_F(CharacterFollowerTest, FollowsTheLeaderAsItWalks) {
    Follow({0, 0, 0}, Status::Down, {0, 1, 0});
    leader->MoveTo({4, 0, 0}, 2);
    // 125 frames are about 2.08 seconds, just more than the leader's two seconds of walking. The
    // next 60 give the follower time to reach (3, 0), one unit to the left of a leader who faces
    // right.
    Frames(125, 1.0 / 60);
    EXPECT_FALSE(leader->IsMoving());
    Frames(60, 1.0 / 60);
    EXPECT_NEAR(At().x, 3, 0.1) << "behind the leader, who faces right";
    EXPECT_NEAR(At().y, 0, 0.1);
    EXPECT_EQ(At().z, 0) << "the steps keep to the plane";
}

TEST_F(CharacterFollowerTest, WithoutALeaderItStandsOnceItsStepIsDone) {
    CharacterFollower& follow = Follow({0, 0, 0}, Status::Down, {0, 3, 0});
    engine.RunFrame(0.1);
    EXPECT_NEAR(At().y, 2.5f, 1e-5);
    engine.Destroy(leader->Owner());
    // The leader still exists while this frame updates, so the follower aims once more, at (0, 1)
    // from y = 2.5. The 0.2 seconds of its last step count from here.
    engine.RunFrame(0);  // the leader is gone at the end of it
    EXPECT_FALSE(follow.leader);
    engine.RunFrame(0.05);
    EXPECT_NEAR(At().y, 2.25f, 1e-5) << "the step in progress goes on";
    engine.RunFrame(0.1);
    EXPECT_NEAR(At().y, 1.75f, 1e-5) << "for distance / speed seconds from its last aim";
    // 0.05 + 0.1 + 0.1 seconds exceed the step's 0.2, so the follower is put on the point itself,
    // from 1.75 straight to 1, and not 0.5 further on.
    engine.RunFrame(0.1);
    EXPECT_EQ(At(), (Vec3{0, 1, 0})) << "and ends on the point it aimed at";
    Frames(5, 0.1);
    EXPECT_EQ(At(), (Vec3{0, 1, 0}));

    // A follower that never had a leader has no step to finish, so it stays where it is and does
    // not fail.
    platform::SceneObject& lone = engine.CreateObject("Lone");
    lone.AddComponent<CharacterFollower>();
    Frames(5, 0.1);
    EXPECT_EQ(lone.GetTransform().LocalPosition(), Vec3{});
}

TEST_F(CharacterFollowerTest, AFollowerWithoutACharacterToTurnReportsIt) {
    leader = &Character("Leader", {});
    platform::SceneObject& pet = engine.CreateObject("Pet");
    pet.GetTransform().SetLocalPosition({0, 5, 0});
    pet.AddComponent<CharacterFollower>()->leader = leader;
    const platform::ScopedCapture log;
    // The error does not escape RunFrame but lands in the log, named by method, component and
    // object. The pet is not moved, even though its leader is set and the point is far off.
    engine.RunFrame(0.1);
    EXPECT_TRUE(log->Contains(
        "Update of CharacterFollower on Pet: CharacterFollower on Pet has no CharacterAnimation to turn"));
    EXPECT_EQ(pet.GetTransform().LocalPosition(), (Vec3{0, 5, 0}));
}

TEST_F(CharacterFollowerTest, TemplatesPlaceAFollowerBehindALeader) {
    // The leader's path is relative to the object holding the reference, so "../Hero" climbs from
    // Pet to Party and down again. The empty path is the object itself, where the CharacterData
    // is.
    platform::SceneObject& party = platform::ObjectTemplate::Parse(R"({"name": "Party", "children": [
        {"name": "Hero", "components": [{"type": "CharacterData"},
            {"type": "CharacterAnimation", "character": {"object": ""}}]},
        {"name": "Pet", "components": [{"type": "Transform", "localPosition": [5, 2, 0]}, {"type": "CharacterData"},
            {"type": "CharacterAnimation", "character": {"object": ""}},
            {"type": "CharacterFollower", "leader": {"object": "../Hero"}, "distance": 2, "speed": 10}]}]})",
                                                                   "party.prefab")
                                       .Instantiate(engine);
    auto& pet = *party.GetTransform().Find("Pet")->Owner().GetComponent<CharacterFollower>();
    EXPECT_EQ(pet.leader.Get(), party.GetTransform().Find("Hero")->Owner().GetComponent<CharacterAnimation>());
    EXPECT_FLOAT_EQ(pet.distance, 2);
    // The pet starts at (5, 2) and the point is (0, 2), so 0.1 seconds at 10 units a second bring
    // x to 4.
    engine.RunFrame(0.1);
    EXPECT_NEAR(pet.GetTransform().LocalPosition().x, 4, 1e-5) << "10 units a second towards (0, 2)";
}

TEST_F(CharacterFollowerTest, ScriptsChooseTheLeader) {
    leader = &Character("Leader", {});
    follower = &Character("Follower", {0, 4, 0});
    SetGlobal("pet", follower->Owner().AddComponent<CharacterFollower>());
    SetGlobal("hero", leader);
    // No leader is set yet, so the follower gets through its first frame without moving.
    engine.RunFrame(0.1);
    EXPECT_EQ(At(), (Vec3{0, 4, 0}));
    Run("pet.leader = hero; pet.distance = 2; pet.speed = 10");
    EXPECT_TRUE(Eval<bool>("pet.leader == hero"));
    engine.RunFrame(0.1);
    EXPECT_NEAR(At().y, 3, 1e-5) << "10 units a second towards (0, 2)";
    // The property takes only a CharacterAnimation. Assigning the follower itself is a script
    // error that names the type wanted.
    EXPECT_NE(ErrorOf("pet.leader = pet").find("CharacterAnimation"), std::string::npos);
}

}  // namespace
}  // namespace host
