#pragma once

#include <memory>
#include <stack>
#include <string>

#include "platform/object/Object.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectTemplate.h"

namespace host {

// Scene objects made from one template, parked inactive under the pool root
// and handed out again, last parked first. The pool never grows by itself and
// never destroys anything; maxSize is kept, not enforced.
class GameObjectPool {
public:
    // Makes and parks initCount objects (none when initCount <= 0).
    GameObjectPool(std::string poolName, std::shared_ptr<const platform::ObjectTemplate> poolObjectPrefab,
                   int initCount, int maxSize, platform::Transform& pool);

    // A copy of the template at the top of the scene; none when the pool has
    // no template.
    platform::SceneObject* NewObjectInstance() const;
    // Deactivates go, pushes it and makes it a child of the pool root with
    // its local position, rotation and scale.
    void AddObjectToPool(platform::SceneObject& go);
    // The last parked object, activated, or none with a warning. Parked
    // objects that someone else destroyed read as none and are skipped.
    platform::SceneObject* NextAvailableObject();
    // Parks po when pool is exactly this pool's name; otherwise logs an error
    // and leaves po alone.
    void ReturnObjectToPool(const std::string& pool, platform::SceneObject& po);

private:
    int maxSize;
    int poolSize;
    std::string poolName;
    platform::Ref<platform::Transform> poolRoot;
    std::shared_ptr<const platform::ObjectTemplate> poolObjectPrefab;
    std::stack<platform::Ref<platform::SceneObject>> availableObjStack;
};

}  // namespace host
