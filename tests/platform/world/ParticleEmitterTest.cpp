#include "platform/world/ParticleEmitter.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace host::platform {
namespace {

using ParticleEmitterTest = EngineTest;

TEST_F(ParticleEmitterTest, PlaysWhenEnabledForItsDurationUnlessItLoops) {
    SceneObject& effect = engine.CreateObject("Effect");
    auto& emitter = *effect.AddComponent<ParticleEmitter>();
    emitter.duration = 0.5f;
    EXPECT_TRUE(emitter.IsPlaying());
    Frames(20, 0.02);
    EXPECT_TRUE(emitter.IsPlaying());
    Frames(6, 0.02);
    EXPECT_FALSE(emitter.IsPlaying());  // half a second of game time is over
    emitter.loop = true;
    emitter.Play();
    Frames(60, 0.02);
    EXPECT_TRUE(emitter.IsPlaying());
    emitter.Stop();
    EXPECT_FALSE(emitter.IsPlaying());
    // Activating the object again starts it, unless it waits to be played.
    effect.SetActive(false);
    effect.SetActive(true);
    EXPECT_TRUE(emitter.IsPlaying());
    emitter.playOnAwake = false;
    effect.SetActive(false);
    effect.SetActive(true);
    EXPECT_FALSE(emitter.IsPlaying());
}

}  // namespace
}  // namespace host::platform
