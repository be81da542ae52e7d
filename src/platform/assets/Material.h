#pragma once
// What a renderer needs to draw a surface: a shader name plus named colour, float, vector and texture properties
// and shader keywords. Plain value type: copying gives an independent material whose textures are shared, which
// is how renderers make their per-object copy on first write.
//
// Properties exist once set on this material; HasProperty reports that. Reading one that was never set gives a
// neutral default (black, 0, zero vector, no texture, scale (1, 1), offset (0, 0)).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets/Texture2D.h"
#include "platform/core/Math.h"

namespace lip {

class Material {
public:
    // Names the game uses often.
    static constexpr const char* MainColor = "_Color";
    static constexpr const char* MainTex = "_MainTex";
    static constexpr const char* RimColor = "_V_CW_Rim_Color";

    // Opaque geometry draws at 2000, transparent at 3000; lower draws first.
    static constexpr int GeometryQueue = 2000;
    static constexpr int TransparentQueue = 3000;

    Material() = default;
    explicit Material(std::string shaderName, std::string name_ = {}) : name(std::move(name_)) {
        SetShaderName(std::move(shaderName));
    }

    std::string name;
    int renderQueue = GeometryQueue;

    const std::string& shaderName() const { return shaderName_; }
    void SetShaderName(std::string shaderName);
    // The shader's kind, told by the words in its name and kept with it: the Unlit, Transparent, Particle, UI and
    // Sprite shaders take no light, and a Transparent one blends whatever its queue.
    bool unlitShader() const { return unlitShader_; }
    bool blendingShader() const { return blendingShader_; }

    // True when any kind of property of this name has been set.
    bool HasProperty(std::string_view property) const;

    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    void SetVector(std::string_view property, Vector4 value);
    Vector4 GetVector(std::string_view property) const;

    // A null texture keeps the slot (with its scale and offset) but empties it.
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    std::vector<std::string> GetTexturePropertyNames() const;

    // "_Color" and "_MainTex" shortcuts.
    Color color() const { return GetColor(MainColor); }
    void SetColor(Color value) { SetColor(MainColor, value); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture(MainTex); }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture(MainTex, std::move(texture)); }
    Vector2 mainTextureScale() const { return GetTextureScale(MainTex); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale(MainTex, scale); }
    Vector2 mainTextureOffset() const { return GetTextureOffset(MainTex); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(MainTex, offset); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    // Copies every property, keyword and the render queue from another material; keeps name and shader.
    void CopyPropertiesFrom(const Material& other);

    // What every draw of this material reads, found by name once after each change rather than on every draw.
    struct Surface {
        bool hasColor = false;  // "_Color" set at all
        Color color;
        bool hasRim = false;
        Color rim;
        Vector2 scale{1, 1}, offset{0, 0};  // of "_MainTex"
        std::shared_ptr<Texture2D> texture;
    };
    const Surface& surface() const;

private:
    // Declared first, so they share a cache line with the queue: drawing reads all three of every material it meets.
    bool unlitShader_ = false, blendingShader_ = false;
    std::string shaderName_;

    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        Vector2 scale{1, 1};
        Vector2 offset{0, 0};
    };
    // A handful of properties per material: flat lists copy cheaply and search fast at this size.
    template <typename T>
    using Table = std::vector<std::pair<std::string, T>>;

    template <typename T>
    static const T* Find(const Table<T>& table, std::string_view key);
    template <typename T>
    static T& FindOrAdd(Table<T>& table, std::string_view key);

    void Changed() { surfaceValid_ = false; }

    Table<Color> colors_;
    Table<float> floats_;
    Table<Vector4> vectors_;
    Table<TextureSlot> textures_;
    std::vector<std::string> keywords_;
    mutable Surface surface_;
    mutable bool surfaceValid_ = false;
};

}  // namespace lip
