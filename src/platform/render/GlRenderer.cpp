#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Sprite.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/motion/ParticleSystem.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ExitMotion.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"

namespace lip {

namespace {
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
// World units per font pixel of a text mesh at characterSize 1.
constexpr float kTextMeshUnitsPerPixel = 0.01f;
constexpr int64_t kEvictAfterFrames = 120;
// How far a blob shadow sits off its object, away from the light, in halves of its size.
constexpr float kShadowLean = 0.25f;

void SetAttribPointers() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

constexpr int kFloatsPerInstance = 25;  // model 4x4, normal 3x3

// The normal matrix of m, nine floats column-major at `o`: the cofactor matrix of its upper 3x3, which is the inverse
// transpose up to a positive scale (the determinant) that the shader's normalize removes, so no inverse per object.
void NormalMatrix(const Matrix4x4& m, float* o) {
    auto a = [&](int r, int c) { return m.At(r, c); };
    float c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (col + 1) % 3, c2 = (col + 2) % 3;
            c[r][col] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    float det = a(0, 0) * c[0][0] + a(0, 1) * c[0][1] + a(0, 2) * c[0][2];
    float sign = det < 0 ? -1.0f : 1.0f;  // a mirrored object keeps its normals pointing out
    // Column-major: column j holds row j's cofactors of the transpose, i.e. cofactor(row, col) at [col][row].
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < 3; ++r) *o++ = sign * c[r][col];
}

// One instance's kFloatsPerInstance floats at `out`: the model matrix, then its normal matrix, copied where one was
// kept for it, else worked out.
void WriteInstance(float* out, const Matrix4x4& m, const float* normal) {
    std::memcpy(out, &m.m[0][0], 16 * sizeof(float));
    if (normal) std::memcpy(out + 16, normal, 9 * sizeof(float));
    else NormalMatrix(m, out + 16);
}

// Enabling the attributes and their divisors is vertex-array state, so `setUp` is needed once per vertex array;
// the pointers move with every run of instances.
void SetInstancePointers(size_t firstInstance, bool setUp) {
    const GLsizei stride = kFloatsPerInstance * sizeof(float);
    const size_t base = firstInstance * kFloatsPerInstance * sizeof(float);
    for (int i = 0; i < 4; ++i) {
        if (setUp) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
    }
    for (int i = 0; i < 3; ++i) {
        if (setUp) {
            glEnableVertexAttribArray(8 + i);
            glVertexAttribDivisor(8 + i, 1);
        }
        glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + (16 + i * 3) * sizeof(float)));
    }
}

// With vertex-attribute bindings (GL 4.3, or GL_ARB_vertex_attrib_binding on a 3.3 context) the instance attributes'
// layout is vertex-array state, set once per vertex array, and a run of instances only moves where one binding reads
// from: one call per draw in place of a buffer bind and seven pointers. The binding is past those the mesh's own
// attributes 0 to 3 take through glVertexAttribPointer.
constexpr GLuint kInstanceBinding = 4;

void SetInstanceFormat() {
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribFormat(4 + i, 4, GL_FLOAT, GL_FALSE, i * 4 * sizeof(float));
        glVertexAttribBinding(4 + i, kInstanceBinding);
    }
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(8 + i);
        glVertexAttribFormat(8 + i, 3, GL_FLOAT, GL_FALSE, (16 + i * 3) * sizeof(float));
        glVertexAttribBinding(8 + i, kInstanceBinding);
    }
    glVertexBindingDivisor(kInstanceBinding, 1);
}

// Geometry without instance data (UI, particles, text) is already in world or screen space.
void SetIdentityInstance() {
    for (int i = 0; i < 4; ++i) glVertexAttrib4f(4 + i, i == 0, i == 1, i == 2, i == 3);
    for (int i = 0; i < 3; ++i) glVertexAttrib3f(8 + i, i == 0, i == 1, i == 2);
}

void Uniform(int loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, &m.m[0][0]);
}
void Uniform(int loc, Color c) {
    if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}
void Uniform(int loc, Vector3 v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}


// The six planes of a view-projection's clip cube, inside where ax + by + cz + d >= 0, held by component in two
// groups of four lanes; the last two lanes are planes nothing lies outside of (0x + 0y + 0z + 1). The view tests take
// all planes at once: a loop leaving at the first plane a thing is outside of cost more in mispredicted branches
// than the planes it skipped.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int __attribute__((vector_size(16)));
struct Frustum {
    Lanes a[2], b[2], c[2], d[2];
    Lanes absA[2], absB[2], absC[2];  // |a|, |b|, |c|: a box's reach along each plane's normal, per unit of half extent
    Lanes length[2];                  // of (a, b, c): a sphere's reach, per unit of radius
};
Frustum FrustumOf(const Matrix4x4& vp) {
    Frustum f{};
    f.d[1][2] = f.d[1][3] = 1;
    int k = 0;
    for (int row = 0; row < 3; ++row)
        for (float sign : {1.0f, -1.0f}) {
            float p[4];
            for (int c = 0; c < 4; ++c) p[c] = vp.At(3, c) + sign * vp.At(row, c);
            const int g = k / 4, l = k % 4;
            f.a[g][l] = p[0], f.b[g][l] = p[1], f.c[g][l] = p[2], f.d[g][l] = p[3];
            f.absA[g][l] = std::abs(p[0]), f.absB[g][l] = std::abs(p[1]), f.absC[g][l] = std::abs(p[2]);
            f.length[g][l] = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            ++k;
        }
    return f;
}
bool AnyLane(LaneMask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
// The world box around the local box [mn, mx] placed by `model`: its centre and half extents.
void PlaceBox(const Matrix4x4& model, Vector3 mn, Vector3 mx, Vector3& c, Vector3& e) {
    const Vector3 lc = (mn + mx) * 0.5f, le = (mx - mn) * 0.5f;
    c = model.MultiplyPoint3x4(lc);
    float* ev = &e.x;
    for (int r = 0; r < 3; ++r)
        ev[r] = std::abs(model.At(r, 0)) * le.x + std::abs(model.At(r, 1)) * le.y + std::abs(model.At(r, 2)) * le.z;
}
// Whether the sphere of centre c and radius r lies wholly outside one of the planes.
bool Outside(const Frustum& f, Vector3 c, float r) {
    LaneMask out{};
    for (int g = 0; g < 2; ++g) out |= f.a[g] * c.x + f.b[g] * c.y + f.c[g] * c.z + f.d[g] < -r * f.length[g];
    return AnyLane(out);
}
// Whether the world box of centre c and half extents e lies wholly outside one of the planes.
bool Outside(const Frustum& f, Vector3 c, Vector3 e) {
    LaneMask out{};
    for (int g = 0; g < 2; ++g) {
        const Lanes d = f.a[g] * c.x + f.b[g] * c.y + f.c[g] * c.z + f.d[g];
        const Lanes r = f.absA[g] * e.x + f.absB[g] * e.y + f.absC[g] * e.z;
        out |= d < -r;
    }
    return AnyLane(out);
}
}  // namespace

GlRenderer::GlRenderer() {
    static std::atomic<uint64_t> made{0};
    rendererId_ = ++made;
}

GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (auto* map : {&meshes_}) {
        for (auto& [k, g] : *map) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
    }
    for (auto& [k, g] : dynamicMeshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteVertexArrays(1, &flatVao_);
    stream_.Release();
}

bool GlRenderer::Init(const std::filesystem::path& fontFile) {
    if (!lit_.Build(GlProgram::Kind::Lit) || !unlit_.Build(GlProgram::Kind::Unlit) || !sky_.Build(GlProgram::Kind::Sky))
        return false;
    white_ = Texture2D::White();
    white_->Apply(false);
    // A soft round dot for particles.
    particleDot_ = std::make_shared<Texture2D>(32, 32, TextureFormat::RGBA32, false, "particle dot");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            particleDot_->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
        }
    particleDot_->wrapMode = TextureWrapMode::Clamp;
    particleDot_->Apply(false);
    // A shadow keeps a solid core and softens only towards its rim.
    shadowDot_ = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA32, false, "shadow dot");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
            float a = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) / 0.6f, 0.0f, 1.0f);
            shadowDot_->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
        }
    shadowDot_->wrapMode = TextureWrapMode::Clamp;
    shadowDot_->Apply(false);
    if (!fontFile.empty()) font_.Load(fontFile);
    attribBinding_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_vertex_attrib_binding");
    glGenVertexArrays(1, &dynVao_);
    glGenVertexArrays(1, &flatVao_);
    glBindVertexArray(flatVao_);
    for (int a : {0, 2, 3}) glEnableVertexAttribArray(a);
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

void GlRenderer::SetViewport(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void GlRenderer::OnRender() { RenderFrame(); }

void GlRenderer::SetupState() {
    glViewport(0, 0, width_, height_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::RenderFrame() {
    if (!ready_) return;
    ++frame_;
    stats_ = {};
    const int64_t allocationsBefore = stream_.storageAllocations();
    stream_.BeginFrame();
    SetupState();
    std::vector<Camera*>& cameras = cameras_;
    Camera::AllCameras(cameras);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool first = true;
    for (Camera* c : cameras) {
        DrawCamera(*c, first);
        first = false;
    }
    DrawUi();
    stream_.EndFrame();
    stats_.bufferAllocations += static_cast<int>(stream_.storageAllocations() - allocationsBefore);
    if (frame_ % kEvictAfterFrames == 0) Collect();
}

size_t GlRenderer::glObjectCount() const {
    // Each mesh holds a vertex array, a vertex buffer and an index buffer; the renderer's own two vertex arrays add two.
    return 3 * (meshes_.size() + dynamicMeshes_.size()) + textures_.size() + stream_.bufferCount() + 2;
}

void GlRenderer::DrawCamera(Camera& camera, bool first) {
    SetupState();
    if (first) {
        Color bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    Matrix4x4 view = camera.worldToCameraMatrix();
    Matrix4x4 viewProj = camera.projectionMatrix() * view;
    Vector3 camPos = camera.transform()->position();
    fogColor_ = camera.backgroundColor;

    items_.clear();
    CollectRenderers(camera, view, items_);
    DrawItems(items_, viewProj, camPos, first && drawSky ? &camera : nullptr);
    cameraPos_ = camPos;
    if (drawShadows) DrawShadows(viewProj);
    DrawTextMeshes(camera, viewProj);
    DrawParticles(camera, viewProj);
}

void GlRenderer::CollectRenderers(Camera& camera, const Matrix4x4& view, std::vector<DrawItem>& out) {
    World* world = Engine::Current() ? &Engine::Current()->world() : nullptr;
    if (!world) return;
    const int mask = camera.cullingMask;
    // What lies outside the view costs neither instance data nor draws; a runner level is mostly out of view.
    const Frustum frustum = FrustumOf(camera.projectionMatrix() * view);
    auto add = [&](Renderer& r, GpuMesh* g, const Mesh& mesh, MeshRenderer::GpuSlot* slot) {
        const auto& mats = r.sharedMaterials();
        if (mats.empty() || !g) return;
        const Transform& t = *r.transform();
        const Matrix4x4& model = t.localToWorldMatrix();
        Vector3 c, e;
        const float* normal = nullptr;
        if (!slot) {
            PlaceBox(model, g->boxMin, g->boxMax, c, e);
        } else {
            // Most of a level stands still: its world boxes and normal matrices are worked out once, not every frame.
            const uint64_t revision = t.worldRevision();
            if (slot->worldRevision != revision || slot->boxMin != g->boxMin || slot->boxMax != g->boxMax) {
                PlaceBox(model, g->boxMin, g->boxMax, slot->centre, slot->extent);
                NormalMatrix(model, slot->normal);
                slot->worldRevision = revision;
                slot->boxMin = g->boxMin;
                slot->boxMax = g->boxMax;
            }
            c = slot->centre;
            e = slot->extent;
            normal = slot->normal;
        }
        if (Outside(frustum, c, e)) return;
        Vector3 centre = model.MultiplyPoint3x4(mesh.bounds.center);
        float depth = view.MultiplyPoint3x4(centre).z;
        ++stats_.objects;
        for (int s = 0; s < static_cast<int>(g->subMeshes.size()); ++s) {
            const Material* m = mats[static_cast<size_t>(std::min<int>(s, static_cast<int>(mats.size()) - 1))].get();
            if (!m) continue;
            out.push_back({g, s, m, model, normal, depth, !m->unlitShader(),
                           m->renderQueue >= Material::TransparentQueue || m->blendingShader(), m->renderQueue});
        }
    };
    // The registries hold only live renderers, so the cost follows what is shown, not what the scene holds.
    // Each renderer leads to its filter, mesh, GPU copy and materials, all in different places; waiting on each in
    // turn was most of this walk, so they are asked for a few renderers ahead, each once what points to it is in.
    auto ahead = [](const MeshRenderer& r, int stage) {
        const char* self = reinterpret_cast<const char*>(&r);
        if (stage == 0) {
            for (size_t at = 64; at < sizeof(MeshRenderer); at += 64) __builtin_prefetch(self + at);
            return;
        }
        const MeshFilter* f = r.knownFilter();
        const auto& mats = r.sharedMaterials();
        if (stage == 1) {
            if (f) __builtin_prefetch(&f->sharedMesh);
            if (!mats.empty()) __builtin_prefetch(mats.data());
            __builtin_prefetch(r.gpuSlot.gpu);  // perhaps stale: a prefetch only asks, it never faults
            return;
        }
        if (f && f->sharedMesh) __builtin_prefetch(f->sharedMesh.get());
        if (!mats.empty() && mats[0]) __builtin_prefetch(mats[0].get());
    };
    world->ForEachLive<MeshRenderer>(
        [&](MeshRenderer* r) {
            if (!((mask >> r->gameObject()->layer()) & 1)) return;
            MeshFilter* f = r->filter();
            if (f && f->sharedMesh) add(*r, Upload(*r, f->sharedMesh), *f->sharedMesh, &r->gpuSlot);
        },
        ahead);
    world->ForEachLive<SkinnedMeshRenderer>([&](SkinnedMeshRenderer* r) {
        if (!r->sharedMesh || !((mask >> r->gameObject()->layer()) & 1)) return;
        if (const Mesh* posed = r->posedMesh()) {
            GpuMesh& g = dynamicMeshes_[r->GetInstanceID()];
            // A pose that did not change since the last frame is not sent again.
            if (!g.vao || g.source != posed || g.revision != posed->revision()) FillMesh(g, *posed);
            g.lastUsed = frame_;
            add(*r, &g, *posed, nullptr);
        }
    });
}

void GlRenderer::DrawItems(std::vector<DrawItem>& items, const Matrix4x4& viewProj, Vector3 cameraPos, Camera* sky) {
    // Opaque first, grouped by queue, program and material so state changes only between batches; then the
    // transparent ones from far to near. The items stay put: keys of plain integers are sorted, each with its item's
    // index as the last word, so ties keep the gathering order. Comparing items through their indices cost several
    // times more.
    std::vector<SortKey>& keys = sortKeys_;
    keys.resize(items.size());
    for (uint32_t k = 0; k < keys.size(); ++k) {
        const DrawItem& it = items[k];
        SortKey& key = keys[k];
        const uint64_t queue = static_cast<uint32_t>(it.queue) ^ 0x80000000u;  // signed order as unsigned
        key.transparent = it.transparent;
        if (it.transparent) {
            uint32_t d;
            std::memcpy(&d, &it.depth, sizeof d);
            d = (d & 0x80000000u) ? ~d : d | 0x80000000u;  // the float's order as unsigned
            key.order = queue << 32 | static_cast<uint32_t>(~d);  // far first
            key.material = key.mesh = 0;
            key.subMesh = 0;
        } else {
            key.order = queue << 32 | (it.lit ? 0u : 1u);
            key.material = reinterpret_cast<uintptr_t>(it.material);
            key.mesh = reinterpret_cast<uintptr_t>(it.mesh);
            key.subMesh = static_cast<uint32_t>(it.subMesh);
        }
        key.index = k;
    }
    auto less = [](const SortKey& a, const SortKey& b) {
        if (a.transparent != b.transparent) return a.transparent < b.transparent;
        if (a.order != b.order) return a.order < b.order;
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.index < b.index;
    };
    // The registries gather in a stable order, so this camera's order of last frame mostly sorts this frame's keys
    // too. The keys are all distinct (the index breaks ties), so an order under which each key is less than the next
    // is the one sort would give, and checking that is linear.
    if (drawOrderFrame_ != frame_) {
        drawOrderFrame_ = frame_;
        drawOrderPass_ = 0;
    }
    if (drawOrders_.size() <= drawOrderPass_) drawOrders_.resize(drawOrderPass_ + 1);
    std::vector<uint32_t>& order = drawOrders_[drawOrderPass_++];
    bool sorted = order.size() == keys.size();
    for (size_t k = 1; sorted && k < order.size(); ++k) sorted = less(keys[order[k - 1]], keys[order[k]]);
    if (!sorted) {
        ++stats_.orderSorts;
        std::sort(keys.begin(), keys.end(), less);
        order.resize(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].index;
    }
    if (items.empty()) {
        if (sky) DrawSky(*sky);
        return;
    }
    instanceData_.resize(items.size() * kFloatsPerInstance);
    for (size_t k = 0; k < order.size(); ++k) {
        const DrawItem& it = items[order[k]];
        WriteInstance(&instanceData_[k * kFloatsPerInstance], it.model, it.normal);
    }
    const unsigned instances = stream_.Upload(instanceData_.data(), instanceData_.size() * sizeof(float));

    const GlProgram* current = nullptr;
    const Material* currentMat = nullptr;
    bool blending = false;
    for (size_t i = 0; i < items.size();) {
        const DrawItem& it = items[order[i]];
        // A run of the same mesh, sub-mesh and material is one instanced draw.
        size_t end = i + 1;
        while (end < items.size() && items[order[end]].mesh == it.mesh && items[order[end]].subMesh == it.subMesh &&
               items[order[end]].material == it.material && items[order[end]].transparent == it.transparent)
            ++end;
        if (sky && it.transparent) {
            // The sky goes in after the opaque world, so the depth test spares the pixels that hide it, and before
            // anything blended, which must show it through.
            DrawSky(*sky);
            sky = nullptr;
            current = nullptr;
        }
        const GlProgram* p = it.lit ? &lit_ : &unlit_;
        if (p != current) {
            current = p;
            currentMat = nullptr;
            glUseProgram(p->id());
            Uniform(p->viewProj, viewProj);
            Uniform(p->lightDir, lightDirection.Normalized());
            Uniform(p->lightColor, Vector3{lightColor.r, lightColor.g, lightColor.b});
            Uniform(p->ambient, Vector3{ambientColor.r, ambientColor.g, ambientColor.b});
            Uniform(p->cameraPos, cameraPos);
            SetFog(*p, cameraPos, true);
            if (p->tex >= 0) glUniform1i(p->tex, 0);
        }
        if (it.transparent != blending) {
            blending = it.transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        if (it.material != currentMat) {
            currentMat = it.material;
            ++stats_.materialSwitches;
            const Material::Surface& m = it.material->surface();
            Uniform(p->color, m.hasColor ? m.color : Color::White());
            Uniform(p->rimColor, m.hasRim ? m.rim : Color::Clear());
            if (p->texST >= 0) glUniform4f(p->texST, m.scale.x, m.scale.y, m.offset.x, m.offset.y);
            bool alphaOnly = BindTexture(m.texture ? std::shared_ptr<const Texture2D>(m.texture)
                                                   : std::shared_ptr<const Texture2D>(white_));
            if (p->alphaFromRed >= 0) glUniform1i(p->alphaFromRed, alphaOnly ? 1 : 0);
        }
        glBindVertexArray(it.mesh->vao);
        if (attribBinding_) {
            if (!it.mesh->instanced) SetInstanceFormat();
            glBindVertexBuffer(kInstanceBinding, instances, static_cast<GLintptr>(i * kFloatsPerInstance * sizeof(float)),
                               kFloatsPerInstance * sizeof(float));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, instances);
            SetInstancePointers(i, !it.mesh->instanced);
        }
        it.mesh->instanced = true;
        auto [first, count] = it.mesh->subMeshes[static_cast<size_t>(it.subMesh)];
        if (count > 0) {
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)),
                                    static_cast<GLsizei>(end - i));
            ++stats_.drawCalls;
        }
        i = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (sky) DrawSky(*sky);
}

void GlRenderer::FillMesh(GpuMesh& g, const Mesh& mesh) {
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const size_t n = mesh.vertices.size();
    const bool hasN = mesh.normals.size() == n, hasUv = mesh.uv.size() == n, hasC = mesh.colors.size() == n;
    std::vector<float>& v = fillVertices_;
    v.resize(n * kFloatsPerVertex);
    g.boxMin = n ? mesh.vertices[0] : Vector3{};
    g.boxMax = g.boxMin;
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * kFloatsPerVertex];
        Vector3 p = mesh.vertices[i];
        g.boxMin = Vector3::Min(g.boxMin, p);
        g.boxMax = Vector3::Max(g.boxMax, p);
        Vector3 nn = hasN ? mesh.normals[i] : Vector3{0, 1, 0};
        Vector2 uv = hasUv ? mesh.uv[i] : Vector2{0, 0};
        Color c = hasC ? mesh.colors[i] : Color::White();
        o[0] = p.x; o[1] = p.y; o[2] = p.z;
        o[3] = nn.x; o[4] = nn.y; o[5] = nn.z;
        o[6] = uv.x; o[7] = uv.y;
        o[8] = c.r; o[9] = c.g; o[10] = c.b; o[11] = c.a;
    }
    std::vector<uint32_t>& idx = fillIndices_;
    idx.clear();
    g.subMeshes.clear();
    for (const auto& sub : mesh.subMeshes) {
        int first = static_cast<int>(idx.size());
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            int32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            // Bad indices would read outside the buffer on the GPU; such triangles are skipped.
            if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
                static_cast<size_t>(c) >= n)
                continue;
            idx.push_back(static_cast<uint32_t>(a));
            idx.push_back(static_cast<uint32_t>(b));
            idx.push_back(static_cast<uint32_t>(c));
        }
        g.subMeshes.emplace_back(first, static_cast<int>(idx.size()) - first);
    }
    glBindVertexArray(g.vao);
    // A whole rewrite lets the driver swap in fresh storage rather than wait for draws that read the old one; only a
    // change of size counts as new storage for the stats.
    auto fill = [&](GLenum target, unsigned buffer, size_t& held, const void* data, size_t bytes) {
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        if (bytes != held) ++stats_.bufferAllocations;
        held = bytes;
    };
    fill(GL_ARRAY_BUFFER, g.vbo, g.vertexBytes, v.data(), v.size() * sizeof(float));
    fill(GL_ELEMENT_ARRAY_BUFFER, g.ibo, g.indexBytes, idx.data(), idx.size() * sizeof(uint32_t));
    SetAttribPointers();
    glBindVertexArray(0);
    g.vertexCount = n;
    g.indexCount = 0;
    for (const auto& sub : mesh.subMeshes) g.indexCount += sub.size();
    g.source = &mesh;
    g.revision = mesh.revision();
}

uint64_t GlRenderer::SlotKey() const {
    return rendererId_ << 32 | static_cast<uint64_t>((frame_ - 1) / kEvictAfterFrames + 1);
}

GlRenderer::GpuMesh* GlRenderer::Upload(const MeshRenderer& r, const std::shared_ptr<Mesh>& mesh) {
    // Entries of meshes_ keep their address until Collect erases some, which ends an epoch; renderers' slots from
    // another renderer or an earlier epoch are looked up again.
    const uint64_t key = SlotKey();
    MeshRenderer::GpuSlot& slot = r.gpuSlot;
    if (slot.key != key || slot.mesh != mesh.get()) {
        slot.key = key;
        slot.mesh = mesh.get();
        slot.gpu = &meshes_[mesh.get()];
    }
    return Upload(*static_cast<GpuMesh*>(slot.gpu), mesh);
}

GlRenderer::GpuMesh* GlRenderer::Upload(GpuMesh& g, const std::shared_ptr<Mesh>& mesh) {
    size_t indexCount = 0;
    for (const auto& sub : mesh->subMeshes) indexCount += sub.size();
    // A different mesh at a freed address (another owner), or a mesh edited since (its revision moved), is uploaded
    // again. Comparing owners needs no lock of the weak pointer, which would cost two atomic operations per mesh.
    const bool sameOwner = !g.owner.owner_before(mesh) && !mesh.owner_before(g.owner);
    if (!g.vao || !sameOwner || g.owner.expired() || g.vertexCount != mesh->vertices.size() ||
        g.indexCount != indexCount || g.revision != mesh->revision()) {
        FillMesh(g, *mesh);
        g.owner = mesh;
    }
    g.lastUsed = frame_;
    return &g;
}

bool GlRenderer::BindTexture(const std::shared_ptr<const Texture2D>& texture) {
    GpuTexture& t = textures_[texture.get()];
    bool fresh = t.id == 0 || t.owner.expired() || t.owner.lock() != texture;
    if (fresh) t.owner = texture;
    t.lastUsed = frame_;
    if (!t.id) glGenTextures(1, &t.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id);
    const Texture2D& tex = *texture;
    int x0, y0, x1, y1;
    const bool sameStorage = !fresh && t.width == tex.width() && t.height == tex.height() && t.format == tex.format();
    if (sameStorage && tex.pendingRegion(x0, y0, x1, y1) &&
        (tex.format() == TextureFormat::RGBA32 || tex.format() == TextureFormat::RGB24 ||
         tex.format() == TextureFormat::Alpha8)) {
        // A painted canvas changes a few rows a frame: send that rectangle, not the whole texture.
        ++stats_.textureUploads;
        ++stats_.partialTextureUploads;
        stats_.texelsUploaded += static_cast<long long>(x1 - x0) * (y1 - y0);
        const int bpp = tex.format() == TextureFormat::RGBA32 ? 4 : tex.format() == TextureFormat::RGB24 ? 3 : 1;
        const GLenum layout = bpp == 4 ? GL_RGBA : bpp == 3 ? GL_RGB : GL_RED;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex.width());
        const uint8_t* first = tex.GetRawTextureData().data() + (static_cast<size_t>(y0) * tex.width() + x0) * bpp;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, layout, GL_UNSIGNED_BYTE, first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (tex.hasMipMaps() && tex.mipmapsPending()) glGenerateMipmap(GL_TEXTURE_2D);
        const_cast<Texture2D&>(tex).MarkUploaded();
    } else if (fresh || tex.uploadPending()) {
        ++stats_.textureUploads;
        const int w = tex.width(), h = tex.height();
        stats_.texelsUploaded += static_cast<long long>(w) * h;
        t.width = w, t.height = h, t.format = tex.format();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        t.alphaOnly = false;
        switch (tex.format()) {
            case TextureFormat::RGBA32:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.GetRawTextureData().data());
                break;
            case TextureFormat::RGB24:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, tex.GetRawTextureData().data());
                break;
            case TextureFormat::Alpha8:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, tex.GetRawTextureData().data());
                t.alphaOnly = true;
                break;
            case TextureFormat::ARGB32:
            case TextureFormat::BGRA32: {
                auto px = tex.GetPixels32();
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
                break;
            }
            default: {
                // Block-compressed data has no portable GL path here; it shows white rather than garbage.
                if (fresh) Log::Warning("texture \"" + tex.name + "\": " + TextureFormatName(tex.format()) +
                                        " is not drawn by this renderer; showing white");
                const uint8_t whitePx[4] = {255, 255, 255, 255};
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePx);
                break;
            }
        }
        const bool mips = tex.hasMipMaps();
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        GLint wrap = tex.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint mag = tex.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        if (mips) min = tex.filterMode == FilterMode::Point ? GL_NEAREST_MIPMAP_NEAREST
                        : tex.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                  : GL_LINEAR_MIPMAP_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        const_cast<Texture2D&>(tex).MarkUploaded();
    }
    return t.alphaOnly;
}

void GlRenderer::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired() || frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = dynamicMeshes_.begin(); it != dynamicMeshes_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = dynamicMeshes_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(textRuns_, [&](const auto& e) { return frame_ - e.second.lastUsed > kEvictAfterFrames; });
    std::erase_if(uiTextRuns_, [&](const auto& e) { return frame_ - e.second.lastUsed > kEvictAfterFrames; });
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

Color GlRenderer::SkyTop(Color h) {
    // Squaring deepens a colour towards its strongest channel: a pale blue horizon gets a clear blue zenith, a
    // pink one a deeper pink, and black stays black.
    auto deepen = [](float c) { return c * (0.25f + 0.75f * c); };
    return Color(deepen(h.r), deepen(h.g), deepen(h.b), 1.0f);
}

void GlRenderer::SetFog(const GlProgram& p, Vector3 cameraPos, bool on) const {
    if (p.fogRange >= 0) glUniform2f(p.fogRange, on ? fogStart : 0.0f, on ? fogEnd : 0.0f);
    if (on) {
        Uniform(p.fogColor, Vector3{fogColor_.r, fogColor_.g, fogColor_.b});
        Uniform(p.cameraPos, cameraPos);
    }
}

void GlRenderer::DrawSky(Camera& camera) {
    // The corners' view directions, from the camera's own rays, so the horizon sits where the world's does.
    Vector3 d[4];
    const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) d[i] = camera.ViewportPointToRay({corner[i][0], corner[i][1], 0}).direction;
    float v[6][kFloatsPerVertex] = {};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) {
        int i = order[k];
        float* o = v[k];
        o[0] = corner[i][0] * 2 - 1;
        o[1] = corner[i][1] * 2 - 1;
        o[3] = d[i].x;
        o[4] = d[i].y;
        o[5] = d[i].z;
    }
    Color top = SkyTop(camera.backgroundColor);
    glUseProgram(sky_.id());
    Uniform(sky_.fogColor, Vector3{camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b});
    Uniform(sky_.color, top);
    // At the far plane: only pixels no opaque object has covered pass the depth test.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(dynVao_);
    stream_.Upload(v, sizeof v);
    SetAttribPointers();
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::DrawShadows(const Matrix4x4& viewProj) {
    World* world = Engine::Current() ? &Engine::Current()->world() : nullptr;
    if (!world) return;
    std::vector<UiVertex>& v = dynamicVerts_;
    v.clear();
    Vector3 l = lightDirection.Normalized();
    Vector2 away{l.x, l.z};
    float along = std::sqrt(away.x * away.x + away.y * away.y);
    away = along > 1e-4f ? Vector2{away.x / along * kShadowLean, away.y / along * kShadowLean} : Vector2{0, 0};
    world->ForEachLive<BlobShadow>([&](BlobShadow* s) {
        BlobShadow::Footprint f;
        if (!s->Cast(f)) return;
        // Just over the lane markings, so the track's paint does not cut through it; pushed a little away from the
        // light, so it sides with the lit and the dark faces of its object.
        float y = f.centre.y + 0.03f;
        float hx = f.size.x * 0.5f, hz = f.size.y * 0.5f;
        float cx = f.centre.x + away.x * hx, cz = f.centre.z + away.y * hz;
        Vector3 c[4] = {{cx - hx, y, cz - hz}, {cx + hx, y, cz - hz}, {cx + hx, y, cz + hz}, {cx - hx, y, cz + hz}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 2, 1, 0, 3, 2})
            v.push_back({c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], 0.05f, 0.02f, 0.1f, f.alpha});
        ++stats_.shadows;
    });
    if (v.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    FlushDynamic(v, shadowDot_.get(), viewProj, &cameraPos_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// ---- dynamic geometry: particles, text meshes, UI ----

void GlRenderer::FlushDynamic(const UiVertex* verts, size_t count, const Texture2D* texture, const Matrix4x4& viewProj,
                              const Vector3* fogFrom) {
    if (count == 0) return;
    glUseProgram(unlit_.id());
    Uniform(unlit_.viewProj, viewProj);
    SetFog(unlit_, fogFrom ? *fogFrom : Vector3{}, fogFrom != nullptr);
    Uniform(unlit_.color, Color::White());
    if (unlit_.texST >= 0) glUniform4f(unlit_.texST, 1, 1, 0, 0);
    if (unlit_.tex >= 0) glUniform1i(unlit_.tex, 0);
    bool alphaOnly = BindTexture(texture);
    if (unlit_.alphaFromRed >= 0) glUniform1i(unlit_.alphaFromRed, alphaOnly ? 1 : 0);
    // The vertices go as they were built: widening each to the mesh layout first was most of this pass's own time,
    // and the unlit program reads no normal.
    glBindVertexArray(flatVao_);
    stream_.Upload(verts, count * sizeof(UiVertex));
    SetFlatAttribPointers();
    SetIdentityInstance();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

void GlRenderer::SetFlatAttribPointers() {
    static_assert(sizeof(UiVertex) == 9 * sizeof(float), "UiVertex is uploaded as it stands");
    const GLsizei stride = sizeof(UiVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
}

bool GlRenderer::BindTexture(const Texture2D* texture) {
    // Dynamic batches only use textures this renderer holds (white, the dot, the font atlas) or sprite textures,
    // which their owners keep alive for the frame.
    auto find = [&](const std::shared_ptr<Texture2D>& p) { return p.get() == texture; };
    if (!texture || find(white_)) return BindTexture(std::shared_ptr<const Texture2D>(white_));
    if (find(particleDot_)) return BindTexture(std::shared_ptr<const Texture2D>(particleDot_));
    if (find(shadowDot_)) return BindTexture(std::shared_ptr<const Texture2D>(shadowDot_));
    if (find(font_.atlas())) return BindTexture(std::shared_ptr<const Texture2D>(font_.atlas()));
    auto it = textures_.find(texture);
    if (it != textures_.end())
        if (auto p = it->second.owner.lock()) return BindTexture(p);
    return BindTexture(std::shared_ptr<const Texture2D>(white_));
}

void GlRenderer::SortParticlesFarToNear() {
    std::vector<ParticleRef>& all = particles_;
    const size_t n = all.size();
    // A radix sort of each distance's bits as an unsigned key, far first: a few linear passes instead of a
    // comparison sort, which with hundreds of particles a frame was most of this pass. Equal distances keep their
    // gathering order. A pass whose byte is the same for every particle (the sign and exponent, mostly) is skipped.
    const auto farther = [](const ParticleRef& a, const ParticleRef& b) { return a.d > b.d; };
    constexpr size_t kFewParticles = 48;
    if (n <= kFewParticles) {
        // Too few for the passes' tables to pay; insertion keeps equal distances in gathering order all the same.
        for (size_t i = 1; i < n; ++i) {
            const ParticleRef e = all[i];
            size_t j = i;
            for (; j > 0 && farther(e, all[j - 1]); --j) all[j] = all[j - 1];
            all[j] = e;
        }
        return;
    }
    std::vector<uint32_t>& keys = particleKeys_;
    keys.resize(n);
    uint32_t counts[4][256] = {};
    for (size_t i = 0; i < n; ++i) {
        uint32_t k;
        std::memcpy(&k, &all[i].d, sizeof k);
        k = (k & 0x80000000u) ? ~k : k | 0x80000000u;  // the float's order as unsigned
        k = ~k;                                          // far first
        keys[i] = k;
        for (int b = 0; b < 4; ++b) ++counts[b][(k >> (8 * b)) & 0xff];
    }
    std::vector<ParticleRef>& to = particleScratch_;
    std::vector<uint32_t>& toKeys = particleKeysScratch_;
    to.resize(n);
    toKeys.resize(n);
    for (int b = 0; b < 4; ++b) {
        uint32_t* c = counts[b];
        if (c[(keys[0] >> (8 * b)) & 0xff] == n) continue;
        uint32_t at = 0;
        for (int d = 0; d < 256; ++d) {
            const uint32_t here = c[d];
            c[d] = at;
            at += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t slot = c[(keys[i] >> (8 * b)) & 0xff]++;
            to[slot] = all[i];
            toKeys[slot] = keys[i];
        }
        std::swap(all, to);
        std::swap(keys, toKeys);
    }
}

void GlRenderer::DrawParticles(Camera& camera, const Matrix4x4& viewProj) {
    if (!Engine::Current()) return;
    World& world = Engine::Current()->world();
    Transform* ct = camera.transform();
    Vector3 right = ct->right(), up = ct->up(), fwd = ct->forward(), cp = ct->position();
    std::vector<ParticleRef>& all = particles_;
    all.clear();
    // A particle out of view is neither sorted nor built: its quad faces the camera, so the sphere through its
    // corners holds it.
    const Frustum frustum = FrustumOf(viewProj);
    world.ForEachLive<ParticleSystem>([&](ParticleSystem* ps) {
        if (!((camera.cullingMask >> ps->gameObject()->layer()) & 1)) return;
        for (const Particle& p : ps->particles())
            if (!Outside(frustum, p.position, std::abs(p.size) * 0.70711f))
                all.push_back({&p, Vector3::Dot(p.position - cp, fwd)});
    });
    if (all.empty()) return;
    SortParticlesFarToNear();
    std::vector<UiVertex>& v = particleVerts_;
    const size_t count = all.size() * 6;
    if (v.size() < count) v.resize(count);
    UiVertex* o = v.data();
    for (const ParticleRef& e : all) {
        const Particle& p = *e.p;
        Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        Vector3 c[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 2, 1, 0, 3, 2})
            *o++ = {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], p.color.r, p.color.g, p.color.b, p.color.a};
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    FlushDynamic(v.data(), count, particleDot_.get(), viewProj, &cameraPos_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::LayOutTextMesh(const TextMesh& tm, TextRun& run) {
    run.text = tm.text;
    run.fontSize = tm.fontSize;
    run.characterSize = tm.characterSize;
    run.color = tm.color;
    run.local.clear();
    float size = tm.fontSize > 0 ? static_cast<float>(tm.fontSize) : UiFont::kBakeSize;
    float k = kTextMeshUnitsPerPixel * tm.characterSize;
    float w = 0;
    int lines = 1;
    for (char ch : tm.text) lines += ch == '\n';
    size_t start = 0;
    while (start <= tm.text.size()) {
        size_t end = std::min(tm.text.find('\n', start), tm.text.size());
        w = std::max(w, font_.MeasureLine(std::string_view(tm.text).substr(start, end - start), size));
        start = end + 1;
    }
    // Centred on the object, readable from in front of it (looking along its forward axis).
    float blockH = font_.LineHeight(size) * static_cast<float>(lines);
    auto quads = font_.Layout(tm.text, size, {-w * 0.5f, blockH * 0.5f - font_.Ascent(size)}, w, 0.5f);
    Color col = tm.color;
    run.local.reserve(quads.size() * 6);
    for (const auto& q : quads) {
        Vector3 c[4] = {{q.screen.xMin() * k, q.screen.yMin() * k, 0}, {q.screen.xMax() * k, q.screen.yMin() * k, 0},
                        {q.screen.xMax() * k, q.screen.yMax() * k, 0}, {q.screen.xMin() * k, q.screen.yMax() * k, 0}};
        float uv[4][2] = {{q.uv.xMin(), q.uv.yMin()}, {q.uv.xMax(), q.uv.yMin()}, {q.uv.xMax(), q.uv.yMax()},
                          {q.uv.xMin(), q.uv.yMax()}};
        for (int i : {0, 3, 2, 0, 2, 1})
            run.local.push_back({c[i].x, c[i].y, c[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a});
    }
}

void GlRenderer::DrawTextMeshes(Camera& camera, const Matrix4x4& viewProj) {
    if (!font_.loaded()) return;
    if (!Engine::Current()) return;
    World& world = Engine::Current()->world();
    // The batch of last frame is sent again as it is when the same texts, in the same order, are all unchanged.
    std::vector<UiVertex>& v = textVerts_;
    std::vector<TextRun*>& runs = textDrawn_;
    runs.clear();
    textIds_.swap(lastTextIds_);
    textIds_.clear();
    bool changed = false;
    // Texts out of view are left out of the batch; a runner level holds many, few of them in view at once.
    const Frustum frustum = FrustumOf(viewProj);
    const uint64_t key = SlotKey();
    world.ForEachLive<TextMesh>([&](TextMesh* tm) {
        if (tm->text.empty() || !((camera.cullingMask >> tm->gameObject()->layer()) & 1)) return;
        const Matrix4x4& m = tm->transform()->localToWorldMatrix();
        const uint64_t id = tm->GetInstanceID();
        // Runs keep their address until Collect erases some, which ends an epoch.
        TextMesh::RunSlot& slot = tm->runSlot;
        if (slot.key != key) {
            slot.key = key;
            slot.run = &textRuns_[id];
        }
        TextRun& run = *static_cast<TextRun*>(slot.run);
        // Laying out every glyph again each frame was most of this pass; most texts stand still, and one that moves
        // keeps its layout and only places its corners again.
        const bool sameLayout = run.lastUsed > 0 && run.text == tm->text && run.fontSize == tm->fontSize &&
                                run.characterSize == tm->characterSize && run.color == tm->color;
        const bool samePlace = sameLayout && std::memcmp(&run.model, &m, sizeof m) == 0;
        run.lastUsed = frame_;
        if (!sameLayout) LayOutTextMesh(*tm, run);
        if (!samePlace) {
            run.model = m;
            run.verts.resize(run.local.size());
            Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (size_t i = 0; i < run.local.size(); ++i) {
                UiVertex w = run.local[i];
                const Vector3 p = m.MultiplyPoint3x4({w.x, w.y, w.z});
                w.x = p.x;
                w.y = p.y;
                w.z = p.z;
                run.verts[i] = w;
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            run.centre = (lo + hi) * 0.5f;
            run.extent = (hi - lo) * 0.5f;
            changed = true;
        }
        if (run.verts.empty() || Outside(frustum, run.centre, run.extent)) return;
        changed = changed || textIds_.size() >= lastTextIds_.size() || lastTextIds_[textIds_.size()] != id;
        textIds_.push_back(id);
        runs.push_back(&run);
        ++stats_.texts;
    });
    if (changed || textIds_.size() != lastTextIds_.size()) {
        v.clear();
        for (const TextRun* run : runs) v.insert(v.end(), run->verts.begin(), run->verts.end());
    }
    if (v.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    FlushDynamic(v, font_.atlas().get(), viewProj, &cameraPos_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

std::vector<uint8_t> GlRenderer::ReadPixels() const {
    std::vector<uint8_t> px(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool GlRenderer::WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("screenshot: no pixels to write");
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // GL rows start at the bottom; PNG rows at the top.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4);
    if (!ok) Log::Error("screenshot: cannot write " + file.string());
    return ok != 0;
}

}  // namespace lip
