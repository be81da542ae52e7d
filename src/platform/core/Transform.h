#pragma once
// Position, rotation and scale of an object, local to its parent, with ordered children. World values are derived
// and cached; a change marks the subtree stale (a clean node always has clean ancestors, so marking stops early).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lip {

enum class Space { World, Self };

class Transform final : public Component {
    LIP_COMPONENT(Transform, Component)
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // Product of the scales up the chain; exact only without rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }

    const Matrix4x4& localToWorldMatrix() const;
    // Moves each time the world matrix is recomputed (never 0), so what is derived from the matrix can be kept
    // while it stands.
    uint64_t worldRevision() const {
        if (dirty_) Recompute();
        return worldRevision_;
    }
    // Starts fetching what localToWorldMatrix and worldRevision read, for passes that walk many transforms.
    void FetchWorld() const {
        __builtin_prefetch(&dirty_);
        __builtin_prefetch(reinterpret_cast<const char*>(&localToWorld_) + sizeof localToWorld_ - 1);
        __builtin_prefetch(&worldRevision_);
    }
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // With worldPositionStays the world pose is kept; otherwise the local values are.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    // A direct child by name, or a path of names separated by '/', e.g. "IconMask/Icon".
    Transform* Find(std::string_view path) const;

private:
    friend class World;
    friend class GameObject;
    void MarkDirty();
    void Recompute() const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Matrix4x4 localToWorld_;
    mutable Quaternion worldRotation_;
    mutable uint64_t worldRevision_ = 0;
};

}  // namespace lip
