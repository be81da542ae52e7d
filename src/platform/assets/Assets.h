#pragma once
// Shared resources loaded by name from the asset folder and cached: materials (assets/materials/<name>.json),
// meshes (the built-in "Cube", "Sphere", "Quad", "Plane" and the ProceduralMesh names, or assets/meshes/<name>.json), sounds
// (assets/sounds/<name>.wav) and textures (the built-in "White", "Black", "Circle" and "Coin"). Fields holding one of these are
// written in scene files as the asset's name. A missing or broken asset logs an error and reads as null.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"

namespace lip {

class Material;
class Mesh;
class AudioClip;
class Texture2D;
class Sprite;

class Assets {
public:
    // The cache is the current engine's (each engine starts empty, rooted at its asset folder), or a detached one
    // where no engine runs.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Drops every cached asset.
    static void Clear();

    static std::shared_ptr<Material> LoadMaterial(const std::string& name);
    static std::shared_ptr<Mesh> LoadMesh(const std::string& name);
    static std::shared_ptr<AudioClip> LoadAudio(const std::string& name);
    static std::shared_ptr<Texture2D> LoadTexture(const std::string& name);
    static std::shared_ptr<Sprite> LoadSprite(const std::string& name);
    // One material file, read afresh and not cached.
    static std::shared_ptr<Material> ReadMaterialFile(const std::string& name, const std::filesystem::path& file);

    template <class T>
    static std::shared_ptr<T> Load(const std::string& name);
};

template <> inline std::shared_ptr<Material> Assets::Load<Material>(const std::string& n) { return LoadMaterial(n); }
template <> inline std::shared_ptr<Mesh> Assets::Load<Mesh>(const std::string& n) { return LoadMesh(n); }
template <> inline std::shared_ptr<AudioClip> Assets::Load<AudioClip>(const std::string& n) { return LoadAudio(n); }
template <> inline std::shared_ptr<Texture2D> Assets::Load<Texture2D>(const std::string& n) { return LoadTexture(n); }
template <> inline std::shared_ptr<Sprite> Assets::Load<Sprite>(const std::string& n) { return LoadSprite(n); }

template <class T>
concept LoadableAsset = std::is_same_v<T, Material> || std::is_same_v<T, Mesh> || std::is_same_v<T, AudioClip> ||
                        std::is_same_v<T, Texture2D> || std::is_same_v<T, Sprite>;

template <LoadableAsset T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Read(const Json& v, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!v.is_string()) {
            ctx.Error(std::string("wrong value type: expected an asset name or null, got ") + JsonKindName(v));
            return false;
        }
        out = Assets::Load<T>(v.get<std::string>());
        if (!out) {
            ctx.Error("asset \"" + v.get<std::string>() + "\" not found or unreadable");
            return false;
        }
        return true;
    }
    static Json Write(const std::shared_ptr<T>& a, SaveContext& ctx);
};

// Copies keep sharing the asset; the dump shows its name.
template <LoadableAsset T>
Json FieldCodec<std::shared_ptr<T>>::Write(const std::shared_ptr<T>& a, SaveContext&) {
    if (!a) return nullptr;
    return a->name;
}

}  // namespace lip
