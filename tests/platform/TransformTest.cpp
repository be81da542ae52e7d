/*
 * Covers the transform hierarchy: Euler conversion, re-parenting, lookups, point conversion and
 * the world revision. Objects are built in a Harness world, posed through their transforms, and
 * then read back in world or local terms. Expected vectors depend on a left-handed system with Z,
 * X, Y rotation order, so a change to either convention breaks several tests together.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// Compares by angle because q and -q have different components but are the same rotation.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_LT(Quaternion::Angle(a, b), 0.01f); }

TEST(Transform, EulerAnglesRoundTrip) {
    // Z, then X, then Y; angles come back in [0, 360).
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{30, 0, 0}, {30, 0, 0}},       {{0, 45, 0}, {0, 45, 0}},
        {{0, 0, 60}, {0, 0, 60}},     {{10, 20, 30}, {10, 20, 30}},   {{-10, -20, -30}, {350, 340, 330}},
        {{0, 180, 0}, {0, 180, 0}},   {{45, 270, 15}, {45, 270, 15}}, {{80, 10, 5}, {80, 10, 5}},
    };
    for (auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.in);
        // Negative input comes back shifted by a full turn: -10 reads as 350. The extra comparison
        // of rotations holds even where rounding makes the angles differ a little.
        ExpectNear(q.EulerAngles(), c.out, 2e-3f);
        ExpectSameRotation(Quaternion::Euler(q.EulerAngles()), q);
    }
    // Order check: the Z turn is applied first, so X then moves the already-rolled axes.
    Quaternion zxy = Quaternion::Euler(90, 90, 0);
    // X by 90 takes +Z to -Y, and the Y turn then leaves it there. With Y first the vector would
    // go to +X, and X would not move it, giving (1, 0, 0).
    ExpectNear(zxy * Vector3::Forward(), Vector3(0, -1, 0));
    // Left-handed: a turn about +Y takes +Z to +X.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
}

TEST(Transform, SetParentKeepsTheWorldPoseUnderRotatedAndScaledParents) {
    Harness h;
    GameObject* parent = h.Create("P");
    parent->transform()->SetPosition({3, -2, 5});
    parent->transform()->SetRotation(Quaternion::Euler(20, 70, -35));
    // The scale is uniform on purpose of the maths: a non-uniform scale above a rotated child
    // gives shear, which position, rotation and scale can't express, so the world pose could not
    // be kept exactly.
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* grand = h.Create("G", parent);
    grand->transform()->SetLocalPosition({1, 1, 1});
    grand->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 45));

    GameObject* child = h.Create("C");
    child->transform()->SetPosition({-4, 7, 1.5f});
    child->transform()->SetRotation(Quaternion::Euler(5, 15, 25));
    child->transform()->SetLocalScale({1, 3, 1});
    Vector3 pos = child->transform()->position();
    Quaternion rot = child->transform()->rotation();

    child->transform()->SetParent(grand->transform(), true);
    ExpectNear(child->transform()->position(), pos);
    ExpectSameRotation(child->transform()->rotation(), rot);
    // The ancestors scale by 2, so keeping a world scale of {1, 3, 1} means the local scale has to
    // become {0.5, 1.5, 0.5}.
    ExpectNear(child->transform()->lossyScale(), {1, 3, 1});
    ExpectNear(grand->transform()->InverseTransformPoint(child->transform()->position()),
               child->transform()->localPosition());

    // Moving the parent carries the child along.
    parent->transform()->SetPosition({0, 0, 0});
    // The parent was about 6.2 units from the origin, and a pure translation of it shifts its
    // descendants by the same distance.
    EXPECT_GT(Vector3::Distance(child->transform()->position(), pos), 1.0f);

    // Without keeping the world pose, local values stay.
    Vector3 local = child->transform()->localPosition();
    // With no parent, local and world space are the same, so the untouched local position becomes
    // the world position. The object also joins the end of the scene's root list.
    child->transform()->SetParent(nullptr, false);
    ExpectNear(child->transform()->position(), local);
    EXPECT_EQ(h.world().activeScene().rootObjects().back(), child);
}

TEST(Transform, HierarchyQueriesAndCycles) {
    Harness h;
    GameObject* root = h.Create("Root");
    GameObject* mask = h.Create("IconMask", root);
    GameObject* icon = h.Create("Icon", mask);
    EXPECT_EQ(root->transform()->Find("IconMask/Icon"), icon->transform());
    EXPECT_EQ(root->transform()->Find("Icon"), nullptr) << "a plain name looks at direct children only";
    EXPECT_EQ(icon->Path(), "Root/IconMask/Icon");
    EXPECT_EQ(h.world().Find("Root/IconMask/Icon"), icon);
    EXPECT_EQ(h.world().Find("Icon"), icon);
    // Accepting this would close a loop, and walks up to the root or down the children would not
    // end. The call returns false and logs an error.
    EXPECT_FALSE(root->transform()->SetParent(icon->transform()));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "descendant"));
    mask->SetActive(false);
    EXPECT_EQ(h.world().Find("Icon"), nullptr) << "finding by name sees active objects only";
    // The object itself is counted: Root, IconMask and Icon. Without inactive objects only Root is
    // left, because Icon is inactive through its parent although its own flag was not changed.
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(false).size(), 1u);

    GameObject* b = h.Create("B", root);
    // Moving B to the front pushes IconMask from index 0 to 1.
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    EXPECT_EQ(mask->transform()->GetSiblingIndex(), 1);
}

TEST(Transform, AxesAndPointsFollowRotationAndScale) {
    Harness h;
    Transform* t = h.Create("T")->transform();
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(t->forward(), Vector3::Right());
    ExpectNear(t->right(), Vector3::Back());
    t->SetLocalScale({2, 1, 1});
    t->SetPosition({1, 0, 0});
    // Scale, then rotate, then translate: (1, 0, 0) becomes (2, 0, 0), the turn takes it to (0, 0,
    // -2), and the position adds 1 to x.
    ExpectNear(t->TransformPoint({1, 0, 0}), {1, 0, -2});
    ExpectNear(t->InverseTransformPoint({1, 0, -2}), {1, 0, 0});
}

// What keeps a value derived from a world matrix trusts this revision: every change that can move the matrix, on the
// object or above it, must move it, and reading must not.
TEST(Transform, WorldRevisionMovesWithEveryChangeThatCanMoveTheWorldMatrix) {
    Harness h;
    GameObject* root = h.Create("R");
    GameObject* mid = h.Create("M", root);
    GameObject* leaf = h.Create("L", mid);
    GameObject* other = h.Create("O");
    Transform* t = leaf->transform();
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"own position", [&] { t->SetLocalPosition({1, 2, 3}); }},
        {"own rotation", [&] { t->SetLocalRotation(Quaternion::Euler(0, 30, 0)); }},
        {"own scale", [&] { t->SetLocalScale({2, 1, 1}); }},
        {"grandparent moved", [&] { root->transform()->SetPosition({0, 5, 0}); }},
        {"parent rotated", [&] { mid->transform()->SetRotation(Quaternion::Euler(10, 0, 0)); }},
        {"re-parented keeping the world pose", [&] { leaf->transform()->SetParent(other->transform(), true); }},
        {"re-parented keeping the local pose", [&] { leaf->transform()->SetParent(mid->transform(), false); }},
        {"world position set to the same", [&] { t->SetPosition(t->position()); }},
    };
    for (auto& c : cases) {
        const uint64_t before = t->worldRevision();
        // A revision of 0 must not occur, so a cache whose stored revision starts at 0 can't match
        // by accident.
        EXPECT_NE(before, 0u) << c.what;
        EXPECT_EQ(t->worldRevision(), before) << "reading moved it, before: " << c.what;
        t->localToWorldMatrix();
        EXPECT_EQ(t->worldRevision(), before) << c.what;
        c.change();
        // Some changes leave the matrix equal, such as setting the same position. The revision
        // still has to move: an extra recompute is harmless, a missed one leaves stale data.
        EXPECT_NE(t->worldRevision(), before) << c.what;
    }
    // A sibling's change leaves it standing.
    const uint64_t settled = t->worldRevision();
    // The new object shares the parent M, so a change that spread upwards or sideways, and not
    // just to descendants, would show here.
    h.Create("S", mid)->transform()->SetLocalPosition({9, 9, 9});
    EXPECT_EQ(t->worldRevision(), settled);
}

}  // namespace
