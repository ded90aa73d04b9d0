#include "core/AppFacade.h"

#include <algorithm>
#include <mutex>

#include "core/HostLog.h"
#include "core/NotiConst.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/object/TypeInfo.h"

namespace host {
namespace {

using platform::lua::LuaRef;

std::mutex gInstanceLock;

// What scripts do with the facade. A script's body travels as a LuaRef; a
// nil body is no body.
void Send(const std::string& name) { AppFacade::Instance().SendNotification(name); }

void SendBody(const std::string& name, const LuaRef& body, const std::string& type) {
    AppFacade::Instance().SendNotification(name, body ? std::any(body) : std::any(), type);
}

void SendWithBody(const std::string& name, const LuaRef& body) { SendBody(name, body, {}); }

platform::Component* GetManagerNamed(const std::string& name) { return AppFacade::Instance().GetManager(name); }

platform::SceneObject* MainObject() { return AppFacade::Instance().MainObject(); }

}  // namespace

HOST_DESCRIBE_STATIC(AppFacade) {
    type.Static<&Send, &SendWithBody, &SendBody>("SendNotification")
        .Static<&GetManagerNamed>("GetManager")
        .StaticProperty("MainObject", &MainObject);
}

AppFacade& AppFacade::Make() {
    std::lock_guard lock(gInstanceLock);
    AppFacade* facade = sInstance.load(std::memory_order_relaxed);
    if (!facade) {
        facade = new AppFacade();
        sInstance.store(facade, std::memory_order_release);
    }
    return *facade;
}

namespace {

std::vector<void (*)(AppFacade&)>& Setups() {
    static std::vector<void (*)(AppFacade&)> setups;  // filled while the program starts
    return setups;
}

}  // namespace

bool AppFacade::AddSetup(void (*setup)(AppFacade&)) {
    Setups().push_back(setup);
    return true;
}

AppFacade::AppFacade() {
    for (auto* setup : Setups()) setup(*this);
}

void AppFacade::Reset() {
    std::lock_guard lock(gInstanceLock);
    delete sInstance.exchange(nullptr);
}

void AppFacade::Startup(platform::SceneObject& main) {
    LogInfo("Facade Startup.");
    mMainObject = &main;
    SendNotification(NotiConst::SPLASH);
}

void AppFacade::SetManager(const platform::TypeInfo& type, platform::Component& manager) {
    for (Entry& entry : mManagers)
        if (entry.type == &type) {
            entry.component = &manager;  // the one before was destroyed
            return;
        }
    mManagers.push_back(Entry{&type, &manager});
}

platform::Component* AppFacade::GetManager(std::string_view name) const {
    for (const Entry& entry : mManagers)
        if (entry.type->name == name) return entry.component.Get();
    return nullptr;
}

void AppFacade::RemoveManager(const platform::TypeInfo& type) {
    auto it = std::find_if(mManagers.begin(), mManagers.end(), [&type](const Entry& e) { return e.type == &type; });
    if (it == mManagers.end()) return;
    if (auto* component = it->component.Get()) component->GetEngine().Destroy(*component);
    mManagers.erase(it);
}

void AppFacade::RegisterCommand(const std::string& notificationName,
                                std::function<std::unique_ptr<Command>()> make) {
    auto [it, added] = mCommands.insert_or_assign(notificationName, std::move(make));
    if (!added) return;
    // The observer keeps its place; it makes whatever command is bound now.
    mObservers[notificationName].push_back(
        {[&make = it->second](const Notification& n) { make()->Execute(n); }, nullptr});
}

void AppFacade::SendNotification(std::string name, std::any body, std::string type) {
    auto it = mObservers.find(name);
    if (it == mObservers.end()) return;
    // A handler may register or remove mediators; that counts from the next one.
    const auto observers = it->second;
    const Notification notification(std::move(name), std::move(body), std::move(type));
    for (auto& observer : observers) observer.notify(notification);
}

void AppFacade::RegisterMediator(std::shared_ptr<Mediator> mediator) {
    if (!mMediators.emplace(mediator->MediatorName(), mediator).second) return;
    for (auto& interest : mediator->ListNotificationInterests())
        mObservers[interest].push_back(
            {[mediator](const Notification& n) { mediator->HandleNotification(n); }, mediator.get()});
    mediator->OnRegister();
}

Mediator* AppFacade::RetrieveMediator(const std::string& name) const {
    auto it = mMediators.find(name);
    return it == mMediators.end() ? nullptr : it->second.get();
}

std::shared_ptr<Mediator> AppFacade::RemoveMediator(const std::string& name) {
    auto it = mMediators.find(name);
    if (it == mMediators.end()) return nullptr;
    std::shared_ptr<Mediator> mediator = std::move(it->second);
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
