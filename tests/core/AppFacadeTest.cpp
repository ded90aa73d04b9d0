#include "core/AppFacade.h"

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/HostFixture.h"
#include "core/Manager.h"
#include "platform/lua/TypeBuilder.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Journal = std::vector<std::string>;

// A manager that counts its creation and destruction hooks.
class ProbeManager : public Manager {
    HOST_OBJECT(ProbeManager, Manager)

public:
    static inline int awakes = 0;
    static inline int destroys = 0;

    void Awake() override { ++awakes; }
    void OnDestroy() override { ++destroys; }
};

HOST_DESCRIBE_UNREGISTERED(ProbeManager) {}

// A second manager, which must stay where it is.
class OtherManager : public Manager {
    HOST_OBJECT(OtherManager, Manager)
};

HOST_DESCRIBE_UNREGISTERED(OtherManager) {}

// Writes "<name>:<event>" for everything the facade does to it.
class ProbeMediator : public Mediator {
public:
    ProbeMediator(std::string name, Journal& journal, std::vector<std::string> interests = {"Ping"})
        : Mediator(std::move(name), nullptr), mJournal(journal), mInterests(std::move(interests)) {}

    std::function<void(const Notification&)> onNotify;

    std::vector<std::string> ListNotificationInterests() const override { return mInterests; }
    void HandleNotification(const Notification& n) override {
        mJournal.push_back(MediatorName() + ":" + n.Name());
        if (onNotify) onNotify(n);
    }
    void OnRegister() override { mJournal.push_back(MediatorName() + ":register"); }
    void OnRemove() override { mJournal.push_back(MediatorName() + ":remove"); }

private:
    Journal& mJournal;
    std::vector<std::string> mInterests;
};

// Counts its objects; each entry tells how often that object has run.
class ProbeCommand : public Command {
public:
    static inline int made = 0;
    static inline int destroyed = 0;
    static inline Journal* journal = nullptr;

    ProbeCommand() { ++made; }
    ~ProbeCommand() override { ++destroyed; }

    void Execute(const Notification& n) override {
        journal->push_back("command:" + n.Name() + ":" + std::to_string(++mRuns));
    }

private:
    int mRuns = 0;
};

class OtherCommand : public Command {
public:
    void Execute(const Notification& n) override { ProbeCommand::journal->push_back("other:" + n.Name()); }
};

class AppFacadeTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ProbeManager::awakes = ProbeManager::destroys = 0;
        ProbeCommand::made = ProbeCommand::destroyed = 0;
        ProbeCommand::journal = &journal;
    }

    ProbeMediator* Register(const std::string& name, std::vector<std::string> interests = {"Ping"}) {
        auto mediator = std::make_unique<ProbeMediator>(name, journal, std::move(interests));
        ProbeMediator* raw = mediator.get();
        Facade().RegisterMediator(std::move(mediator));
        return raw;
    }

    Journal journal;
};

TEST_F(AppFacadeTest, AddManagerTwiceGivesTheSameComponentWithOneCreationHook) {
    StartHost();
    ProbeManager* first = Facade().AddManager<ProbeManager>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProbeManager::awakes, 1) << "the creation hook runs inside AddManager";
    EXPECT_EQ(&first->Owner(), &Host());

    EXPECT_EQ(Facade().AddManager<ProbeManager>(), first);
    EXPECT_EQ(ProbeManager::awakes, 1);
    EXPECT_EQ(Host().GetComponents<ProbeManager>().size(), 1u);
    EXPECT_EQ(Facade().GetManager<ProbeManager>(), first);
    EXPECT_EQ(first->facade, &Facade());
    EXPECT_FALSE(first->isInit);
}

TEST_F(AppFacadeTest, GetManagerGivesNoneForOneNeverAddedOrRemoved) {
    StartHost();
    EXPECT_EQ(Facade().GetManager<ProbeManager>(), nullptr);
    Facade().AddManager<ProbeManager>();
    Facade().RemoveManager<ProbeManager>();
    EXPECT_EQ(Facade().GetManager<ProbeManager>(), nullptr) << "gone from the registry at once";
}

TEST_F(AppFacadeTest, RemoveManagerDestroysTheComponentAtTheEndOfTheFrame) {
    StartHost();
    platform::Ref<ProbeManager> removed = Facade().AddManager<ProbeManager>();
    Facade().RemoveManager<ProbeManager>();
    EXPECT_TRUE(removed);
    EXPECT_EQ(ProbeManager::destroys, 0);

    RunFrames(1);
    EXPECT_FALSE(removed);
    EXPECT_EQ(ProbeManager::destroys, 1);
    EXPECT_TRUE(Host().GetComponents<ProbeManager>().empty());

    ProbeManager* again = Facade().AddManager<ProbeManager>();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(ProbeManager::awakes, 2) << "a new component after a removal";
}

TEST_F(AppFacadeTest, AManagerDestroyedElsewhereIsReplacedByTheNextAdd) {
    StartHost();
    ProbeManager* first = Facade().AddManager<ProbeManager>();
    first->GetEngine().Destroy(*first);
    RunFrames(1);
    EXPECT_EQ(Facade().GetManager<ProbeManager>(), nullptr);
    EXPECT_EQ(Facade().GetManager("ProbeManager"), nullptr);

    ProbeManager* second = Facade().AddManager<ProbeManager>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ProbeManager::awakes, 2);
    EXPECT_EQ(Facade().GetManager<ProbeManager>(), second);
    EXPECT_EQ(Facade().GetManager("ProbeManager"), second) << "scripts find it by class name";
}

TEST_F(AppFacadeTest, RemoveManagerOfOneNeverAddedHasNoEffect) {
    StartHost();
    Facade().AddManager<OtherManager>();
    const auto before = ComponentNames(Host());
    log->Clear();
    Facade().RemoveManager<ProbeManager>();
    RunFrames(1);
    EXPECT_EQ(ComponentNames(Host()), before);
    EXPECT_NE(Facade().GetManager<OtherManager>(), nullptr);
    EXPECT_THAT(log->Texts(), IsEmpty());
}

TEST_F(AppFacadeTest, RegisterMediatorWithATakenNameKeepsTheFirst) {
    ProbeMediator* first = Register("Probe");
    Register("Probe", {"Ping", "Pong"});
    EXPECT_EQ(Facade().RetrieveMediator("Probe"), first);

    Facade().SendNotification("Ping");
    Facade().SendNotification("Pong");
    EXPECT_THAT(journal, ElementsAre("Probe:register", "Probe:Ping"));
}

TEST_F(AppFacadeTest, RemoveMediatorCallsOnRemoveAndDropsItsObservers) {
    ProbeMediator* mediator = Register("Probe", {"Ping", "Pong"});
    EXPECT_EQ(Facade().RetrieveMediator("Probe"), mediator);

    auto removed = Facade().RemoveMediator("Probe");
    EXPECT_EQ(removed.get(), mediator);
    EXPECT_EQ(Facade().RetrieveMediator("Probe"), nullptr);
    Facade().SendNotification("Ping");
    Facade().SendNotification("Pong");
    EXPECT_THAT(journal, ElementsAre("Probe:register", "Probe:remove"));

    EXPECT_EQ(Facade().RemoveMediator("Probe"), nullptr);
    EXPECT_EQ(Facade().RetrieveMediator("Nobody"), nullptr);
}

TEST_F(AppFacadeTest, NotificationsReachTheirObserversInRegistrationOrder) {
    Register("First");
    Facade().RegisterCommand<ProbeCommand>("Ping");
    ProbeMediator* last = Register("Last");
    last->onNotify = [&](const Notification& n) {
        journal.push_back(std::to_string(std::any_cast<int>(n.Body())) + "/" + n.Type());
    };
    journal.clear();

    Facade().SendNotification("Ping", 7, "kind");
    EXPECT_THAT(journal, ElementsAre("First:Ping", "command:Ping:1", "Last:Ping", "7/kind"));
}

TEST_F(AppFacadeTest, NameWithNoObserversIsDroppedSilently) {
    Register("Probe");
    journal.clear();
    log->Clear();
    EXPECT_NO_THROW(Facade().SendNotification("Nobody", 1));
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_THAT(log->Texts(), IsEmpty());
}

TEST_F(AppFacadeTest, MediatorsChangedDuringDeliveryCountFromTheNextNotification) {
    ProbeMediator* changer = Register("Changer");
    Register("Removed");
    bool first = true;
    changer->onNotify = [&](const Notification&) {
        if (!first) return;
        first = false;
        Register("Added");
        // Nobody keeps the removed mediator: it must still live through
        // this delivery, which goes on to it.
        Facade().RemoveMediator("Removed");
    };
    journal.clear();

    Facade().SendNotification("Ping");
    EXPECT_THAT(journal, ElementsAre("Changer:Ping", "Added:register", "Removed:remove", "Removed:Ping"));

    journal.clear();
    Facade().SendNotification("Ping");
    EXPECT_THAT(journal, ElementsAre("Changer:Ping", "Added:Ping"));
}

TEST_F(AppFacadeTest, MediatorCanRemoveItselfWhileHandling) {
    ProbeMediator* self = Register("Self");
    self->onNotify = [&](const Notification&) {
        Facade().RemoveMediator("Self");
        journal.push_back("still here: " + self->MediatorName());
    };
    journal.clear();

    Facade().SendNotification("Ping");
    Facade().SendNotification("Ping");
    EXPECT_THAT(journal, ElementsAre("Self:Ping", "Self:remove", "still here: Self"));
}

TEST_F(AppFacadeTest, EachNotificationRunsAFreshCommand) {
    Facade().RegisterCommand<ProbeCommand>("Count");
    for (int i = 0; i < 3; ++i) Facade().SendNotification("Count");
    EXPECT_THAT(journal, ElementsAre("command:Count:1", "command:Count:1", "command:Count:1"));
    EXPECT_EQ(ProbeCommand::made, 3);
    EXPECT_EQ(ProbeCommand::destroyed, 3);
}

TEST_F(AppFacadeTest, BindingANameAgainReplacesItsCommand) {
    Facade().RegisterCommand<ProbeCommand>("Count");
    Facade().RegisterCommand<OtherCommand>("Count");
    Facade().SendNotification("Count");
    EXPECT_THAT(journal, ElementsAre("other:Count"));
    EXPECT_EQ(ProbeCommand::made, 0);
}

TEST_F(AppFacadeTest, CommandsAndMediatorsSendThroughTheFacade) {
    Register("Probe", {"Relayed"});
    ProbeMediator* relay = Register("Relay");
    relay->onNotify = [&](const Notification&) { relay->SendNotification("Relayed"); };
    EXPECT_EQ(&relay->Facade(), &Facade());
    journal.clear();

    Facade().SendNotification("Ping");
    EXPECT_THAT(journal, ElementsAre("Relay:Ping", "Probe:Relayed"));
}

TEST_F(AppFacadeTest, TwoThreadsAskingAtOnceGetOneInstance) {
    // Repeated so that the two first reads really overlap now and then.
    for (int round = 0; round < 200; ++round) {
        AppFacade::Reset();
        std::latch start(2);
        AppFacade* seen[2] = {};
        auto ask = [&](int i) {
            start.arrive_and_wait();
            seen[i] = &AppFacade::Instance();
        };
        std::thread a(ask, 0), b(ask, 1);
        a.join();
        b.join();
        ASSERT_EQ(seen[0], seen[1]) << "round " << round;
        ASSERT_EQ(seen[0], &AppFacade::Instance());
    }
}

}  // namespace
}  // namespace host
