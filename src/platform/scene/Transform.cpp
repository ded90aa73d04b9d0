#include "platform/scene/Transform.h"

#include <cmath>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(Transform) {
    type.Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
        .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
        .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
        .Property("position", &Transform::Position, &Transform::SetPosition)
        .Property("rotation", &Transform::Rotation)
        .Property("lossyScale", &Transform::LossyScale)
        // Assigning the parent keeps the world position, as SetParent(p, true) does.
        .Property("parent", &Transform::Parent, static_cast<void (Transform::*)(Transform*)>(&Transform::SetParent))
        .Property("childCount", &Transform::ChildCount)
        .Method<static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent)>("SetParent")
        .Method<&Transform::Find>("Find")
        .Method<&Transform::GetChild>("GetChild")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint");
}

Affine Transform::LocalToParent() const {
    return Affine::TRS(LocalPosition(), mLocalRotation, LocalScale());
}

Affine Transform::LocalToWorld() const {
    Affine m = LocalToParent();
    for (const Transform* p = Parent(); p; p = p->Parent()) m = p->LocalToParent() * m;
    return m;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

float Transform::Rotation() const {
    float degrees = mLocalRotation;
    for (const Transform* p = Parent(); p; p = p->Parent()) degrees += p->mLocalRotation;
    return degrees;
}

Vec3 Transform::LossyScale() const {
    Vec3 scale = LocalScale();
    for (const Transform* p = Parent(); p; p = p->Parent()) scale = Vec3::Scale(scale, p->LocalScale());
    return scale;
}

Transform* Transform::Parent() const {
    SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        Owner().SetParent(parent ? &parent->Owner() : nullptr);
        return;
    }
    const Vec3 position = Position();
    const float rotation = Rotation();
    const Vec3 scale = LossyScale();
    Owner().SetParent(parent ? &parent->Owner() : nullptr);
    if (Parent() != parent) return;  // refused: nothing moved
    const Vec3 parentScale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    mLocalRotation = rotation - (parent ? parent->Rotation() : 0.0f);
    mLocalScale = {scale.x / parentScale.x, scale.y / parentScale.y, scale.z / parentScale.z};
    SetPosition(position);  // notes the move
}

int Transform::ChildCount() const { return static_cast<int>(Owner().Children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& children = Owner().Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = Owner().Find(path);
    return found ? &found->GetTransform() : nullptr;
}

}  // namespace host::platform
