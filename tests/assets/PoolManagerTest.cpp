#include "assets/PoolManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/HostFixture.h"
#include "support/MathPrinters.h"
#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "platform/templates/ObjectTemplate.h"

namespace host {
namespace {

using platform::LogLevel;
using platform::ObjectTemplate;
using platform::Ref;
using platform::SceneObject;
using platform::Vec3;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

using LogLines = std::vector<std::pair<LogLevel, std::string>>;

const char* const kSpark = R"({"name": "Spark", "components": [
  {"type": "Transform", "localPosition": [1, 2, 0], "localScale": [0.5, 0.5, 1], "localRotation": 30}
]})";
const char* const kSmoke = R"({"name": "Smoke"})";

std::shared_ptr<const ObjectTemplate> Template(const char* json) {
    return std::make_shared<const ObjectTemplate>(ObjectTemplate::Parse(json, "pool-test.json"));
}

// A host with its PoolManager, and the log cleared after the start.
class PoolManagerTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartHost();
        pools = Facade().AddManager<PoolManager>();
        log->Clear();
    }

    // The objects under the pool root, in the order they were parked.
    std::vector<SceneObject*> UnderRoot() {
        std::vector<SceneObject*> objects;
        for (auto& child : pools->PoolRootObject().Owner().Children()) objects.push_back(child.get());
        return objects;
    }

    // Takes objects from the pool until it has none left.
    std::vector<SceneObject*> Drain(const std::string& poolName) {
        std::vector<SceneObject*> objects;
        while (SceneObject* go = pools->Get(poolName)) objects.push_back(go);
        return objects;
    }

    // The log lines since the last look.
    LogLines TakeLog() {
        LogLines lines;
        for (auto& line : log->Lines()) lines.emplace_back(line.level, line.text);
        log->Clear();
        return lines;
    }

    static LogLines EmptyPoolWarnings(const std::string& poolName) {
        return {{LogLevel::Warning, "No object available & cannot grow pool: " + poolName},
                {LogLevel::Warning, "No object available in pool. Consider setting fixedSize to false.: " + poolName}};
    }

    PoolManager* pools = nullptr;
};

TEST_F(PoolManagerTest, ThePoolRootIsMadeOnceUnderTheHostObjectAtItsOrigin) {
    Host().GetTransform().SetLocalPosition({100, 50, 0});
    Host().GetTransform().SetLocalScale({2, 2, 1});

    platform::Transform& root = pools->PoolRootObject();
    EXPECT_EQ(root.Owner().Name(), "ObjectPool");
    EXPECT_EQ(root.Owner().Parent(), &Host());
    EXPECT_EQ(root.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(root.LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(&pools->PoolRootObject(), &root);
    int roots = 0;
    for (auto& child : Host().Children()) roots += child->Name() == "ObjectPool";
    EXPECT_EQ(roots, 1);
}

TEST_F(PoolManagerTest, ParkedObjectsAreInactiveChildrenOfTheRootWithTheirLocalValues) {
    // A moved and scaled host tells local values from world placement.
    Host().GetTransform().SetLocalPosition({100, 50, 0});
    Host().GetTransform().SetLocalScale({2, 2, 1});
    pools->CreatePool("sparks", 3, 10, Template(kSpark));

    const auto parked = UnderRoot();
    ASSERT_EQ(parked.size(), 3u);
    for (SceneObject* go : parked) {
        EXPECT_EQ(go->Name(), "Spark");
        EXPECT_FALSE(go->ActiveSelf());
        EXPECT_EQ(go->GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
        EXPECT_EQ(go->GetTransform().LocalScale(), (Vec3{0.5f, 0.5f, 1}));
        EXPECT_EQ(go->GetTransform().LocalRotation(), 30);
    }
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(PoolManagerTest, APoolHandsOutItsObjectsLastParkedFirstThenNone) {
    pools->CreatePool("sparks", 3, 10, Template(kSpark));
    const auto parked = UnderRoot();
    ASSERT_EQ(parked.size(), 3u);

    for (SceneObject* expected : {parked[2], parked[1], parked[0]}) {
        SceneObject* go = pools->Get("sparks");
        ASSERT_EQ(go, expected);
        EXPECT_TRUE(go->ActiveInHierarchy());
        EXPECT_EQ(go->Parent(), &pools->PoolRootObject().Owner()) << "handed out where it was parked";
    }
    EXPECT_THAT(TakeLog(), IsEmpty());

    EXPECT_EQ(pools->Get("sparks"), nullptr);
    EXPECT_EQ(TakeLog(), EmptyPoolWarnings("sparks"));
    EXPECT_EQ(pools->Get("sparks"), nullptr) << "the pool stays empty";
}

TEST_F(PoolManagerTest, AReleasedObjectComesBackParkedAndIsHandedOutAgainActive) {
    pools->CreatePool("sparks", 2, 2, Template(kSpark));
    SceneObject* go = pools->Get("sparks");
    go->SetParent(nullptr);

    pools->Release("sparks", *go);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->Parent(), &pools->PoolRootObject().Owner());

    EXPECT_EQ(pools->Get("sparks"), go);
    EXPECT_TRUE(go->ActiveInHierarchy());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(PoolManagerTest, TheInitialCountAloneSetsWhatAPoolHolds) {
    struct Case {
        int initSize;
        int maxSize;
        size_t holds;
    };
    for (const Case& c : {Case{3, 1, 3}, Case{2, 0, 2}, Case{0, 5, 0}, Case{-2, 5, 0}}) {
        const std::string name = "pool" + std::to_string(c.initSize) + "/" + std::to_string(c.maxSize);
        pools->CreatePool(name, c.initSize, c.maxSize, Template(kSpark));
        EXPECT_EQ(Drain(name).size(), c.holds) << name;
    }
}

TEST_F(PoolManagerTest, AnObjectFromElsewhereIsParkedLikeAnyOther) {
    pools->CreatePool("sparks", 3, 3, Template(kSpark));
    const auto parked = UnderRoot();
    SceneObject& stranger = engine->CreateObject("Stranger");
    stranger.GetTransform().SetLocalPosition({5, 6, 0});

    pools->Release("sparks", stranger);
    EXPECT_FALSE(stranger.ActiveSelf());
    EXPECT_EQ(stranger.Parent(), &pools->PoolRootObject().Owner());
    EXPECT_EQ(stranger.GetTransform().LocalPosition(), (Vec3{5, 6, 0}));

    EXPECT_THAT(Drain("sparks"), ElementsAre(&stranger, parked[2], parked[1], parked[0]));
}

TEST_F(PoolManagerTest, CreatingAPoolAgainLeavesOnlyTheNewOneReachable) {
    const auto first = pools->CreatePool("fx", 1, 1, Template(kSpark));
    const auto second = pools->CreatePool("fx", 2, 2, Template(kSmoke));
    EXPECT_NE(first, second);
    EXPECT_EQ(pools->GetPool("fx"), second);

    const auto handedOut = Drain("fx");
    ASSERT_EQ(handedOut.size(), 2u);
    for (SceneObject* go : handedOut) EXPECT_EQ(go->Name(), "Smoke");
    // The first pool's object stays parked under the root.
    const auto left = UnderRoot();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0]->Name(), "Spark");
    EXPECT_FALSE(left[0]->ActiveSelf());
}

TEST_F(PoolManagerTest, UnknownPoolNamesGiveNoneAndLeaveTheObjectAlone) {
    SceneObject& stranger = engine->CreateObject("Stranger");
    EXPECT_EQ(pools->GetPool("nope"), nullptr);

    EXPECT_EQ(pools->Get("nope"), nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(LogLevel::Error, "Invalid pool name specified: nope")));

    pools->Release("nope", stranger);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(LogLevel::Warning, "No pool available with name: nope")));
    EXPECT_TRUE(stranger.ActiveSelf());
    EXPECT_EQ(stranger.Parent(), nullptr);
}

TEST_F(PoolManagerTest, ReturningUnderAnotherNameLogsThePoolsOwnNameAndLeavesTheObject) {
    const auto pool = pools->CreatePool("sparks", 1, 1, Template(kSpark));
    SceneObject* go = pools->Get("sparks");
    go->SetParent(nullptr);

    for (const char* other : {"smoke", "Sparks", "sparks ", ""}) {
        pool->ReturnObjectToPool(other, *go);
        EXPECT_THAT(TakeLog(), ElementsAre(Pair(LogLevel::Error, "Trying to add object to incorrect pool sparks ")))
            << '"' << other << '"';
        EXPECT_TRUE(go->ActiveSelf());
        EXPECT_EQ(go->Parent(), nullptr);
    }
    EXPECT_EQ(pools->Get("sparks"), nullptr);
}

TEST_F(PoolManagerTest, ParkedObjectsDestroyedBySomeoneElseAreSkipped) {
    pools->CreatePool("sparks", 3, 3, Template(kSpark));
    const auto parked = UnderRoot();
    engine->Destroy(*parked[2]);
    engine->Destroy(*parked[0]);
    RunFrames(1);
    log->Clear();

    EXPECT_EQ(pools->Get("sparks"), parked[1]);
    EXPECT_EQ(pools->Get("sparks"), nullptr);
    EXPECT_EQ(TakeLog(), EmptyPoolWarnings("sparks"));
}

TEST_F(PoolManagerTest, APoolWithoutATemplateStartsEmpty) {
    pools->CreatePool("bare", 2, 2, nullptr);
    EXPECT_THAT(UnderRoot(), IsEmpty());
    EXPECT_EQ(pools->Get("bare"), nullptr);
    EXPECT_EQ(TakeLog(), EmptyPoolWarnings("bare"));
}

TEST_F(PoolManagerTest, ThePoolsSurviveASceneReloadWithTheHostObject) {
    pools->CreatePool("sparks", 2, 2, Template(kSpark));
    const auto parked = UnderRoot();
    SceneObject* handedOut = pools->Get("sparks");
    const Ref<SceneObject> root = &pools->PoolRootObject().Owner();
    engine->DontDestroyOnLoad(Host());

    // An empty scene: the first one would bring its entry object, which belongs
    // to the boot.
    engine->LoadScene({"Other", 1}, platform::LoadSceneMode::Single, [] {});
    RunFrames(1);

    ASSERT_TRUE(root);
    EXPECT_EQ(root->Parent(), &Host());
    EXPECT_EQ(&pools->PoolRootObject().Owner(), root.Get());
    EXPECT_THAT(UnderRoot(), ElementsAre(parked[0], parked[1]));
    EXPECT_TRUE(handedOut->ActiveSelf());
    EXPECT_FALSE(parked[0]->ActiveSelf());
    EXPECT_EQ(pools->Get("sparks"), parked[0]);
}

// ---- plain-object pools ----------------------------------------------------

struct Bullet {
    int id;
};

// A plain pool whose callbacks note what passes through.
class PlainPoolTest : public PoolManagerTest {
protected:
    std::shared_ptr<ObjectPool<Bullet*>> Bullets() {
        return pools->CreatePool<Bullet*>([this](Bullet* const& b) { calls.push_back("get " + Id(b)); },
                                          [this](Bullet* const& b) { calls.push_back("release " + Id(b)); });
    }
    static std::string Id(const Bullet* b) { return std::to_string(b->id); }

    Bullet a{1}, b{2};
    std::vector<std::string> calls;
};

TEST_F(PlainPoolTest, WithoutAPoolGetGivesNoneAndReleaseDoesNothing) {
    EXPECT_EQ(pools->GetPool<Bullet*>(), nullptr);
    EXPECT_EQ(pools->Get<Bullet*>(), nullptr);
    pools->Release(&a);
    EXPECT_EQ(pools->Get<Bullet*>(), nullptr);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(PlainPoolTest, PoolsAreKeptByTheirHandleType) {
    const auto pool = Bullets();
    EXPECT_EQ(pools->GetPool<Bullet*>(), pool);
    EXPECT_EQ(pools->GetPool<std::shared_ptr<Bullet>>(), nullptr);
    EXPECT_EQ(pools->GetPool<const Bullet*>(), nullptr);
}

TEST_F(PlainPoolTest, HandsOutTheLastReleasedFirstWithTheCallbacks) {
    const auto pool = Bullets();
    pools->Release(&a);
    pools->Release(&b);
    EXPECT_EQ(pool->countInactive(), 2);
    EXPECT_EQ(pool->countAll(), 0);
    EXPECT_EQ(pool->countActive(), -2);

    EXPECT_EQ(pools->Get<Bullet*>(), &b);
    EXPECT_EQ(pools->Get<Bullet*>(), &a);
    EXPECT_EQ(pools->Get<Bullet*>(), nullptr) << "an empty pool gives none and makes nothing";
    EXPECT_THAT(calls, ElementsAre("release 1", "release 2", "get 2", "get 1"));
    EXPECT_EQ(pool->countInactive(), 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(PlainPoolTest, ReleasingTheSameElementTwiceInARowLogsAndPushesItAgain) {
    const auto pool = Bullets();
    pools->Release(&a);
    pools->Release(&a);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(
                               LogLevel::Error,
                               "Internal error. Trying to destroy object that is already released to pool.")));
    EXPECT_EQ(pool->countInactive(), 2);

    pools->Release(&b);
    pools->Release(&a);
    EXPECT_THAT(TakeLog(), IsEmpty()) << "only a release of the element on top is caught";
    EXPECT_THAT(calls, ElementsAre("release 1", "release 1", "release 2", "release 1"));
}

TEST_F(PlainPoolTest, CreatingAPoolAgainReplacesItAndCallbacksMayBeEmpty) {
    const auto first = Bullets();
    const auto second = pools->CreatePool<Bullet*>({}, {});
    EXPECT_EQ(pools->GetPool<Bullet*>(), second);

    pools->Release(&a);
    EXPECT_EQ(first->countInactive(), 0);
    EXPECT_EQ(pools->Get<Bullet*>(), &a);
    EXPECT_THAT(calls, IsEmpty());

    pools->CreatePool<std::shared_ptr<Bullet>>({}, {});
    const auto shared = std::make_shared<Bullet>(Bullet{3});
    pools->Release(shared);
    EXPECT_EQ(pools->Get<std::shared_ptr<Bullet>>(), shared);
    EXPECT_EQ(pools->Get<std::shared_ptr<Bullet>>(), nullptr);
}

}  // namespace
}  // namespace host
