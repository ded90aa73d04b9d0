#include "core/AppFacade.h"

#include <atomic>
#include <mutex>

#include "core/NotiConst.h"
#include "core/HostLog.h"

namespace host {
namespace {

std::atomic<AppFacade*> gInstance{nullptr};
std::mutex gInstanceLock;

}  // namespace

AppFacade& AppFacade::Instance() {
    AppFacade* facade = gInstance.load(std::memory_order_acquire);
    if (facade) return *facade;
    std::lock_guard lock(gInstanceLock);
    facade = gInstance.load(std::memory_order_relaxed);
    if (!facade) {
        facade = new AppFacade();
        gInstance.store(facade, std::memory_order_release);
    }
    return *facade;
}

void AppFacade::Reset() {
    std::lock_guard lock(gInstanceLock);
    delete gInstance.exchange(nullptr);
}

AppFacade::AppFacade() { RegisterBootCommands(*this); }

void AppFacade::Startup(platform::SceneObject& main) {
    LogInfo("Facade Startup.");
    mMainObject = &main;
    SendNotification(NotiConst::SPLASH);
}

IManager* AppFacade::Find(const std::string& key) const {
    auto it = mManagers.find(key);
    return it != mManagers.end() && it->second.component ? it->second.manager : nullptr;
}

void AppFacade::RemoveManager(const std::string& key) {
    auto it = mManagers.find(key);
    if (it == mManagers.end()) return;
    if (auto* component = it->second.component.Get()) component->GetEngine().Destroy(*component);
    mManagers.erase(it);
}

void AppFacade::RegisterCommand(const std::string& notificationName,
                                std::function<std::unique_ptr<Command>()> make) {
    mObservers[notificationName].push_back(
        {[make = std::move(make)](const Notification& n) { make()->Execute(n); }, nullptr});
}

void AppFacade::SendNotification(std::string name, std::any body, std::string type) {
    auto it = mObservers.find(name);
    if (it == mObservers.end()) return;
    // A handler may register or remove mediators; that counts from the next one.
    const auto observers = it->second;
    const Notification notification(std::move(name), std::move(body), std::move(type));
    for (auto& observer : observers) observer.notify(notification);
}

void AppFacade::RegisterMediator(std::unique_ptr<Mediator> mediator) {
    const std::string name = mediator->MediatorName();
    if (mMediators.contains(name)) return;
    Mediator* m = mediator.get();
    mMediators.emplace(name, std::move(mediator));
    for (auto& interest : m->ListNotificationInterests())
        mObservers[interest].push_back({[m](const Notification& n) { m->HandleNotification(n); }, m});
    m->OnRegister();
}

Mediator* AppFacade::RetrieveMediator(const std::string& name) const {
    auto it = mMediators.find(name);
    return it == mMediators.end() ? nullptr : it->second.get();
}

std::unique_ptr<Mediator> AppFacade::RemoveMediator(const std::string& name) {
    auto it = mMediators.find(name);
    if (it == mMediators.end()) return nullptr;
    std::unique_ptr<Mediator> mediator = std::move(it->second);
    mMediators.erase(it);
    for (auto& [interest, observers] : mObservers)
        std::erase_if(observers, [&](const Observer& o) { return o.context == mediator.get(); });
    mediator->OnRemove();
    return mediator;
}

AppFacade& Command::Facade() const { return AppFacade::Instance(); }

void Command::SendNotification(std::string name, std::any body, std::string type) const {
    Facade().SendNotification(std::move(name), std::move(body), std::move(type));
}

AppFacade& Mediator::Facade() const { return AppFacade::Instance(); }

void Mediator::SendNotification(std::string name, std::any body, std::string type) const {
    Facade().SendNotification(std::move(name), std::move(body), std::move(type));
}

}  // namespace host
