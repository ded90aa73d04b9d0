/*
 * Checks a component that places its object at another one's x and y plus an offset on every
 * frame, keeping its own z. The fixture runs one frame after setting the positions, so each test
 * starts with the follower already at (11, 22, -3).
 */
#include "widgets/UIFollower.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

class UIFollowerTest : public platform::EngineTest {
protected:
    UIFollowerTest() {
        leader.GetTransform().SetPosition({10, 20, 5});
        follower.GetTransform().SetPosition({0, 0, -3});
        follow.follow = &leader.GetTransform();
        // The 100 in z must have no effect; added to the leader's 5 it would put the follower at
        // 105.
        follow.offset = {1, 2, 100};
        engine.RunFrame(0.1);
    }

    platform::SceneObject& leader = engine.CreateObject("Leader");
    platform::SceneObject& follower = engine.CreateObject("Follower");
    UIFollower& follow = *follower.AddComponent<UIFollower>();
};

TEST_F(UIFollowerTest, KeepsItsOffsetInXAndYAndItsOwnDepth) {
    EXPECT_EQ(follower.GetTransform().Position(), (platform::Vec3{11, 22, -3}));
    leader.GetTransform().SetPosition({-4, 8, 50});
    engine.RunFrame(0.1);
    EXPECT_EQ(follower.GetTransform().Position(), (platform::Vec3{-3, 10, -3}));
}

TEST_F(UIFollowerTest, WritesNothingWhenXAndYAlreadyMatch) {
    leader.GetTransform().SetPosition({10, 20, -40});  // in depth only
    // The counter is shared by all transforms, so it is read after the leader's own move.
    const auto moves = platform::Transform::Moves();
    Frames(3, 0.1);
    EXPECT_EQ(platform::Transform::Moves(), moves);
    EXPECT_EQ(follower.GetTransform().Position(), (platform::Vec3{11, 22, -3}));
}

TEST_F(UIFollowerTest, StaysWhereItIsWithoutATarget) {
    engine.Destroy(leader);
    Frames(2, 0.1);
    // Moved after the leader is gone, so that any further write by the component would show.
    follower.GetTransform().SetPosition({3, 3, 3});
    engine.RunFrame(0.1);
    EXPECT_EQ(follower.GetTransform().Position(), (platform::Vec3{3, 3, 3}));
}

}  // namespace
}  // namespace host
