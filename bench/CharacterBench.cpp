// A frame of 500 characters walking to and fro in the tile world (straight
// moves that turn them at each end, their walk cycles, the depth sort),
// against a loop that moves 500 bare positions and steps 500 frame counters
// with the same maths: what the engine and the components cost on top.
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/SpriteRenderer.h"
#include "widgets/UISpriteRenderAnimation.h"
#include "world/CharacterAnimation.h"
#include "world/CharacterData.h"

namespace host::bench {
namespace {

using platform::Vec3;

constexpr int kCount = 500;
constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 2;             // cells a second
constexpr Vec3 kLeg{4, 3, 0};           // each walks 5 cells out and back
constexpr float kFrameStep = 1.0f / 8;  // the walk cycle's rate
constexpr int kFrames = 4;

Vec3 Start(int i) { return {static_cast<float>(i % 25), static_cast<float>(i / 25), 0}; }

// Sets each one's depth from its height, as the scene controller's sort does.
template <class Range, class Get, class Set>
void DepthSort(Range& all, Get get, Set set) {
    for (auto& one : all) {
        const Vec3 p = get(one);
        set(one, {p.x, p.y, p.y * 0.001f});
    }
}

void WalkingCharacters(benchmark::State& state) {
    platform::Engine engine;
    platform::SceneObject& town = engine.CreateObject("Town");
    platform::SpriteList sheet;
    for (int k = 0; k < 16; ++k) sheet.push_back(std::make_shared<platform::Sprite>());
    std::vector<platform::Transform*> chrs;
    for (int i = 0; i < kCount; ++i) {
        platform::SceneObject& object = engine.CreateObject("Walker" + std::to_string(i), &town);
        object.AddComponent<platform::SpriteRenderer>();
        auto* anim = object.AddComponent<UISpriteRenderAnimation>();
        auto* data = object.AddComponent<CharacterData>();
        data->sprites = sheet;
        auto* c = object.AddComponent<CharacterAnimation>();
        c->anim = anim;
        c->InitData(data);
        c->SetPosition(Start(i));
        c->onFinish = [c, i, out = true]() mutable {
            out = !out;
            c->MoveTo(out ? Start(i) + kLeg : Start(i), kSpeed);
        };
        c->MoveTo(Start(i) + kLeg, kSpeed);
        chrs.push_back(&object.GetTransform());
    }
    engine.RunFrame(kFrame);  // the starts
    for (auto _ : state) {
        engine.RunFrame(kFrame);
        DepthSort(
            chrs, [](platform::Transform* t) { return t->LocalPosition(); },
            [](platform::Transform* t, Vec3 p) { t->SetLocalPosition(p); });
    }
    benchmark::DoNotOptimize(chrs.front()->LocalPosition());
}

// The same walks and cycles on plain values.
struct Walker {
    Vec3 position, speed, target;
    float timeLeft = 0;
    bool out = false;
    float delta = 0;
    int frame = 0;
};

void MoveTo(Walker& w, Vec3 target) {
    const float distance = std::hypot(target.x - w.position.x, target.y - w.position.y);
    const Vec3 delta = target - Vec3{w.position.x, w.position.y, 0};
    const Vec3 dir = delta * (1 / std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z));
    w.target = target;
    w.speed = dir * kSpeed;
    w.timeLeft = distance / kSpeed;
}

void BarePositions(benchmark::State& state) {
    std::vector<Walker> walkers(kCount);
    for (int i = 0; i < kCount; ++i) {
        walkers[i].position = Start(i);
        MoveTo(walkers[i], Start(i) + kLeg);
        walkers[i].out = true;
    }
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            Walker& w = walkers[static_cast<std::size_t>(i)];
            w.timeLeft -= kFrame;
            if (w.timeLeft > 0) {
                w.position = w.position + w.speed * kFrame;
            } else {
                w.position = {w.target.x, w.target.y, w.position.z};
                w.out = !w.out;
                MoveTo(w, w.out ? Start(i) + kLeg : Start(i));
            }
            w.delta += kFrame;
            if (w.delta >= kFrameStep) {
                w.delta -= kFrameStep;
                w.frame = (w.frame + 1) % kFrames;
            }
        }
        DepthSort(
            walkers, [](const Walker& w) { return w.position; }, [](Walker& w, Vec3 p) { w.position = p; });
        benchmark::DoNotOptimize(walkers.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(WalkingCharacters)->Name("CharacterAnimation.Frame/500")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BarePositions)->Name("Bare positions.Frame/500")->UseRealTime()->Unit(benchmark::kMicrosecond);
const bool compared = Ratio::Compare("CharacterAnimation.Frame/500", "Bare positions.Frame/500");

}  // namespace
}  // namespace host::bench
