/*
 * Treats the local values as the source and works out world values only when they are read. Local
 * setters and SetParent mark the subtree stale; a later read recomputes the node and, through the
 * parent's matrix, any stale ancestors first. World setters convert into the parent's space and go
 * through the local setters. Reparenting and reordering edit the parent's children_ and then let
 * the World know, if there is one.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(Transform)

void Transform::MarkDirty() {
    if (dirty_) return;  // stale nodes only have stale descendants
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::Recompute() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // Must come before the rotation: this call refreshes a stale parent, and only then is the
        // parent's worldRotation_, read directly on the next line, up to date.
        localToWorld_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    ++worldRevision_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) Recompute();
    return localToWorld_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    dirty_ = false;  // force the walk: children may be clean
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q.Normalized() : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    // The local position does not depend on this node's own rotation, so neither call disturbs the
    // other. The second stale walk stops at the direct children, already marked by the first.
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
    return s;
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    // TransformDirection applies rotation only, so a Self move of length 2 covers 2 world units
    // whatever the scale.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 e, Space relativeTo) {
    Quaternion q = Quaternion::Euler(e);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("GetChild: index " + std::to_string(index) + " out of range on \"" + gameObject()->Path() + "\"");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto& roots = gameObject()->scene() ? gameObject()->scene()->rootObjects() : std::vector<GameObject*>{};
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        // An object with no scene, or not in its root list, reads as 0, the same as the first
        // root.
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // Clamped after the erase, so the size means the end: moving A in A, B, C to 3 leaves two
    // others, clamps to 2 and gives B, C, A. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    if (World* w = gameObject()->world_) ++w->hierarchyVersion_;
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// An empty path gives this node. The first child with a matching name is taken without going back:
// if two children are called A and only the second has a B, "A/B" finds nothing.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: \"" + gameObject()->Path() + "\" cannot become a child of its own descendant");
        return false;
    }
    // Read before the links change, since all three depend on the old parent chain.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    Transform* old = parent_;
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 becomes local 3; a zero parent scale leaves
        // the world value undivided.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        localRotation_ = newParent ? (newParent->rotation().Inverse() * rot).Normalized() : rot;
        localPosition_ = newParent ? newParent->InverseTransformPoint(pos) : pos;
    }
    dirty_ = false;
    MarkDirty();
    if (GameObject* go = gameObject(); go && go->world_) go->world_->OnParentChanged(go, old);
    return true;
}

}  // namespace lip
