#pragma once
// Draws the world with OpenGL 3.3 in the render phase: every enabled camera by depth, opaque meshes batched by
// material, then transparent ones and particles back to front, text meshes, then the UI canvases on top.
//
// World and view space are left-handed with Y up, and Camera's projection already lands in GL's clip cube, so the
// only conversion is the winding: our front faces are clockwise on screen (SetupState sets glFrontFace).
// Needs a current GL context from Init to destruction.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/UiFont.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlStreamBuffers.h"

namespace lip {

struct Particle;

class Camera;
class Material;
class Mesh;
class Texture2D;
class Canvas;
class ExitMotion;
class MeshRenderer;
class TextMesh;
class Transform;

class GlRenderer : public EngineSystem {
public:
    struct Stats {
        int objects = 0;      // renderers drawn, over all cameras
        int drawCalls = 0;
        int materialSwitches = 0;
        int textureUploads = 0;
        int partialTextureUploads = 0;  // of those, the ones that sent only a changed rectangle
        long long texelsUploaded = 0;   // texels sent by all of them
        int bufferAllocations = 0;      // vertex and index buffers given new storage; none in a settled scene
        int shadows = 0;                // blob shadows laid on the ground
        int texts = 0;                  // text meshes in view, drawn
        int orderSorts = 0;             // cameras whose draws were sorted anew rather than kept in last frame's order
    };

    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the shaders and loads the UI font. False with a logged reason when the shaders do not build; a missing
    // font only leaves text undrawn.
    bool Init(const std::filesystem::path& fontFile);
    void SetViewport(int width, int height);

    void OnRender() override;
    // Everything in OnRender except the GL calls' GPU work is CPU time; benchmarks call this directly.
    void RenderFrame();

    // The current back buffer, RGBA rows from the bottom.
    std::vector<uint8_t> ReadPixels() const;
    int viewportWidth() const { return width_; }
    int viewportHeight() const { return height_; }
    // PNG of bottom-up RGBA rows (as ReadPixels gives them). False when the file cannot be written.
    static bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

    const Stats& stats() const { return stats_; }
    // Buffers, vertex arrays and textures this renderer holds now.
    size_t glObjectCount() const;
    const UiFont& font() const { return font_; }

    // The scene's one directional light, in world space.
    Vector3 lightDirection{0.35f, -1.0f, 0.55f};
    Color lightColor{0.85f, 0.85f, 0.85f, 1.0f};
    Color ambientColor{0.35f, 0.35f, 0.38f, 1.0f};
    // Distance from the camera where the world starts fading into the horizon colour (the camera's background) and
    // where it has gone; an end at or before the start turns the fade off.
    float fogStart = 45, fogEnd = 140;
    // The sky runs from the camera's background colour at the horizon to a deeper shade of it overhead.
    bool drawSky = true;
    bool drawShadows = true;
    // The overhead colour for a given horizon colour.
    static Color SkyTop(Color horizon);

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        unsigned vao = 0, vbo = 0, ibo = 0;
        std::vector<std::pair<int, int>> subMeshes;  // first index, count
        size_t vertexCount = 0, indexCount = 0;
        size_t vertexBytes = 0, indexBytes = 0;  // storage GL holds for vbo and ibo
        const void* source = nullptr;  // the mesh last uploaded, at its revision
        uint64_t revision = 0;
        int64_t lastUsed = 0;
        bool instanced = false;  // the vertex array's instance attributes are enabled, with their divisors or format
        Vector3 boxMin, boxMax;  // of the vertices uploaded, for culling: a mesh's own bounds may be stale
    };
    struct GpuTexture {
        std::weak_ptr<const Texture2D> owner;
        unsigned id = 0;
        bool alphaOnly = false;
        int64_t lastUsed = 0;
        int width = 0, height = 0;  // of the storage last given to GL
        TextureFormat format = TextureFormat::RGBA32;
    };
    struct DrawItem {
        GpuMesh* mesh;
        int subMesh;
        const Material* material;
        Matrix4x4 model;
        const float* normal;  // the model's normal matrix kept by the renderer's slot; null: work it out
        float depth;
        bool lit;
        bool transparent;
        int queue;
    };
    struct UiVertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    // A text mesh's glyphs, laid out in its own space while its text and look stay the same, and placed in world
    // space while its place does too.
    struct TextRun {
        std::string text;
        int fontSize = 0;
        float characterSize = 0;
        Color color;
        Matrix4x4 model;
        std::vector<UiVertex> local;
        std::vector<UiVertex> verts;
        Vector3 centre, extent;  // the placed glyphs' box, for the view test
        int64_t lastUsed = 0;
    };

    void SetupState();
    void DrawCamera(Camera& camera, bool first);
    void CollectRenderers(Camera& camera, const Matrix4x4& view, std::vector<DrawItem>& out);
    // With a sky camera, the sky is drawn between the opaque and the blended items.
    void DrawItems(std::vector<DrawItem>& items, const Matrix4x4& viewProj, Vector3 cameraPos, Camera* sky);
    void DrawParticles(Camera& camera, const Matrix4x4& viewProj);
    void DrawSky(Camera& camera);
    void DrawShadows(const Matrix4x4& viewProj);
    void SetFog(const GlProgram& p, Vector3 cameraPos, bool on) const;
    void DrawTextMeshes(Camera& camera, const Matrix4x4& viewProj);
    void DrawUi();
    void DrawUiTree(Transform* t);
    void UiQuad(Rect screen, Rect uv, Color color);
    // `id` is the Text's instance id, whose laid-out quads are kept from frame to frame.
    void UiText(uint64_t id, const std::string& text, float size, Rect box, int alignment, Color color);
    void FlushUi(const Texture2D* texture);
    // Closed widget trees that leave in motion (ExitMotion): their last picture, taken when a tree drawn last frame
    // is found closed, then drawn after its canvas shrinking and fading until its time is up (GlRendererExits.cpp).
    struct UiExitPiece {
        const Texture2D* texture = nullptr;
        std::shared_ptr<const Texture2D> keep;  // a sprite's texture, alive while the picture is
        std::vector<UiVertex> verts;
    };
    struct UiExit {
        Handle motion;  // the ExitMotion; destroyed or active again, it drops its picture
        Handle canvas;  // the root canvas it was drawn on
        double start = 0;
        float time = 0, scale = 1;
        Vector2 centre;
        std::vector<UiExitPiece> pieces;
        bool drawn = false;  // this frame
    };
    struct UiExitSeen {
        Handle motion, canvas;
    };
    void NoteExitMotion(const Component& motion);
    void TakeUiExits();
    void CaptureUiExit(ExitMotion& motion, Handle canvas, double now);
    void CaptureUiBatch(const Texture2D* texture);
    // After the root canvas `canvas`; a null handle draws those whose canvas was not drawn.
    void DrawUiExits(Handle canvas);
    // World-space batches (fogged) pass the camera's position; the UI passes none.
    void FlushDynamic(const std::vector<UiVertex>& verts, const Texture2D* texture, const Matrix4x4& viewProj,
                      const Vector3* fogFrom = nullptr) {
        FlushDynamic(verts.data(), verts.size(), texture, viewProj, fogFrom);
    }
    void FlushDynamic(const UiVertex* verts, size_t count, const Texture2D* texture, const Matrix4x4& viewProj,
                      const Vector3* fogFrom);

    GpuMesh* Upload(const MeshRenderer& renderer, const std::shared_ptr<Mesh>& mesh);
    // What a component's cached slot into this renderer's tables was stored under: this renderer, this epoch.
    uint64_t SlotKey() const;
    GpuMesh* Upload(GpuMesh& g, const std::shared_ptr<Mesh>& mesh);
    void FillMesh(GpuMesh& g, const Mesh& mesh);
    // Binds the texture to unit 0, uploading it first when it is new or applied since; null binds white.
    bool BindTexture(const std::shared_ptr<const Texture2D>& texture);
    bool BindTexture(const Texture2D* texture);
    void Collect();

    GlProgram lit_, unlit_, sky_;
    UiFont font_;
    std::shared_ptr<Texture2D> white_, particleDot_, shadowDot_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuMesh> dynamicMeshes_;  // posed skinned meshes, by renderer instance id
    // Scratch space reused every frame, so drawing allocates nothing once warm.
    std::vector<float> fillVertices_;
    std::vector<uint32_t> fillIndices_;
    struct ParticleRef {
        const Particle* p;
        float d;
    };
    std::vector<ParticleRef> particles_;
    std::vector<UiVertex> dynamicVerts_;
    // Only ever grown: every frame writes all it sends, so clearing it would only fill it with zeros again.
    std::vector<UiVertex> particleVerts_;
    std::vector<float> flushVertices_;
    std::vector<Camera*> cameras_;
    std::unordered_map<uint64_t, TextRun> textRuns_;  // by text mesh instance id
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    unsigned dynVao_ = 0;
    GlStreamBuffers stream_;
    std::vector<float> instanceData_;
    std::vector<DrawItem> items_;
    struct SortKey {
        uint64_t transparent;
        uint64_t order;  // queue, then depth (blended items) or lit before unlit
        uintptr_t material, mesh;
        uint32_t subMesh, index;
    };
    std::vector<SortKey> sortKeys_;
    std::vector<UiVertex> ui_;
    const Texture2D* uiTexture_ = nullptr;
    std::vector<UiExitSeen> exitSeen_;  // drawn this frame, in draw order
    std::vector<UiExit> exits_;
    UiExit* exitCapture_ = nullptr;   // while a picture is taken, UI batches go to it instead of GL
    Transform* exitRoot_ = nullptr;   // the closed tree being taken, drawn as if active
    Handle uiCanvas_;                 // the root canvas being drawn
    double uiNow_ = 0;                // real time of this frame's UI
    Color fogColor_;  // the current camera's horizon
    Vector3 cameraPos_;
    Matrix4x4 uiProj_;
    int width_ = 1, height_ = 1;
    int64_t frame_ = 0;
    bool ready_ = false;
    bool attribBinding_ = false;  // the context has vertex-attribute bindings (SetInstanceFormat)
    Stats stats_;

    // Frame cost of the 3D pass: what last frame's gathering and ordering left that this frame can reuse.
    std::vector<std::vector<uint32_t>> drawOrders_;  // per camera pass of a frame, its items in drawing order
    size_t drawOrderPass_ = 0;
    int64_t drawOrderFrame_ = -1;
    uint64_t rendererId_ = 0;  // tells renderers' mesh slots filled by another GlRenderer apart
    // ---- dynamic geometry (particles, text meshes, UI): built in place into buffers kept from frame to frame ----
    unsigned flatVao_ = 0;  // UiVertex as it stands: position, uv, colour
    void SetFlatAttribPointers();
    void LayOutTextMesh(const TextMesh& tm, TextRun& run);
    std::vector<UiVertex> textVerts_;               // the text meshes' batch, kept while nothing in it changes
    std::vector<TextRun*> textDrawn_;               // this frame's runs, in drawing order
    std::vector<uint64_t> textIds_, lastTextIds_;   // their text meshes' ids, this frame and the last
    // A UI text's glyph quads on screen, kept while everything its layout depends on stays the same.
    struct UiTextRun {
        std::string text;
        float size = 0;
        Rect box;
        int alignment = 0;
        Color color;
        std::vector<UiVertex> verts;
        Vector3 centre, extent;  // the placed glyphs' box, for the view test
        int64_t lastUsed = 0;
    };
    std::unordered_map<uint64_t, UiTextRun> uiTextRuns_;  // by Text instance id
    std::vector<ParticleRef> particleScratch_;
    std::vector<uint32_t> particleKeys_, particleKeysScratch_;
    void SortParticlesFarToNear();
};

}  // namespace lip
