/*
 * Stores a material's properties in small tables searched by name, one table per value type.
 * Setters find or create an entry and then call Changed, which marks the cached Surface as stale;
 * the next surface() call rebuilds it from the tables. Getters never create entries and fall back
 * to a neutral default. Code that adds another way to alter colours or textures must call Changed
 * too, or drawing keeps using old values.
 */
#include "platform/assets/Material.h"

#include <algorithm>

namespace lip {

// The returned pointer leads into the table's vector, so it holds only until the table next grows
// or is replaced.
template <typename T>
const T* Material::Find(const Table<T>& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

template <typename T>
T& Material::FindOrAdd(Table<T>& table, std::string_view key) {
    for (auto& [k, v] : table)
        if (k == key) return v;
    // T{} gives a new entry its defaults, so a texture slot created by setting only the scale
    // still has offset (0, 0) and no texture.
    table.emplace_back(std::string(key), T{});
    return table.back().second;
}

void Material::SetShaderName(std::string shaderName) {
    shaderName_ = std::move(shaderName);
    auto has = [&](const char* word) { return shaderName_.find(word) != std::string::npos; };
    // Set before the next line, which reads it. The match is case-sensitive and works anywhere in
    // the name: "Unlit/Transparent" sets both flags, "Particles/Additive" only the unlit one. The
    // render queue is left alone.
    blendingShader_ = has("Transparent");
    unlitShader_ = blendingShader_ || has("Unlit") || has("Particle") || has("UI") || has("Sprite");
}

// The tables are independent, so one name can exist in several of them. A texture slot counts even
// when it holds no texture.
bool Material::HasProperty(std::string_view property) const {
    return Find(colors_, property) || Find(floats_, property) || Find(vectors_, property) ||
           Find(textures_, property);
}

void Material::SetColor(std::string_view property, Color value) {
    FindOrAdd(colors_, property) = value;
    Changed();
}

Color Material::GetColor(std::string_view property) const {
    const Color* c = Find(colors_, property);
    return c ? *c : Color::Black();
}

void Material::SetFloat(std::string_view property, float value) {
    FindOrAdd(floats_, property) = value;
    Changed();
}

float Material::GetFloat(std::string_view property) const {
    const float* f = Find(floats_, property);
    return f ? *f : 0.0f;
}

void Material::SetVector(std::string_view property, Vector4 value) {
    FindOrAdd(vectors_, property) = value;
    Changed();
}

Vector4 Material::GetVector(std::string_view property) const {
    const Vector4* v = Find(vectors_, property);
    return v ? *v : Vector4{};
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    FindOrAdd(textures_, property).texture = std::move(texture);
    Changed();
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    const TextureSlot* s = Find(textures_, property);
    return s ? s->texture : nullptr;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    FindOrAdd(textures_, property).scale = scale;
    Changed();
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    const TextureSlot* s = Find(textures_, property);
    return s ? s->scale : Vector2{1, 1};
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    FindOrAdd(textures_, property).offset = offset;
    Changed();
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const TextureSlot* s = Find(textures_, property);
    return s ? s->offset : Vector2{0, 0};
}

// Names come in the order they were first set, including slots whose texture is null.
std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    names.reserve(textures_.size());
    for (const auto& [k, v] : textures_) names.push_back(k);
    return names;
}

// Keeps the list free of duplicates, so order and count reflect distinct keywords. Changed isn't
// needed, as Surface holds no keyword data.
void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::CopyPropertiesFrom(const Material& other) {
    // Copying onto itself would change nothing, so the cached surface stays valid.
    if (&other == this) return;
    colors_ = other.colors_;
    floats_ = other.floats_;
    vectors_ = other.vectors_;
    textures_ = other.textures_;
    keywords_ = other.keywords_;
    renderQueue = other.renderQueue;
    Changed();
}

// Rebuilds the cache on the first call after a change. That writes mutable members from a const
// method, so threads sharing a material need their own synchronisation. The returned reference
// shows the new values after a later rebuild.
const Material::Surface& Material::surface() const {
    if (!surfaceValid_) {
        const Color* c = Find(colors_, MainColor);
        const Color* rim = Find(colors_, RimColor);
        const TextureSlot* t = Find(textures_, MainTex);
        // Asks across all tables, while the colour itself comes only from the colour table:
        // "_Color" set as a float gives hasColor true with black.
        surface_.hasColor = HasProperty(MainColor);
        surface_.color = c ? *c : Color::Black();
        surface_.hasRim = HasProperty(RimColor);
        surface_.rim = rim ? *rim : Color::Black();
        surface_.scale = t ? t->scale : Vector2{1, 1};
        surface_.offset = t ? t->offset : Vector2{0, 0};
        surface_.texture = t ? t->texture : nullptr;
        surfaceValid_ = true;
    }
    return surface_;
}

}  // namespace lip
