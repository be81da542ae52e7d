#include "platform/assets/ProceduralMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lip {

namespace {
constexpr float kTau = 6.2831853f;

// Builds triangles whose front side faces the given outward direction, whatever order the corners come in.
struct Builder {
    Mesh& m;
    std::vector<int32_t>* sub;
    int32_t Add(Vector3 p, Vector2 uv) {
        m.vertices.push_back(p);
        m.uv.push_back(uv);
        return static_cast<int32_t>(m.vertices.size() - 1);
    }
    void Tri(int32_t a, int32_t b, int32_t c, Vector3 outward) {
        Vector3 va = m.vertices[static_cast<size_t>(a)], vb = m.vertices[static_cast<size_t>(b)],
                vc = m.vertices[static_cast<size_t>(c)];
        // Front faces are clockwise seen from the front: Cross(b - a, c - a) points out of them.
        if (Vector3::Dot(Vector3::Cross(vb - va, vc - va), outward) < 0) std::swap(b, c);
        sub->insert(sub->end(), {a, b, c});
    }
};

// A surface of revolution around Y through profile points (radius, y), plus flat caps where the profile starts or
// ends off the axis. Hard edges between profile segments come from repeated points.
void Lathe(Mesh& m, std::vector<int32_t>& sub, const std::vector<Vector2>& profile, int segments, bool capBottom,
           bool capTop) {
    Builder b{m, &sub};
    const int rings = static_cast<int>(profile.size());
    std::vector<int32_t> first(static_cast<size_t>(rings));
    for (int i = 0; i < rings; ++i) {
        first[static_cast<size_t>(i)] = static_cast<int32_t>(m.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
            Vector2 p = profile[static_cast<size_t>(i)];
            b.Add({p.x * std::cos(a), p.y, p.x * std::sin(a)},
                  {static_cast<float>(j) / static_cast<float>(segments), static_cast<float>(i) / std::max(1, rings - 1)});
        }
    }
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            int32_t a = first[static_cast<size_t>(i)] + j, c = first[static_cast<size_t>(i + 1)] + j;
            float ang = kTau * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
            float dr = profile[static_cast<size_t>(i + 1)].x - profile[static_cast<size_t>(i)].x;
            float dy = profile[static_cast<size_t>(i + 1)].y - profile[static_cast<size_t>(i)].y;
            // Outward is the profile's normal turned around the axis (the profile runs bottom to top).
            Vector3 out{dy * std::cos(ang), -dr, dy * std::sin(ang)};
            if (std::abs(dy) < 1e-6f && std::abs(dr) < 1e-6f) continue;
            b.Tri(a, a + 1, c, out);
            b.Tri(a + 1, c + 1, c, out);
        }
    auto cap = [&](Vector2 p, Vector3 outward) {
        int32_t centre = b.Add({0, p.y, 0}, {0.5f, 0.5f});
        int32_t ring = static_cast<int32_t>(m.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
            b.Add({p.x * std::cos(a), p.y, p.x * std::sin(a)}, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int j = 0; j < segments; ++j) b.Tri(centre, ring + j, ring + j + 1, outward);
    };
    if (capBottom && profile.front().x > 1e-6f) cap(profile.front(), Vector3::Down());
    if (capTop && profile.back().x > 1e-6f) cap(profile.back(), Vector3::Up());
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

// Ellipsoid vertices of a sphere scaled and moved, added to sub; returns the first vertex index.
int32_t AddEllipsoid(Mesh& m, std::vector<int32_t>& sub, Vector3 centre, Vector3 radii, int lon, int lat) {
    Builder b{m, &sub};
    int32_t first = static_cast<int32_t>(m.vertices.size());
    for (int i = 0; i <= lat; ++i) {
        float v = static_cast<float>(i) / static_cast<float>(lat);
        float phi = v * 3.1415926f;
        for (int j = 0; j <= lon; ++j) {
            float u = static_cast<float>(j) / static_cast<float>(lon);
            float th = u * kTau;
            Vector3 d{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
            b.Add({centre.x + d.x * radii.x, centre.y + d.y * radii.y, centre.z + d.z * radii.z}, {u, v});
        }
    }
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            int32_t a = first + i * (lon + 1) + j, c = a + lon + 1;
            Vector3 mid = (m.vertices[static_cast<size_t>(a)] + m.vertices[static_cast<size_t>(c + 1)]) * 0.5f;
            Vector3 out = mid - centre;
            if (i > 0) b.Tri(a, a + 1, c + 1, out);
            if (i + 1 < lat) b.Tri(a, c + 1, c, out);
        }
    return first;
}
}  // namespace

std::shared_ptr<Mesh> ProceduralMesh::CreateCylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>("Cylinder");
    m->subMeshes.resize(1);
    float h = height * 0.5f;
    Lathe(*m, m->subMeshes[0], {{radius, -h}, {radius, h}}, std::clamp(segments, 3, 256), true, true);
    return Finish(m);
}

std::shared_ptr<Mesh> ProceduralMesh::CreateCapsule(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>("Capsule");
    m->subMeshes.resize(1);
    float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Vector2> profile;
    constexpr int kArc = 8;
    for (int i = 0; i <= kArc; ++i) {
        float a = -1.5707963f + 1.5707963f * static_cast<float>(i) / kArc;
        profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    }
    for (int i = 0; i <= kArc; ++i) {
        float a = 1.5707963f * static_cast<float>(i) / kArc;
        profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    }
    Lathe(*m, m->subMeshes[0], profile, std::clamp(segments, 3, 256), false, false);
    return Finish(m);
}

std::shared_ptr<Mesh> ProceduralMesh::CreateCoin() {
    auto m = std::make_shared<Mesh>("Coin");
    m->subMeshes.resize(1);
    // Built around Y, then turned so the face looks along -Z.
    Lathe(*m, m->subMeshes[0],
          {{0.42f, -0.05f}, {0.5f, -0.05f}, {0.5f, -0.05f}, {0.5f, 0.05f}, {0.5f, 0.05f}, {0.42f, 0.05f}, {0.42f, 0.03f}},
          32, true, true);
    for (auto& v : m->vertices) v = {v.x, -v.z, v.y};  // a quarter turn about X keeps the winding
    return Finish(m);
}

std::shared_ptr<Mesh> ProceduralMesh::CreateLipstickCase() {
    auto m = std::make_shared<Mesh>("LipstickCase");
    m->subMeshes.resize(2);
    Lathe(*m, m->subMeshes[0], {{0.2f, 0.0f}, {0.2f, 0.45f}}, 24, true, false);
    Lathe(*m, m->subMeshes[1], {{0.21f, 0.45f}, {0.21f, 0.6f}, {0.21f, 0.6f}, {0.16f, 0.6f}}, 24, false, false);
    return Finish(m);
}

std::shared_ptr<Mesh> ProceduralMesh::CreateLipstickColor(int shape) {
    shape = std::clamp(shape, 0, kLipstickShapeCount - 1);
    auto m = std::make_shared<Mesh>("LipstickColor" + std::to_string(shape));
    m->subMeshes.resize(1);
    const float r = 0.15f, base = 0.6f, top = 0.95f;
    std::vector<Vector2> profile = {{r, base}, {r, top - 0.12f}};
    if (shape == 1) {  // rounded
        for (int i = 1; i <= 6; ++i) {
            float a = 1.5707963f * static_cast<float>(i) / 6.0f;
            profile.push_back({r * std::cos(a), top - 0.12f + 0.12f * std::sin(a)});
        }
    } else if (shape == 2) {  // pointed
        profile.push_back({0.0f, top + 0.05f});
    } else {  // slanted: a flat top, tilted below
        profile.push_back({r, top});
    }
    Lathe(*m, m->subMeshes[0], profile, 24, true, true);
    if (shape == 0) {
        // Cut the top at a slant: the upper part drops towards -X.
        for (auto& v : m->vertices)
            if (v.y > top - 0.121f) v.y = top - 0.12f + (v.y - (top - 0.12f)) * (0.5f + 0.5f * (v.x / r)) + 0.0f;
    }
    return Finish(m);
}

std::shared_ptr<Mesh> ProceduralMesh::CreateFace() {
    auto m = std::make_shared<Mesh>("Face");
    m->subMeshes.resize(kFaceSubMeshes);
    AddEllipsoid(*m, m->subMeshes[0], {0, 0, 0}, {0.45f, 0.55f, 0.45f}, 32, 24);
    struct Part {
        int32_t first, count;
        Vector3 centre, radii;
    };
    auto added = [&](int32_t first, Vector3 c, Vector3 r) {
        return Part{first, static_cast<int32_t>(m->vertices.size()) - first, c, r};
    };
    std::vector<Part> lids;
    for (float side : {-1.0f, 1.0f}) {
        // Eyeballs stand a little proud of the skin, so the lids have something to close over.
        Vector3 c{0.16f * side, 0.12f, -0.385f};
        Vector3 white{0.075f, 0.056f, 0.042f};
        AddEllipsoid(*m, m->subMeshes[3], c, white, 18, 12);
        // Irises look slightly inwards and down, towards a lipstick held to the lips.
        AddEllipsoid(*m, m->subMeshes[1], {c.x - 0.008f * side, c.y - 0.006f, c.z - 0.036f}, {0.034f, 0.036f, 0.01f},
                     14, 8);
        AddEllipsoid(*m, m->subMeshes[3], {c.x + 0.004f * side, c.y + 0.006f, c.z - 0.044f}, {0.009f, 0.009f, 0.003f},
                     8, 4);  // the catch light
        AddEllipsoid(*m, m->subMeshes[1], {0.17f * side, 0.225f, -0.372f}, {0.078f, 0.014f, 0.02f}, 12, 6);  // brow
        Vector3 lid{white.x * 1.1f, white.y * 1.12f, white.z * 1.2f};
        int32_t first = AddEllipsoid(*m, m->subMeshes[4], c, lid, 18, 12);
        lids.push_back(added(first, c, lid));
    }
    // Two full lips, so an applied shade covers a shape that reads as a mouth.
    Vector3 lc{0, -0.22f, -0.4f};
    int32_t lipsFirst = AddEllipsoid(*m, m->subMeshes[2], {0, -0.2f, -0.402f}, {0.13f, 0.03f, 0.05f}, 24, 10);
    AddEllipsoid(*m, m->subMeshes[2], {0, -0.243f, -0.4f}, {0.12f, 0.036f, 0.052f}, 24, 10);
    const size_t n = m->vertices.size();

    // The lids rest folded up under the brow: each lid vertex keeps a third of its height below the lid's top.
    // Blinking unfolds them back to whole shells over the eyes.
    std::vector<Vector3> blink(n), lips(n);
    for (const Part& l : lids)
        for (int32_t i = l.first; i < l.first + l.count; ++i) {
            Vector3& v = m->vertices[static_cast<size_t>(i)];
            float top = l.centre.y + l.radii.y;
            float open = top - (top - v.y) * kLidRestFold;
            blink[static_cast<size_t>(i)] = {0, v.y - open, 0};
            v.y = open;
        }
    for (size_t i = static_cast<size_t>(lipsFirst); i < n; ++i) {
        Vector3 d = m->vertices[i] - lc;
        lips[i] = {-d.x * 0.25f, d.y * 0.9f, -0.04f};  // narrower, parted and pushed forward
    }
    Finish(m);
    for (int s = 0; s <= kLipsShape; ++s) {
        if (s == kBlinkShape) m->AddBlendShapeFrame("blink", blink);
        else if (s == kLipsShape) m->AddBlendShapeFrame("lips", lips);
        else m->AddBlendShapeFrame("neutral" + std::to_string(s), std::vector<Vector3>(n));
    }
    return m;
}

}  // namespace lip
