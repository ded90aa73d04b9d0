#include "assets/GameObjectPool.h"

#include <utility>

#include "platform/base/Log.h"  // directly, as every pool logs (ObjectPool.h says why)
#include "platform/scene/Engine.h"

namespace host {

GameObjectPool::GameObjectPool(std::string poolName, std::shared_ptr<const platform::ObjectTemplate> poolObjectPrefab,
                               int initCount, int maxSize, platform::Transform& pool)
    : maxSize(maxSize),
      poolSize(initCount),
      poolName(std::move(poolName)),
      poolRoot(&pool),
      poolObjectPrefab(std::move(poolObjectPrefab)) {
    for (int i = 0; i < initCount; ++i)
        if (platform::SceneObject* go = NewObjectInstance()) AddObjectToPool(*go);
}

platform::SceneObject* GameObjectPool::NewObjectInstance() const {
    return poolObjectPrefab ? &poolObjectPrefab->Instantiate(platform::Engine::Current()) : nullptr;
}

void GameObjectPool::AddObjectToPool(platform::SceneObject& go) {
    go.SetActive(false);
    availableObjStack.emplace(&go);
    go.GetTransform().SetParent(poolRoot.Get(), false);
}

platform::SceneObject* GameObjectPool::NextAvailableObject() {
    while (!availableObjStack.empty()) {
        platform::SceneObject* go = availableObjStack.top().Get();
        availableObjStack.pop();
        if (go) {
            go->SetActive(true);
            return go;
        }
    }
    platform::Log::Warning("No object available & cannot grow pool: " + poolName);
    return nullptr;
}

void GameObjectPool::ReturnObjectToPool(const std::string& pool, platform::SceneObject& po) {
    if (pool == poolName)
        AddObjectToPool(po);
    else
        platform::Log::Error("Trying to add object to incorrect pool " + poolName + " ");
}

}  // namespace host
