#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Command.h"
#include "core/IManager.h"
#include "core/Mediator.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {

// The one facade: the registry of managers on the host object, the boot
// commands, the screen mediators, and delivery of named notifications.
class AppFacade {
public:
    // Made on first use, under a process-wide lock with a second check.
    static AppFacade& Instance() {
        AppFacade* facade = sInstance.load(std::memory_order_acquire);
        return facade ? *facade : Make();
    }
    // Forgets everything, for a new engine in the same process (tests).
    static void Reset();
    // Runs `setup` on every facade as it is made, before anything else sees
    // it: the folders above core bind their commands so, as the program starts.
    static bool AddSetup(void (*setup)(AppFacade&));

    void Startup(platform::SceneObject& main);
    platform::SceneObject* MainObject() const { return mMainObject.Get(); }

    // The manager of class T, attached to the host object on first request.
    template <class T>
    T* AddManager() {
        static_assert(std::is_base_of_v<IManager, T>);
        if (auto* existing = GetManager<T>()) return existing;
        auto* manager = mMainObject->AddComponent<T>();
        SetManager(T::StaticType(), *manager);
        return manager;
    }
    template <class T>
    T* GetManager() const {
        // The entry of T's class holds a T.
        return static_cast<T*>(Find(T::StaticType()));
    }
    // By class name, as scripts ask: the manager's component, or none.
    platform::Component* GetManager(std::string_view name) const;
    // Destroys the manager of class T and forgets it.
    template <class T>
    void RemoveManager() {
        RemoveManager(T::StaticType());
    }

    // Binding a name again replaces its command.
    template <class C>
    void RegisterCommand(const std::string& notificationName) {
        RegisterCommand(notificationName, [] { return std::unique_ptr<Command>(new C()); });
    }
    void RegisterCommand(const std::string& notificationName, std::function<std::unique_ptr<Command>()> make);

    void SendNotification(std::string name, std::any body = {}, std::string type = {});

    // Ignored when a mediator of that name is registered already. A mediator
    // removed while a notification is being delivered still receives it, so
    // the facade shares ownership with the delivery.
    void RegisterMediator(std::shared_ptr<Mediator> mediator);
    Mediator* RetrieveMediator(const std::string& name) const;
    std::shared_ptr<Mediator> RemoveMediator(const std::string& name);

private:
    AppFacade();
    static AppFacade& Make();

    static inline std::atomic<AppFacade*> sInstance{nullptr};

    struct Entry {
        const platform::TypeInfo* type;
        platform::Ref<platform::Component> component;
    };
    struct Observer {
        std::function<void(const Notification&)> notify;
        const void* context;  // the mediator, or null for a command
    };

    // The living manager of that class, or none.
    platform::Component* Find(const platform::TypeInfo& type) const {
        for (const Entry& entry : mManagers)
            if (entry.type == &type) return entry.component.Get();
        return nullptr;
    }
    void SetManager(const platform::TypeInfo& type, platform::Component& manager);
    void RemoveManager(const platform::TypeInfo& type);

    platform::Ref<platform::SceneObject> mMainObject;
    std::vector<Entry> mManagers;  // a handful, looked up on every call by name from the host
    std::map<std::string, std::function<std::unique_ptr<Command>()>> mCommands;
    std::map<std::string, std::shared_ptr<Mediator>> mMediators;
    std::map<std::string, std::vector<Observer>> mObservers;
};

}  // namespace host
