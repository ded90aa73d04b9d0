#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// Position, rotation about z and scale of a scene object relative to its
// parent, and the hierarchy seen as transforms.
class Transform : public Component {
    HOST_OBJECT(Transform, Component)

public:
    virtual Vec3 LocalPosition() const { return mLocalPosition; }
    virtual void SetLocalPosition(Vec3 position) {
        mLocalPosition = position;
        NoteMove();
    }
    virtual Vec3 LocalScale() const { return mLocalScale; }
    void SetLocalScale(Vec3 scale) {
        mLocalScale = scale;
        NoteMove();
    }
    float LocalRotation() const { return mLocalRotation; }  // degrees about z
    void SetLocalRotation(float degrees) {
        mLocalRotation = degrees;
        NoteMove();
    }

    // Counts the changes of every transform's local values, the layout of UI
    // rectangles included: caches of places compare it to know when to look
    // again. Main thread only.
    static std::uint64_t Moves() { return sMoves; }
    static void NoteMove() { ++sMoves; }

    Affine LocalToParent() const;
    Affine LocalToWorld() const;
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return LocalToWorld().Inverse().Apply(world); }
    Vec3 Position() const { return TransformPoint({}); }
    void SetPosition(Vec3 world);
    float Rotation() const;
    Vec3 LossyScale() const;

    Transform* Parent() const;
    // With worldPositionStays the object keeps its place, rotation and scale
    // in the world; otherwise it keeps its local values.
    void SetParent(Transform* parent, bool worldPositionStays);
    void SetParent(Transform* parent) { SetParent(parent, true); }
    int ChildCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view path) const;

private:
    Vec3 mLocalPosition{};
    Vec3 mLocalScale{1, 1, 1};
    float mLocalRotation = 0;
    static inline std::uint64_t sMoves = 0;
};

}  // namespace host::platform
