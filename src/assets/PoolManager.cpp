#include "assets/PoolManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <utility>

#include "platform/base/Log.h"  // directly, as every pool logs (ObjectPool.h says why)
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host {

HOST_DESCRIBE(PoolManager) {}

platform::Transform& PoolManager::PoolRootObject() {
    // A new child keeps identity local values, so the root sits at the host
    // object's origin with its scale.
    if (!mPoolRootObject) mPoolRootObject = &GetEngine().CreateObject("ObjectPool", &Owner()).GetTransform();
    return *mPoolRootObject;
}

std::shared_ptr<GameObjectPool> PoolManager::CreatePool(const std::string& poolName, int initSize, int maxSize,
                                                        std::shared_ptr<const platform::ObjectTemplate> prefab) {
    auto pool = std::make_shared<GameObjectPool>(poolName, std::move(prefab), initSize, maxSize, PoolRootObject());
    mGameObjectPools[poolName] = pool;
    return pool;
}

std::shared_ptr<GameObjectPool> PoolManager::GetPool(const std::string& poolName) const {
    const auto it = mGameObjectPools.find(poolName);
    return it == mGameObjectPools.end() ? nullptr : it->second;
}

platform::SceneObject* PoolManager::Get(const std::string& poolName) {
    const auto pool = GetPool(poolName);
    if (!pool) {
        platform::Log::Error("Invalid pool name specified: " + poolName);
        return nullptr;
    }
    platform::SceneObject* go = pool->NextAvailableObject();
    if (!go) platform::Log::Warning("No object available in pool. Consider setting fixedSize to false.: " + poolName);
    return go;
}

void PoolManager::Release(const std::string& poolName, platform::SceneObject& go) {
    if (const auto pool = GetPool(poolName))
        pool->ReturnObjectToPool(poolName, go);
    else
        platform::Log::Warning("No pool available with name: " + poolName);
}

std::string PoolManager::ClassName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 ? name.get() : type.name();
}

}  // namespace host
