#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "assets/GameObjectPool.h"
#include "assets/ObjectPool.h"
#include "core/Manager.h"
#include "platform/object/Object.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectTemplate.h"

namespace host {

// Named pools of reusable scene objects, and pools of plain objects by type.
// Pools live as long as the host object; nothing here destroys an object.
class PoolManager : public Manager {
    HOST_OBJECT(PoolManager, Manager)

public:
    // The parent of every parked object: "ObjectPool" under the host object,
    // so it survives scene loads with it. Made on first read.
    platform::Transform& PoolRootObject();

    // Replaces any pool of that name; the replaced pool's parked objects stay
    // under the root, out of reach.
    std::shared_ptr<GameObjectPool> CreatePool(const std::string& poolName, int initSize, int maxSize,
                                               std::shared_ptr<const platform::ObjectTemplate> prefab);
    std::shared_ptr<GameObjectPool> GetPool(const std::string& poolName) const;
    platform::SceneObject* Get(const std::string& poolName);
    void Release(const std::string& poolName, platform::SceneObject& go);

    // Plain-object pools are keyed by the demangled name of the handle type T
    // ("host::Bullet*", "std::shared_ptr<host::Bullet>"), so pools of Bullet*
    // and of std::shared_ptr<Bullet> are two pools.
    template <PoolHandle T>
    std::shared_ptr<ObjectPool<T>> CreatePool(typename ObjectPool<T>::Action actionOnGet,
                                              typename ObjectPool<T>::Action actionOnRelease) {
        auto pool = std::make_shared<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
        mObjectPools[ClassName(typeid(T))] = pool;
        return pool;
    }
    template <PoolHandle T>
    std::shared_ptr<ObjectPool<T>> GetPool() const {
        const auto it = mObjectPools.find(ClassName(typeid(T)));
        if (it == mObjectPools.end()) return nullptr;
        // Checked: two types may share a name (unnamed namespaces of two files).
        const auto* pool = std::any_cast<std::shared_ptr<ObjectPool<T>>>(&it->second);
        return pool ? *pool : nullptr;
    }
    template <PoolHandle T>
    T Get() {
        if (auto pool = GetPool<T>()) return pool->Get();
        return nullptr;
    }
    template <PoolHandle T>
    void Release(const T& obj) {
        if (auto pool = GetPool<T>()) pool->Release(obj);
    }

private:
    static std::string ClassName(const std::type_info& type);

    platform::Ref<platform::Transform> mPoolRootObject;
    std::map<std::string, std::any> mObjectPools;  // std::shared_ptr<ObjectPool<T>> by T's name
    std::map<std::string, std::shared_ptr<GameObjectPool>> mGameObjectPools;
};

}  // namespace host
