#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/IManager.h"
#include "core/Mediator.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace host {

// The one facade: the registry of managers on the host object, the boot
// commands, the screen mediators, and delivery of named notifications.
class AppFacade {
public:
    // Made on first use, under a process-wide lock with a second check.
    static AppFacade& Instance();
    // Forgets everything, for a new engine in the same process (tests).
    static void Reset();

    void Startup(platform::SceneObject& main);
    platform::SceneObject* MainObject() const { return mMainObject.Get(); }

    // The manager registered under T's class name, attached to the host
    // object on first request.
    template <class T>
    T* AddManager() {
        const std::string& key = T::StaticType().name;
        if (auto* existing = Find(key)) return dynamic_cast<T*>(existing);
        auto* manager = mMainObject->AddComponent<T>();
        mManagers[key] = Entry{manager, manager};
        return manager;
    }
    template <class T>
    T* GetManager() const {
        return dynamic_cast<T*>(Find(T::StaticType().name));
    }
    // By class name, as scripts ask: the manager's component, or none.
    platform::Component* GetManager(const std::string& name) const;
    template <class T>
    void RemoveManager() {
        RemoveManager(T::StaticType().name);
    }
    void RemoveManager(const std::string& key);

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

    struct Entry {
        platform::Ref<platform::Component> component;
        IManager* manager;
    };
    struct Observer {
        std::function<void(const Notification&)> notify;
        const void* context;  // the mediator, or null for a command
    };

    IManager* Find(const std::string& key) const;

    platform::Ref<platform::SceneObject> mMainObject;
    std::map<std::string, Entry> mManagers;
    std::map<std::string, std::function<std::unique_ptr<Command>()>> mCommands;
    std::map<std::string, std::shared_ptr<Mediator>> mMediators;
    std::map<std::string, std::vector<Observer>> mObservers;
};

// Binds "Splash", "Preload" and "Startup" to their commands when the facade
// is made; defined with the boot commands, which live above this folder.
void RegisterBootCommands(AppFacade& facade);

}  // namespace host
