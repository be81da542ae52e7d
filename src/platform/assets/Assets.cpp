/*
 * Resolves asset names to shared objects, from a map per asset type first, then from shapes and
 * pictures built in code or files under the root. The loaders run through one helper that stores
 * only successes, so a failed name is tried again on the next call. Loads can nest: a material
 * file pulls its textures through the texture cache, and a sprite is made from the texture of the
 * same name. Callers share one instance per name, so a change made to a loaded material shows for
 * every holder.
 */
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/assets/AudioClip.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/ProceduralMesh.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/AssetFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace lip {

namespace {
// 16 << 20 is 16,777,216 bytes, handed to the JSON reader as its size limit.
constexpr uintmax_t kMaxAssetJsonBytes = 16u << 20;

struct Cache {
    std::filesystem::path root = DefaultAssetFolder();
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::map<std::string, std::shared_ptr<AudioClip>> sounds;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
};
// The engine's asset service: each engine starts with an empty cache rooted at its asset folder, and its assets go
// with it.
class AssetService final : public EngineSystem {
public:
    explicit AssetService(Engine& engine) { cache.root = engine.assetDir(); }
    Cache cache;
};
const ProvideService<AssetService> kAssetService{ServiceSlot::Assets};

// Looked up afresh on each call, because the answer changes with the current engine. The
// static_cast is unchecked, so whatever fills the Assets slot has to be an AssetService.
Cache& TheCache() {
    if (Engine* e = Engine::Current())
        if (auto* s = static_cast<AssetService*>(e->serviceObject(ServiceSlot::Assets))) return s->cache;
    static Cache detached;  // loads made where no engine runs (tools, a few tests)
    return detached;
}

// Asset names are names, not paths.
bool SafeName(const std::string& name) {
    // A name gets joined to a folder under the root, and a separator would let one such as "../x"
    // step out of it.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}

// Null with the reason logged, except for a missing file, which the caller names.
std::optional<Json> ReadAssetJson(const std::filesystem::path& file) {
    // With an error_code, exists() returns false instead of throwing when the path cannot be
    // examined, so that case also counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::string error;
    JsonReadLimits limits;
    limits.maxBytes = kMaxAssetJsonBytes;
    auto doc = ReadJsonFile(file, &error, limits);
    if (!doc) Log::Error(error);
    return doc;
}

template <class T, class Fn>
std::shared_ptr<T> Cached(std::map<std::string, std::shared_ptr<T>>& map, const std::string& name, Fn&& load) {
    // Names enter the map only after passing SafeName, so a hit needs no second check.
    if (auto it = map.find(name); it != map.end()) return it->second;
    if (!SafeName(name)) {
        Log::Error("asset name \"" + name + "\" is not a plain name");
        return nullptr;
    }
    auto a = load();
    // Nulls stay out of the map, so a file added or repaired later is picked up by the next load
    // without a Clear().
    if (a) map[name] = a;
    return a;
}

// {"shader": "Lit", "renderQueue": 2000, "colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//  "textures": {"_MainTex": {"texture": "White", "scale": [1, 1], "offset": [0, 0]}}, "keywords": ["RIM"]}
std::shared_ptr<Material> ParseMaterial(const std::string& name, const Json& j, const std::filesystem::path& file) {
    LoadContext ctx;
    ctx.file = file.string();
    auto m = std::make_shared<Material>("Lit", name);
    if (!j.is_object()) {
        Log::Error(file.string() + ": a material is an object");
        return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // Set before each read so that an error can name the member it came from, such as
        // "colors._Color".
        ctx.field = key;
        const Json& v = it.value();
        if (key == "shader") {
            std::string shader;
            if (FieldCodec<std::string>::Read(v, shader, ctx)) m->SetShaderName(std::move(shader));
        } else if (key == "renderQueue") {
            FieldCodec<int>::Read(v, m->renderQueue, ctx);
        } else if (key == "colors" && v.is_object()) {
            for (auto c = v.begin(); c != v.end(); ++c) {
                Color col;
                ctx.field = "colors." + c.key();
                if (FieldCodec<Color>::Read(c.value(), col, ctx)) m->SetColor(c.key(), col);
            }
        } else if (key == "floats" && v.is_object()) {
            for (auto f = v.begin(); f != v.end(); ++f) {
                float x;
                ctx.field = "floats." + f.key();
                if (FieldCodec<float>::Read(f.value(), x, ctx)) m->SetFloat(f.key(), x);
            }
        } else if (key == "textures" && v.is_object()) {
            for (auto t = v.begin(); t != v.end(); ++t) {
                ctx.field = "textures." + t.key();
                if (!t.value().is_object()) {
                    ctx.Error("expected {\"texture\", \"scale\", \"offset\"}");
                    continue;
                }
                const Json& tj = t.value();
                std::shared_ptr<Texture2D> tex;
                if (tj.contains("texture")) FieldCodec<std::shared_ptr<Texture2D>>::Read(tj["texture"], tex, ctx);
                // When the texture is absent or fails to load, the slot is still set, with null,
                // and the scale and offset below still apply.
                m->SetTexture(t.key(), tex);
                Vector2 scale{1, 1}, offset{0, 0};
                if (tj.contains("scale") && FieldCodec<Vector2>::Read(tj["scale"], scale, ctx)) m->SetTextureScale(t.key(), scale);
                if (tj.contains("offset") && FieldCodec<Vector2>::Read(tj["offset"], offset, ctx))
                    m->SetTextureOffset(t.key(), offset);
            }
        } else if (key == "keywords" && v.is_array()) {
            std::vector<std::string> words;
            if (FieldCodec<std::vector<std::string>>::Read(v, words, ctx))
                for (auto& w : words) m->EnableKeyword(w);
        } else {
            // A known key of the wrong kind lands here too: "colors": 3 fails its is_object() test
            // and falls through the chain.
            ctx.Error("unknown or malformed member");
        }
    }
    // Errors here cost only the members they concern. The material is still returned, and
    // LoadMaterial caches it, unlike a mesh, which is refused whole.
    for (auto& e : ctx.errors) Log::Error(e);
    return m;
}

// {"vertices": [[x, y, z], ...], "normals": [...], "uv": [[u, v], ...], "uv2": [...], "subMeshes": [[0, 1, 2, ...]]}
std::shared_ptr<Mesh> ParseMesh(const std::string& name, const Json& j, const std::filesystem::path& file) {
    LoadContext ctx;
    ctx.file = file.string();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    if (!j.is_object()) {
        Log::Error(file.string() + ": a mesh is an object");
        return nullptr;
    }
    // An absent member leaves its array empty without an error. decltype(out) is a reference, so
    // decay_t strips it to find the codec of the array type itself.
    auto read = [&](const char* key, auto& out) {
        ctx.field = key;
        if (j.contains(key)) FieldCodec<std::decay_t<decltype(out)>>::Read(j[key], out, ctx);
    };
    read("vertices", mesh->vertices);
    read("normals", mesh->normals);
    read("uv", mesh->uv);
    read("uv2", mesh->uv2);
    read("subMeshes", mesh->subMeshes);
    for (auto& e : ctx.errors) Log::Error(e);
    // One bad array rejects the mesh, so Validate() only sees arrays that were read in full.
    if (!ctx.errors.empty()) return nullptr;
    if (std::string problem = mesh->Validate(); !problem.empty()) {
        Log::Error(file.string() + ": " + problem);
        return nullptr;
    }
    // Normals given in the file are kept. Bounds are worked out every time, as the file format has
    // no member for them.
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}
}  // namespace

void Assets::SetRoot(std::filesystem::path root) {
    // Entries are keyed by name alone, so old ones would hide files of the same name under the new
    // root.
    Clear();
    TheCache().root = std::move(root);
}
const std::filesystem::path& Assets::Root() { return TheCache().root; }

// Only the cache's own references go. Objects still held elsewhere live on, and loading their
// names again makes separate new objects.
void Assets::Clear() {
    Cache& c = TheCache();
    c.materials.clear();
    c.meshes.clear();
    c.sounds.clear();
    c.textures.clear();
    c.sprites.clear();
}

std::shared_ptr<Material> Assets::LoadMaterial(const std::string& name) {
    return Cached(TheCache().materials, name, [&]() -> std::shared_ptr<Material> {
        return ReadMaterialFile(name, Root() / "materials" / (name + ".json"));
    });
}

std::shared_ptr<Material> Assets::ReadMaterialFile(const std::string& name, const std::filesystem::path& file) {
    std::error_code ec;
    // Checked here because ReadAssetJson returns null for a missing file without logging it.
    if (!std::filesystem::exists(file, ec)) {
        Log::Error("material \"" + name + "\" not found in " + file.parent_path().string());
        return nullptr;
    }
    auto j = ReadAssetJson(file);
    return j ? ParseMaterial(name, *j, file) : nullptr;
}

std::shared_ptr<Mesh> Assets::LoadMesh(const std::string& name) {
    return Cached(TheCache().meshes, name, [&]() -> std::shared_ptr<Mesh> {
        // Built-in names are tried before the disk, so a file meshes/Cube.json would not be read.
        std::shared_ptr<Mesh> m;
        if (name == "Cube") m = Mesh::CreateCube();
        else if (name == "Sphere") m = Mesh::CreateSphere();
        else if (name == "Quad") m = Mesh::CreateQuad();
        else if (name == "Plane") m = Mesh::CreatePlane();
        else if (name == "Cylinder") m = ProceduralMesh::CreateCylinder();
        else if (name == "Capsule") m = ProceduralMesh::CreateCapsule();
        else if (name == "Coin") m = ProceduralMesh::CreateCoin();
        else if (name == "LipstickCase") m = ProceduralMesh::CreateLipstickCase();
        else if (name == "LipstickColor0" || name == "LipstickColor1" || name == "LipstickColor2")
            m = ProceduralMesh::CreateLipstickColor(name.back() - '0');
        else if (name == "Face") m = ProceduralMesh::CreateFace();
        // The name has to be set, since it is what a field holding this mesh is written out as.
        if (m) {
            m->name = name;
            return m;
        }
        auto file = Root() / "meshes" / (name + ".json");
        auto j = ReadAssetJson(file);
        if (!j) {
            // Most meshes are built in and the shipped game has no meshes folder: name what there is to pick from.
            Log::Error("mesh \"" + name + "\" is not built in (Cube, Sphere, Quad, Plane, Cylinder, Capsule, Coin, "
                       "LipstickCase, LipstickColor0-2, Face) and there is no file " + file.string());
            return nullptr;
        }
        return ParseMesh(name, *j, file);
    });
}

std::shared_ptr<AudioClip> Assets::LoadAudio(const std::string& fileOrName) {
    // Sounds may be named with or without their ".wav".
    std::string name = fileOrName;
    // Trimmed before the lookup, so "hit" and "hit.wav" share one cache entry. The size test
    // leaves a bare ".wav" as it is.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) name.resize(name.size() - 4);
    return Cached(TheCache().sounds, name, [&]() -> std::shared_ptr<AudioClip> {
        auto file = Root() / "sounds" / (name + ".wav");
        auto clip = AudioClip::LoadWavFile(file.string());
        if (!clip) Log::Error("sound \"" + name + "\" could not be loaded from " + file.string());
        else clip->name = name;
        return clip;
    });
}

namespace {
// Round pictures drawn at load time, so UI has coins and dots without image files. The edge is smoothed over
// one pixel; "Coin" is a gold disc with a darker rim and a light inner ring.
std::shared_ptr<Texture2D> RoundTexture(bool coin) {
    constexpr int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    // Pixel centres run from 0 to 63, so the middle is c = 31.5, and r = 32 - 0.5 is also 31.5.
    const float c = (n - 1) * 0.5f, r = n * 0.5f - 0.5f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            // Pixel (0, 31) lies about 31.504 from the middle and gets alpha 0.496; a corner at
            // about 44.5 clamps to 0.
            float alpha = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            Color col = Color::White();
            if (coin) {
                const Color gold{1.0f, 0.78f, 0.16f, 1}, rim{0.8f, 0.5f, 0.05f, 1}, shine{1.0f, 0.93f, 0.55f, 1};
                // With r = 31.5 the rim starts beyond 26.5, and the shine covers distances of
                // about 17.5 to 21.5, around 0.62 * r = 19.53.
                col = d > r - 5 ? rim : (std::fabs(d - r * 0.62f) < 2.0f ? shine : gold);
            }
            // Set after the colour is chosen, because the coin colours replace col along with its
            // alpha of 1.
            col.a = alpha;
            t->SetPixel(x, y, col);
        }
    }
    t->Apply();
    return t;
}
}  // namespace

std::shared_ptr<Texture2D> Assets::LoadTexture(const std::string& name) {
    return Cached(TheCache().textures, name, [&]() -> std::shared_ptr<Texture2D> {
        std::shared_ptr<Texture2D> t;
        if (name == "White") t = Texture2D::CreateSolid(4, 4, Color::White());
        else if (name == "Black") t = Texture2D::CreateSolid(4, 4, Color::Black());
        else if (name == "Circle") t = RoundTexture(false);
        else if (name == "Coin") t = RoundTexture(true);
        // No file is tried for textures, so a name other than the four above ends here.
        if (!t) {
            Log::Error("texture \"" + name + "\" not found (the built-in ones are \"White\", \"Black\", \"Circle\" and \"Coin\")");
            return nullptr;
        }
        t->name = name;
        return t;
    });
}

std::shared_ptr<Sprite> Assets::LoadSprite(const std::string& name) {
    return Cached(TheCache().sprites, name, [&]() -> std::shared_ptr<Sprite> {
        // Goes through the texture cache, so the sprite "Coin" is made from the same object
        // LoadTexture("Coin") returns. A failure has already been logged there.
        auto tex = LoadTexture(name);
        if (!tex) return nullptr;
        return Sprite::Create(tex, name);
    });
}

}  // namespace lip
