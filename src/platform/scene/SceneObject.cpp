#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

namespace host::platform {

namespace {

// The engine's object functions, for scripts, on the engine of this process.
SceneObject* FindObject(std::string_view nameOrPath) { return Engine::Current().Find(nameOrPath); }

SceneObject* FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }

// A new object with a plain transform, under a parent or at the top.
SceneObject* NewObject(std::string name, Transform* parent) {
    return &Engine::Current().CreateObject(std::move(name), parent ? &parent->Owner() : nullptr);
}

void DestroyObject(Object* object) {
    if (auto* component = dynamic_cast<Component*>(object))
        Engine::Current().Destroy(*component);
    else if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        Engine::Current().Destroy(*sceneObject);
}

}  // namespace

HOST_DESCRIBE(SceneObject) {
    using GetByName = Component* (SceneObject::*)(std::string_view) const;
    using AddByName = Component* (SceneObject::*)(std::string_view);
    type.Property("name", &SceneObject::Name, &SceneObject::SetName)
        .Property("tag", &SceneObject::Tag, &SceneObject::SetTag)
        .Property("activeSelf", &SceneObject::ActiveSelf, &SceneObject::SetActive)
        .Property("activeInHierarchy", &SceneObject::ActiveInHierarchy)
        .Property("transform", &SceneObject::GetTransform)
        .Method<&SceneObject::SetActive>("SetActive")
        .Method<static_cast<GetByName>(&SceneObject::GetComponent)>("GetComponent")
        .Method<static_cast<AddByName>(&SceneObject::AddComponent)>("AddComponent")
        .Static<&NewObject>("New")
        .Static<&FindObject>("Find")
        .Static<&FindWithTag>("FindWithTag")
        .Static<&DestroyObject>("Destroy");
}

SceneObject::SceneObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform)
    : mEngine(engine), mName(std::move(name)) {
    transform->mOwner = this;
    mComponents.push_back(std::move(transform));
}

Transform& SceneObject::GetTransform() const { return static_cast<Transform&>(*mComponents.front()); }

void SceneObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    RefreshActive();
}

void SceneObject::RefreshActive() {
    const bool active = mInScene && mActiveSelf && (!mParent || mParent->mActiveInHierarchy);
    if (active == mActiveInHierarchy) return;
    mActiveInHierarchy = active;
    // Hooks may add components or children; walk by index and re-check.
    for (size_t i = 0; i < mComponents.size(); ++i) {
        if (mActiveInHierarchy != active) return;
        if (active)
            mEngine.Activate(*mComponents[i]);
        else
            mEngine.Deactivate(*mComponents[i]);
    }
    for (auto& child : ChildRefs())
        if (child) child->RefreshActive();
}

std::vector<Ref<SceneObject>> SceneObject::ChildRefs() const {
    std::vector<Ref<SceneObject>> children;
    for (auto& child : mChildren) children.emplace_back(child.get());
    return children;
}

void SceneObject::SetParent(SceneObject* parent) {
    if (parent == mParent) return;
    for (SceneObject* p = parent; p; p = p->mParent) {
        if (p == this) {
            Log::Error("Cannot make " + Path() + " a child of its own descendant " + parent->Path());
            return;
        }
    }
    auto self = Detach();
    if (parent)
        parent->Attach(std::move(self), static_cast<int>(parent->mChildren.size()));
    else
        mEngine.AttachRoot(std::move(self));
    ++Engine::sHierarchyRevision;
    RefreshActive();
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
    if (!mParent) return mEngine.DetachRoot(*this);
    auto& siblings = mParent->mChildren;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    auto self = std::move(*it);
    siblings.erase(it);
    mParent = nullptr;
    return self;
}

void SceneObject::Attach(std::unique_ptr<SceneObject> child, int index) {
    child->mParent = this;
    mChildren.insert(mChildren.begin() + index, std::move(child));
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    while (node && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (auto& child : node->mChildren)
            if (child->mName == part) {
                next = child.get();
                break;
            }
        node = next;
    }
    return const_cast<SceneObject*>(node);
}

SceneObject& SceneObject::Root() {
    SceneObject* node = this;
    while (node->mParent) node = node->mParent;
    return *node;
}

int SceneObject::SiblingIndex() const {
    const auto& siblings = mParent ? mParent->mChildren : mEngine.Roots();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& siblings = mParent ? mParent->mChildren : mEngine.mRoots;
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    auto self = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
    ++Engine::sHierarchyRevision;
}

std::string SceneObject::Path() const {
    return mParent ? mParent->Path() + "/" + mName : mName;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Cannot add " + type.name + " to " + Path() + ": not a component that can be made");
        return nullptr;
    }
    return AddComponent(type.create());
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    component->mOwner = this;
    mComponents.push_back(std::move(component));
    Component& added = *mComponents.back();
    if (mActiveInHierarchy) mEngine.Activate(added);
    return &added;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : mComponents)
        if (c->Type().IsA(type)) return c.get();
    return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) throw std::invalid_argument("Cannot add " + std::string(typeName) + " to " + Path() + ": no such class");
    return AddComponent(*type);
}

SceneObject* SceneObject::Of(Object* object) {
    if (auto* component = dynamic_cast<Component*>(object)) return &component->Owner();
    return dynamic_cast<SceneObject*>(object);
}

}  // namespace host::platform
