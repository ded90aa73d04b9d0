#include "boot/Main.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "assets/PoolManager.h"
#include "audio/AudioManager.h"
#include "boot/GameManager.h"
#include "support/BootedHostFixture.h"
#include "boot/PreloadMediator.h"
#include "boot/PreloadView.h"
#include "core/AppConst.h"
#include "lang/LangManager.h"
#include "native/SDKAdapter.h"
#include "layers/LayerManager.h"
#include "net/NetworkManager.h"
#include "net/ThreadManager.h"
#include "net/TimerManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/device/Device.h"
#include "script/LuaManager.h"
#include "platform/templates/TemplateLibrary.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// Notes when "Splash" and "Preload" arrive, in engine time.
class BootRecorder : public Mediator {
public:
    explicit BootRecorder(std::vector<std::pair<std::string, double>>& heard)
        : Mediator("BootRecorder", nullptr), mHeard(heard) {}

    std::vector<std::string> ListNotificationInterests() const override { return {"Splash", "Preload"}; }
    void HandleNotification(const Notification& n) override {
        mHeard.emplace_back(n.Name(), platform::Engine::Current().Time().time);
    }

private:
    std::vector<std::pair<std::string, double>>& mHeard;
};

class MainTest : public test::BootedHostFixture {
protected:
    void Record() { Facade().RegisterMediator(std::make_unique<BootRecorder>(heard)); }

    platform::SceneObject* UIRootChild(const std::string& name) const {
        return engine->FindWithTag("UIRoot")->Find(name);
    }

    std::vector<std::pair<std::string, double>> heard;
};

TEST_F(MainTest, StartRunsTheFacadeOnItsOwnObject) {
    Boot();
    EXPECT_EQ(Host().Name(), "Main");
    EXPECT_NE(Host().GetComponent<Main>(), nullptr);
    EXPECT_EQ(AppConst::AppID, kPackageId);
    EXPECT_TRUE(platform::Device::KeepAwake());
    EXPECT_EQ(platform::Device::TargetFrameRate(), 60);
    ASSERT_EQ(Roots(SDKAdapter::GO_NAME).size(), 1u) << "the native services adapter, made at the start";
    EXPECT_EQ(Roots(SDKAdapter::GO_NAME)[0]->GetComponent<SDKAdapter>(), SDKAdapter::GetInstance());
    // The boot flow's own lines follow; these are the start-up's.
    auto texts = log->Texts();
    std::erase_if(texts, [](const std::string& t) { return !t.starts_with("App ") && !t.starts_with("Facade "); });
    EXPECT_THAT(texts, ElementsAre("Facade Startup.", "App Splash...", "App Preload..."));
}

TEST_F(MainTest, WithoutTheSplashPreloadFollowsSplashInTheSameCallChain) {
    Record();
    Boot();
    // The Splash command observes first and sends "Preload" from inside its
    // own delivery, so the recorder hears "Preload" before "Splash" returns.
    EXPECT_THAT(heard, ElementsAre(Pair("Preload", kFrame), Pair("Splash", kFrame)));
}

TEST_F(MainTest, TheSplashShowsForTwoAndAHalfSecondsBeforePreload) {
    AppConst::IsShowSplash = true;
    Record();
    Boot();
    EXPECT_THAT(heard, ElementsAre(Pair("Splash", kFrame)));
    platform::Ref<platform::SceneObject> splash = UIRootChild("SplashView");
    ASSERT_TRUE(splash);
    auto* group = splash->Find("Group")->GetComponent<platform::CanvasGroup>();
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(Facade().GetManager<LangManager>(), nullptr);

    // Frames of 0.25 s: fade in over two, visible until 2 s, fade out over two.
    const std::vector<float> alphas = {0.5f, 1, 1, 1, 1, 1, 1, 1, 0.5f};
    for (size_t i = 0; i < alphas.size(); ++i) {
        RunFrames(1);
        ASSERT_TRUE(splash) << "frame " << i + 2;
        EXPECT_FLOAT_EQ(group->alpha, alphas[i]) << "frame " << i + 2;
    }
    EXPECT_EQ(heard.size(), 1u);

    RunFrames(1);
    EXPECT_THAT(heard, ElementsAre(Pair("Splash", kFrame), Pair("Preload", kFrame + 2.5)));
    EXPECT_FALSE(splash);
    EXPECT_NE(UIRootChild("PreloadView"), nullptr);
    EXPECT_NE(Facade().GetManager<GameManager>(), nullptr);
}

TEST_F(MainTest, PreloadAttachesTheManagersInOrderWithoutInitialisingThem) {
    Boot();
    EXPECT_THAT(ComponentNames(Host()),
                ElementsAre("Transform", "Main", "LayerManager", "LangManager", "AssetManager", "LuaManager",
                            "AudioManager", "TimerManager", "NetworkManager", "ThreadManager", "PoolManager",
                            "GameManager"));
    EXPECT_EQ(Facade().GetManager<LuaManager>(), Host().GetComponent<LuaManager>());
    EXPECT_TRUE(Facade().GetManager<LayerManager>()->isInit);
    const std::vector<Manager*> attached = {
        Facade().GetManager<LangManager>(),    Facade().GetManager<AssetManager>(),
        Facade().GetManager<AudioManager>(),   Facade().GetManager<TimerManager>(),
        Facade().GetManager<NetworkManager>(), Facade().GetManager<ThreadManager>(),
        Facade().GetManager<PoolManager>(),    Facade().GetManager<GameManager>()};
    for (Manager* manager : attached) {
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(&manager->Owner(), &Host()) << manager->Type().name;
        EXPECT_FALSE(manager->isInit) << manager->Type().name;
    }
}

TEST_F(MainTest, PreloadShowsThePreloadScreenUnderTheUIRoot) {
    Boot();
    platform::SceneObject* screen = UIRootChild("PreloadView");
    ASSERT_NE(screen, nullptr);
    Mediator* mediator = Facade().RetrieveMediator(PreloadMediator::NAME);
    ASSERT_NE(mediator, nullptr);
    EXPECT_EQ(mediator->ViewComponent(), screen->GetComponent<PreloadView>());
    EXPECT_NE(mediator->ViewComponent(), nullptr);
}

TEST_F(MainTest, LoadingTheFirstSceneAgainLeavesTheRunningHostAlone) {
    Boot();
    RunFrames(1);  // the managers' first frame: the audio manager adds its music player
    // GameManager will mark the host object as surviving scene loads; until
    // it does, the test marks it.
    engine->DontDestroyOnLoad(Host());
    platform::SceneObject* host = &Host();
    const auto components = ComponentNames(*host);
    SDKAdapter* adapter = SDKAdapter::GetInstance();
    log->Clear();

    ASSERT_TRUE(platform::TemplateLibrary::Of(*engine).LoadScene(0));
    EXPECT_EQ(Roots("Main").size(), 2u);
    RunFrames(1);

    EXPECT_THAT(Roots("Main"), ElementsAre(host));
    EXPECT_EQ(Facade().MainObject(), host);
    EXPECT_EQ(ComponentNames(*host), components);
    EXPECT_EQ(&Facade().GetManager<GameManager>()->Owner(), host);
    EXPECT_EQ(SDKAdapter::GetInstance(), adapter) << "the adapter survives the load";
    EXPECT_EQ(Roots(SDKAdapter::GO_NAME).size(), 1u);
    EXPECT_THAT(log->Texts(), IsEmpty()) << "no second start-up";
}

TEST_F(MainTest, WithoutAUIRootThePreloadScreenHasNoParent) {
    engine->CreateObject("Main").AddComponent<Main>();
    RunFrames(1);
    EXPECT_TRUE(log->Contains("UIRoot is null!!"));
    ASSERT_EQ(Roots("PreloadView").size(), 1u);
    EXPECT_NE(Facade().RetrieveMediator(PreloadMediator::NAME), nullptr);
    EXPECT_NE(Facade().GetManager<GameManager>(), nullptr);
}

}  // namespace
}  // namespace host
