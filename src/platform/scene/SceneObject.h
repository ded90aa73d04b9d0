#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace host::platform {

class Transform;

// A named node of the scene: a transform (always its first component), a
// tag, an active flag, other components and children. The scene owns its
// objects; everyone else holds them by Ref.
class SceneObject final : public Object {
    HOST_OBJECT(SceneObject, Object)

public:
    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::string& Tag() const { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }

    bool ActiveSelf() const { return mActiveSelf; }
    bool ActiveInHierarchy() const { return mActiveInHierarchy; }
    void SetActive(bool active);

    Engine& GetEngine() const { return mEngine; }
    Transform& GetTransform() const;

    // Hierarchy. Moving an object keeps its local transform values.
    SceneObject* Parent() const { return mParent; }
    void SetParent(SceneObject* parent);
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return mChildren; }
    // The descendant at a relative path of names ("A/B/C"), or none.
    SceneObject* Find(std::string_view path) const;
    SceneObject& Root();
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    std::string Path() const;  // names from the top, separated by "/"

    // Components.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::make_unique<T>()));
    }
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    Component* GetComponent(const TypeInfo& type) const;
    // By class name, as scripts ask: an unknown name finds none, and adding
    // by a name that is not a component class logs an error and gives none.
    // Adding by a name no class has throws std::invalid_argument, which
    // scripts get as an error naming it: a misspelt class is a bug in the
    // script, not a state of the game.
    Component* GetComponent(std::string_view typeName) const;
    Component* AddComponent(std::string_view typeName);
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (auto& c : mComponents)
            if (c->Type().IsA(T::StaticType())) found.push_back(static_cast<T*>(c.get()));
        return found;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

    bool IsDestroyQueued() const { return mDestroyQueued; }

    // The object itself, or the one a component is on; none for anything else.
    static SceneObject* Of(Object* object);

private:
    friend class Engine;
    friend class ObjectTemplate;

    SceneObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform);

    std::unique_ptr<SceneObject> Detach();
    void Attach(std::unique_ptr<SceneObject> child, int index);
    void RefreshActive();
    // The children as they are now, for walks whose hooks may move them.
    std::vector<Ref<SceneObject>> ChildRefs() const;

    Engine& mEngine;
    std::string mName;
    std::string mTag = "Untagged";
    SceneObject* mParent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;
    bool mInScene = false;  // false while a template is still being built
    bool mDestroyQueued = false;
    bool mSurvivesLoad = false;
};

}  // namespace host::platform
