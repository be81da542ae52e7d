/*
 * Implements editing, checking, blend-shape baking and simple shape generation for triangle
 * meshes. Geometry lives in parallel per-vertex arrays plus one index list per sub-mesh, and
 * little is checked while it is being filled in; Validate reports the first inconsistency on
 * request. Blend shapes store offsets from the base vertices, and BakeMesh adds them by weight
 * into a second mesh, leaving the source untouched. The Create functions fill the arrays directly
 * and finish with RecalculateBounds.
 */
#include "platform/assets/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace lip {

namespace {
// GetTriangles returns a reference, so its error path needs an empty list that outlives the call.
const std::vector<int32_t> EmptyIndices;

std::string MeshLabel(const Mesh& m) { return "Mesh '" + m.name + "'"; }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

const std::vector<int32_t>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error(MeshLabel(*this) + ": GetTriangles(" + std::to_string(subMesh) + ") with " +
                   std::to_string(subMeshCount()) + " sub-meshes");
        return EmptyIndices;
    }
    return subMeshes[static_cast<size_t>(subMesh)];
}

// Joins the sub-meshes in order into a new vector; the boundaries between them are lost.
std::vector<int32_t> Mesh::triangles() const {
    size_t total = 0;
    for (const auto& s : subMeshes) total += s.size();
    std::vector<int32_t> all;
    all.reserve(total);
    for (const auto& s : subMeshes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// Indices are stored unchecked, so they may be set before the vertices; Validate finds those out
// of range.
void Mesh::SetTriangles(std::vector<int32_t> indices, int subMesh) {
    if (subMesh < 0) {
        Log::Error(MeshLabel(*this) + ": SetTriangles with negative sub-mesh " + std::to_string(subMesh));
        return;
    }
    // Grows the list to reach the requested slot. Setting sub-mesh 3 on a mesh with one leaves 1
    // and 2 present but empty.
    if (subMesh >= subMeshCount()) subMeshes.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes[static_cast<size_t>(subMesh)] = std::move(indices);
    MarkModified();
}

// A negative count is treated as 0. Shrinking discards the index lists past the new end, and
// growing adds empty ones.
void Mesh::SetSubMeshCount(int count) {
    subMeshes.resize(static_cast<size_t>(std::max(count, 0)));
    MarkModified();
}

// The name is kept; blend shapes go too, because their deltas are matched to the vertices by
// position.
void Mesh::Clear() {
    MarkModified();
    vertices.clear();
    normals.clear();
    uv.clear();
    uv2.clear();
    colors.clear();
    subMeshes.clear();
    blendShapes_.clear();
    bounds = {};
}

void Mesh::RecalculateBounds() {
    MarkModified();
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from the first vertex instead of zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 mn = vertices[0], mx = vertices[0];
    for (const Vector3& v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds.SetMinMax(mn, mx);
}

// Sums the face vectors at each vertex and normalises at the end, so triangles sharing a vertex
// are shaded smoothly. Vertices duplicated at the same position are not merged, which keeps hard
// edges hard.
void Mesh::RecalculateNormals() {
    MarkModified();
    const size_t n = vertices.size();
    std::vector<Vector3> sum(n);
    for (const auto& list : subMeshes) {
        // The bound skips one or two leftover indices at the end of a list.
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            int32_t a = list[t], b = list[t + 1], c = list[t + 2];
            // A triangle with a bad index is skipped whole, before anything is read or written
            // through it.
            if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
                static_cast<size_t>(c) >= n)
                continue;
            // Unnormalised cross product: its length is twice the area, which weights big faces more.
            Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            sum[a] += face;
            sum[b] += face;
            sum[c] += face;
        }
    }
    normals.resize(n);
    for (size_t i = 0; i < n; ++i) normals[i] = sum[i].Normalized();
}

// Returns an empty string when no problem is found, otherwise a description of the first one.
std::string Mesh::Validate() const {
    const size_t n = vertices.size();
    auto lengthError = [&](const char* what, size_t size) -> std::string {
        // An empty array means the attribute is absent, which is allowed; a filled one needs one
        // entry per vertex.
        if (size == 0 || size == n) return {};
        return std::string(what) + " has " + std::to_string(size) + " entries for " + std::to_string(n) +
               " vertices";
    };
    for (size_t i = 0; i < n; ++i)
        if (!Finite(vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
    if (auto e = lengthError("normals", normals.size()); !e.empty()) return e;
    if (auto e = lengthError("uv", uv.size()); !e.empty()) return e;
    if (auto e = lengthError("uv2", uv2.size()); !e.empty()) return e;
    if (auto e = lengthError("colors", colors.size()); !e.empty()) return e;
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& list = subMeshes[s];
        if (list.size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " has " + std::to_string(list.size()) +
                   " indices, not a multiple of 3";
        for (size_t i = 0; i < list.size(); ++i) {
            // The negative test must come before the cast, which would turn -1 into a huge number
            // and hide the sign.
            if (list[i] < 0 || static_cast<size_t>(list[i]) >= n)
                return "sub-mesh " + std::to_string(s) + " index " + std::to_string(i) + " is " +
                       std::to_string(list[i]) + ", outside 0.." + std::to_string(static_cast<long long>(n) - 1);
        }
    }
    for (const auto& shape : blendShapes_) {
        if (shape.deltaVertices.size() != n)
            return "blend shape '" + shape.name + "' has " + std::to_string(shape.deltaVertices.size()) +
                   " vertex deltas for " + std::to_string(n) + " vertices";
        // Normal deltas are optional, unlike the vertex deltas above.
        if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != n)
            return "blend shape '" + shape.name + "' has " + std::to_string(shape.deltaNormals.size()) +
                   " normal deltas for " + std::to_string(n) + " vertices";
    }
    return {};
}

// The vertices must be in place first, as the deltas are measured against their count. The order
// of adding fixes the shape's index, which is also the position of its weight in BakeMesh.
bool Mesh::AddBlendShapeFrame(const std::string& shapeName, std::vector<Vector3> deltaVertices,
                              std::vector<Vector3> deltaNormals) {
    if (GetBlendShapeIndex(shapeName) >= 0) {
        Log::Error(MeshLabel(*this) + ": blend shape '" + shapeName + "' already exists");
        return false;
    }
    if (deltaVertices.size() != vertices.size() ||
        (!deltaNormals.empty() && deltaNormals.size() != vertices.size())) {
        Log::Error(MeshLabel(*this) + ": blend shape '" + shapeName + "' has " +
                   std::to_string(deltaVertices.size()) + " vertex / " + std::to_string(deltaNormals.size()) +
                   " normal deltas for " + std::to_string(vertices.size()) + " vertices");
        return false;
    }
    blendShapes_.push_back({shapeName, std::move(deltaVertices), std::move(deltaNormals)});
    return true;
}

int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

std::string Mesh::GetBlendShapeName(int index) const {
    if (index < 0 || index >= blendShapeCount()) return {};
    return blendShapes_[static_cast<size_t>(index)].name;
}

// Overwrites the geometry of out but leaves its name. Baking into itself is refused because the
// result would replace the base shape and drop the blend shapes.
void Mesh::BakeMesh(const std::vector<float>& weights, Mesh& out) const {
    if (&out == this) {
        Log::Error(MeshLabel(*this) + ": BakeMesh into itself");
        return;
    }
    out.vertices = vertices;
    out.normals = normals;
    out.uv = uv;
    out.uv2 = uv2;
    out.colors = colors;
    out.subMeshes = subMeshes;
    // The deltas are already folded into the baked vertices, so keeping the shapes would let them
    // be applied twice.
    out.blendShapes_.clear();

    const size_t n = vertices.size();
    bool normalsMoved = false;
    // Surplus weights are ignored, and shapes without a weight stay at rest.
    const size_t shapes = std::min(weights.size(), blendShapes_.size());
    for (size_t s = 0; s < shapes; ++s) {
        // Weights are percentages: 50 gives 0.5, so a delta of (0, 2, 0) moves its vertex by (0,
        // 1, 0). They are not clamped, so 150 overshoots the shape and negative values push the
        // opposite way.
        float w = weights[s] / 100.0f;
        if (w == 0.0f || !std::isfinite(w)) continue;
        const BlendShapeFrame& shape = blendShapes_[s];
        // AddBlendShapeFrame checked the lengths, but the public arrays may have changed since.
        if (shape.deltaVertices.size() == n)
            for (size_t i = 0; i < n; ++i) out.vertices[i] += shape.deltaVertices[i] * w;
        if (shape.deltaNormals.size() == n && out.normals.size() == n) {
            for (size_t i = 0; i < n; ++i) out.normals[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    // Normalised once after the last shape. Doing it inside the loop would make the result depend
    // on the order of the shapes.
    if (normalsMoved)
        for (Vector3& nrm : out.normals) nrm = nrm.Normalized();
    // The bounds must follow the moved vertices; this call also runs MarkModified on out, whose
    // arrays were assigned directly above.
    out.RecalculateBounds();
}

std::shared_ptr<Mesh> Mesh::Baked(const std::vector<float>& weights, std::string bakedName) const {
    auto out = std::make_shared<Mesh>(std::move(bakedName));
    BakeMesh(weights, *out);
    return out;
}

// ---- simple shapes ----
// Triangles are wound clockwise as seen from the front; Cross(b - a, c - a) then points out of the face.

std::shared_ptr<Mesh> Mesh::CreateQuad(float width, float height) {
    auto m = std::make_shared<Mesh>("Quad");
    float hw = width * 0.5f, hh = height * 0.5f;
    m->vertices = {{-hw, -hh, 0}, {hw, -hh, 0}, {-hw, hh, 0}, {hw, hh, 0}};
    m->normals.assign(4, Vector3::Back());
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // For the first triangle, the edges 0 to 2 and 0 to 1 have the cross product (0, 0, -width *
    // height), which agrees with the normals.
    m->subMeshes = {{0, 2, 1, 2, 3, 1}};
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int segmentsX, int segmentsZ) {
    // At least one segment avoids dividing by zero below. The upper limit gives at most 1025 *
    // 1025 vertices, well within int32_t.
    segmentsX = std::clamp(segmentsX, 1, 1024);
    segmentsZ = std::clamp(segmentsZ, 1, 1024);
    auto m = std::make_shared<Mesh>("Plane");
    const int rowLen = segmentsX + 1;
    // Both loops include their end value, as n segments need n + 1 vertices. A 2 by 1 plane has 6
    // vertices and 12 indices.
    for (int j = 0; j <= segmentsZ; ++j) {
        for (int i = 0; i <= segmentsX; ++i) {
            float u = static_cast<float>(i) / segmentsX, v = static_cast<float>(j) / segmentsZ;
            m->vertices.push_back({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth});
            m->normals.push_back(Vector3::Up());
            m->uv.push_back({u, v});
        }
    }
    std::vector<int32_t> idx;
    idx.reserve(static_cast<size_t>(segmentsX) * segmentsZ * 6);
    for (int j = 0; j < segmentsZ; ++j) {
        for (int i = 0; i < segmentsX; ++i) {
            // The corners of one cell, with b and c in the next row. With two segments across,
            // rowLen is 3 and the second cell has a = 1, b = 4, c = 5, d = 2.
            int32_t a = j * rowLen + i, b = a + rowLen, c = b + 1, d = a + 1;
            idx.insert(idx.end(), {a, b, c, a, c, d});
        }
    }
    m->subMeshes = {std::move(idx)};
    m->RecalculateBounds();
    return m;
}

// Faces don't share vertices, since each corner needs a different normal and texture position per
// face. That makes 24 vertices and 36 indices.
std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    auto m = std::make_shared<Mesh>("Cube");
    const float h = size * 0.5f;
    // Per face: outward normal and the "up" direction of its texture; "right" follows so that the picture reads
    // unmirrored from outside.
    const Vector3 faces[6][2] = {
        {Vector3::Back(), Vector3::Up()},    {Vector3::Forward(), Vector3::Up()},
        {Vector3::Left(), Vector3::Up()},    {Vector3::Right(), Vector3::Up()},
        {Vector3::Up(), Vector3::Forward()}, {Vector3::Down(), Vector3::Back()},
    };
    std::vector<int32_t> idx;
    for (const auto& f : faces) {
        // For the back face, (0, 0, -1) crossed with (0, 1, 0) gives (1, 0, 0), so u grows towards
        // +X.
        Vector3 n = f[0], up = f[1], right = Vector3::Cross(n, up);
        // Taken before the face's four vertices are added, so it is the index of the first of
        // them.
        int32_t base = m->vertexCount();
        for (int t = 0; t < 2; ++t) {
            for (int s = 0; s < 2; ++s) {
                float fs = s ? 1.0f : -1.0f, ft = t ? 1.0f : -1.0f;
                // The sum has components of 1 or -1, so scaling by half the size places the
                // corner; a cube of size 2 reaches from -1 to 1.
                m->vertices.push_back((n + right * fs + up * ft) * h);
                m->normals.push_back(n);
                m->uv.push_back({static_cast<float>(s), static_cast<float>(t)});
            }
        }
        idx.insert(idx.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    m->subMeshes = {std::move(idx)};
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int longitudeSegments, int latitudeSegments) {
    // Three columns and two bands are the fewest that enclose a volume.
    const int lon = std::clamp(longitudeSegments, 3, 1024);
    const int lat = std::clamp(latitudeSegments, 2, 1024);
    auto m = std::make_shared<Mesh>("Sphere");
    // Rings between the poles repeat the seam column with u = 1; each pole gets one copy per column, at the
    // middle of the column's u span, so the cap triangles don't smear the texture.
    auto rowStart = [&](int j) { return j == 0 ? 0 : lon + (j - 1) * (lon + 1); };
    // With 4 columns and 3 bands, the rows start at 0, 4, 9 and 14 and the sphere has 18 vertices.
    // The loop must add exactly as many per row as rowStart assumes, or the indices below point at
    // the wrong ring.
    for (int j = 0; j <= lat; ++j) {
        const bool pole = j == 0 || j == lat;
        float v = static_cast<float>(j) / lat;
        float theta = (v - 0.5f) * MathUtil::PI;  // -90 degrees at the bottom pole
        // The poles get exact values, because the cosine of a rounded 90 degrees is not quite zero
        // and would spread their copies off the axis.
        float cl = pole ? 0.0f : std::cos(theta), sl = pole ? (j == 0 ? -1.0f : 1.0f) : std::sin(theta);
        const int columns = pole ? lon : lon + 1;
        for (int i = 0; i < columns; ++i) {
            float u = (static_cast<float>(i) + (pole ? 0.5f : 0.0f)) / lon;
            float phi = u * 2.0f * MathUtil::PI;
            // u grows to the right for a viewer outside the sphere; u = 0 faces -Z.
            Vector3 n{cl * std::sin(phi), sl, -cl * std::cos(phi)};
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({u, v});
        }
    }
    std::vector<int32_t> idx;
    for (int j = 0; j < lat; ++j) {
        for (int i = 0; i < lon; ++i) {
            // The bands touching a pole need one triangle per column, the others two. With 4
            // columns and 3 bands that is 4 + 8 + 4 = 16 triangles.
            if (j == 0) {
                int32_t pole = rowStart(0) + i, tl = rowStart(1) + i;
                idx.insert(idx.end(), {tl, tl + 1, pole});
            } else if (j == lat - 1) {
                int32_t bl = rowStart(j) + i, pole = rowStart(lat) + i;
                idx.insert(idx.end(), {bl, pole, bl + 1});
            } else {
                // In the last column, br and tr land on the repeated seam vertices, so the index
                // needs no wrap-around and u runs up to 1 instead of jumping back to 0.
                int32_t bl = rowStart(j) + i, br = bl + 1, tl = rowStart(j + 1) + i, tr = tl + 1;
                idx.insert(idx.end(), {bl, tl, br, tl, tr, br});
            }
        }
    }
    m->subMeshes = {std::move(idx)};
    m->RecalculateBounds();
    return m;
}

}  // namespace lip
