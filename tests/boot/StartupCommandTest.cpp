#include "boot/StartupCommand.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "assets/PoolManager.h"
#include "audio/AudioManager.h"
#include "boot/GameManager.h"
#include "support/BootedHostFixture.h"
#include "boot/PreloadMediator.h"
#include "core/AppConst.h"
#include "core/NotiConst.h"
#include "core/PreloadViewData.h"
#include "lang/LangManager.h"
#include "layers/LayerManager.h"
#include "net/NetworkManager.h"
#include "net/ThreadManager.h"
#include "net/TimerManager.h"
#include "script/LuaManager.h"
#include "support/StartupBundles.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string>* gInitialised = nullptr;

// Stands in for a manager under its class name and notes its initialisation.
template <class M>
class Recording : public M {
public:
    void Initialize() override {
        gInitialised->push_back(M::StaticType().name);
        M::Initialize();
    }
};

class StartupCommandTest : public test::BootedHostFixture {
protected:
    void SetUp() override {
        BootedHostFixture::SetUp();
        test::WriteStartupBundles(AppConst::CachePath());
        gInitialised = &initialised;
    }

    template <class M>
    void Replace() {
        Facade().RemoveManager<M>();
        RunFrames(1);
        Facade().AddManager<Recording<M>>();
    }

    std::vector<std::string> initialised;
};

TEST_F(StartupCommandTest, InitialisesTheFiveManagersInOrder) {
    Boot();
    // Attached in another order than they start; the script host takes the
    // asset manager it finds when attached, so that one comes first.
    Replace<AssetManager>();
    Replace<AudioManager>();
    Replace<NetworkManager>();
    Replace<LuaManager>();
    Replace<LangManager>();

    Facade().SendNotification(NotiConst::STARTUP);
    EXPECT_THAT(initialised,
                ElementsAre("LangManager", "AssetManager", "LuaManager", "NetworkManager", "AudioManager"));
}

TEST_F(StartupCommandTest, InitialisesNoOtherManager) {
    Boot();
    Facade().SendNotification(NotiConst::STARTUP);
    const std::vector<Manager*> initialisedOnes = {
        Facade().GetManager<LangManager>(), Facade().GetManager<AssetManager>(),
        Facade().GetManager<NetworkManager>(), Facade().GetManager<AudioManager>()};
    for (Manager* manager : initialisedOnes) EXPECT_TRUE(manager->isInit) << manager->Type().name;
    const std::vector<Manager*> others = {
        Facade().GetManager<TimerManager>(), Facade().GetManager<ThreadManager>(),
        Facade().GetManager<PoolManager>(), Facade().GetManager<GameManager>()};
    for (Manager* manager : others) EXPECT_FALSE(manager->isInit) << manager->Type().name;
}

TEST_F(StartupCommandTest, RemovesThePreloadScreenAndLaterProgressIsDropped) {
    Boot();
    RunFrames(1);
    Mediator* mediator = Facade().RetrieveMediator(PreloadMediator::NAME);
    ASSERT_NE(mediator, nullptr);
    platform::Ref<platform::SceneObject> screen = &mediator->ViewComponent()->Owner();

    Facade().SendNotification(NotiConst::STARTUP);
    EXPECT_EQ(Facade().RetrieveMediator(PreloadMediator::NAME), nullptr);
    RunFrames(1);
    EXPECT_FALSE(screen);
    EXPECT_EQ(engine->FindWithTag("UIRoot")->Find("PreloadView"), nullptr);

    log->Clear();
    auto data = std::make_shared<PreloadViewData>(PreloadViewData{"Late", 0.5f});
    EXPECT_NO_THROW(Facade().SendNotification(NotiConst::UPDATE_PROGRESS, data));
    EXPECT_NO_THROW(Facade().SendNotification(NotiConst::UPDATE_FINISH, data));
    RunFrames(1);
    EXPECT_THAT(log->Texts(), IsEmpty());
}

TEST_F(StartupCommandTest, TheStartUpLogsItsSteps) {
    Boot();
    Facade().SendNotification(NotiConst::STARTUP);
    // The boot flow's own lines come between; these are the start-up's.
    auto texts = log->Texts();
    std::erase_if(texts, [](const std::string& t) { return !t.starts_with("App ") && !t.starts_with("Facade "); });
    EXPECT_THAT(texts, ElementsAre("Facade Startup.", "App Splash...", "App Preload...", "App Startup..."));
}

}  // namespace
}  // namespace host
