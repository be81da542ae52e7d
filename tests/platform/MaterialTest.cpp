#include "platform/assets/Material.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace lip {
namespace {

TEST(Material, CopyIsIndependentButSharesTextures) {
    auto tex = Texture2D::CreateSolid(2, 2, Color::Red());
    Material shared("Standard", "Lipstick");
    shared.SetColor({0.1f, 0.2f, 0.3f, 1});
    shared.SetColor(Material::RimColor, Color::White());
    shared.SetFloat("_Glossiness", 0.5f);
    shared.SetMainTexture(tex);
    shared.SetMainTextureScale({2, 3});
    shared.EnableKeyword("RIM_ON");
    shared.renderQueue = Material::TransparentQueue;

    Material own(shared);
    own.SetColor(Color::Black());
    own.SetFloat("_Glossiness", 0.9f);
    own.SetMainTextureScale({7, 7});
    own.SetMainTextureOffset({0.5f, 0});
    own.DisableKeyword("RIM_ON");
    own.EnableKeyword("GLOW");
    own.renderQueue = 100;
    own.SetTexture("_Detail", tex);

    EXPECT_EQ(shared.color(), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_FLOAT_EQ(shared.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(shared.mainTextureScale(), (Vector2{2, 3}));
    EXPECT_EQ(shared.mainTextureOffset(), (Vector2{0, 0}));
    EXPECT_TRUE(shared.IsKeywordEnabled("RIM_ON"));
    EXPECT_FALSE(shared.IsKeywordEnabled("GLOW"));
    EXPECT_EQ(shared.renderQueue, Material::TransparentQueue);
    EXPECT_FALSE(shared.HasProperty("_Detail"));

    EXPECT_EQ(own.GetColor(Material::RimColor), Color::White());
    EXPECT_EQ(own.shaderName(), "Standard");
    // Textures are shared, not duplicated: painting the texture shows through every copy.
    EXPECT_EQ(own.mainTexture(), shared.mainTexture());
    EXPECT_EQ(own.mainTexture().get(), tex.get());

    Material assigned;
    assigned = own;
    own.SetColor(Color::Green());
    EXPECT_EQ(assigned.color(), Color::Black());
}

// What a draw reads (the surface, the shader's kind) is kept between changes; every way of changing the material
// must show in it at once, including a copy or an assignment over a material whose surface was already read.
TEST(Material, SurfaceFollowsEveryChange) {
    auto tex = Texture2D::CreateSolid(2, 2, Color::Red());
    Material m;
    auto expect = [&](const Material& x, const char* when) {
        SCOPED_TRACE(when);
        const Material::Surface& s = x.surface();
        EXPECT_EQ(s.hasColor, x.HasProperty(Material::MainColor));
        EXPECT_EQ(s.color, x.color());
        EXPECT_EQ(s.hasRim, x.HasProperty(Material::RimColor));
        EXPECT_EQ(s.rim, x.GetColor(Material::RimColor));
        EXPECT_EQ(s.scale, x.mainTextureScale());
        EXPECT_EQ(s.offset, x.mainTextureOffset());
        EXPECT_EQ(s.texture, x.mainTexture());
    };
    expect(m, "unset");
    m.SetColor(Color::Green());
    expect(m, "colour");
    m.SetColor(Material::RimColor, Color::White());
    expect(m, "rim");
    m.SetMainTexture(tex);
    expect(m, "texture");
    m.SetMainTextureScale({2, 3});
    expect(m, "scale");
    m.SetMainTextureOffset({0.5f, 0.25f});
    expect(m, "offset");
    m.SetMainTexture(nullptr);
    expect(m, "texture emptied");
    Material other;
    other.SetFloat(Material::RimColor, 1);  // a property of that name, though not a colour
    expect(other, "other");
    other.CopyPropertiesFrom(m);
    expect(other, "copied properties");
    m.SetColor(Color::Blue());
    other = m;
    expect(other, "assigned");
    EXPECT_EQ(other.surface().color, Color::Blue());

    // The shader's kind goes by the words in its name, wherever they stand, and follows each new name.
    const struct {
        const char* shader;
        bool unlit, blending;
    } shaders[] = {
        {"Unlit/Texture", true, false},       {"Glass/Transparent/Tinted", true, true},
        {"Lit", false, false},                {"Spray/Particles/Added", true, false},
        {"UI/Panel", true, false},            {"Stickers/Sprite", true, false},
        {"Track/BentRoad_Rim", false, false}, {"", false, false},
    };
    for (const auto& c : shaders) {
        SCOPED_TRACE(c.shader);
        m.SetShaderName(c.shader);
        EXPECT_EQ(m.unlitShader(), c.unlit);
        EXPECT_EQ(m.blendingShader(), c.blending);
        const Material copy(m);
        EXPECT_EQ(copy.unlitShader(), c.unlit);
        EXPECT_EQ(copy.blendingShader(), c.blending);
    }
    const Material made("Transparent/Cutout"), named("Lit");
    EXPECT_TRUE(made.unlitShader() && made.blendingShader());
    Material kept(named);
    kept.CopyPropertiesFrom(made);  // properties only: the shader, and its kind, stay
    EXPECT_FALSE(kept.unlitShader() || kept.blendingShader());
    kept = made;
    EXPECT_TRUE(kept.unlitShader() && kept.blendingShader());
}

TEST(Material, UnsetPropertiesReadAsDefaults) {
    Material m;
    EXPECT_FALSE(m.HasProperty(Material::MainColor));
    EXPECT_EQ(m.color(), Color::Black());
    EXPECT_FLOAT_EQ(m.GetFloat("_Nope"), 0.0f);
    EXPECT_EQ(m.GetVector("_Nope"), Vector4{});
    EXPECT_EQ(m.mainTexture(), nullptr);
    EXPECT_EQ(m.mainTextureScale(), (Vector2{1, 1}));
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0, 0}));

    // A slot made by its tiling alone exists, with no texture and the default offset.
    m.SetTextureScale("_BumpMap", {4, 4});
    EXPECT_TRUE(m.HasProperty("_BumpMap"));
    EXPECT_EQ(m.GetTexture("_BumpMap"), nullptr);
    EXPECT_EQ(m.GetTextureOffset("_BumpMap"), (Vector2{0, 0}));
    EXPECT_EQ(m.GetTexturePropertyNames(), std::vector<std::string>{"_BumpMap"});

    // Property kinds are kept apart: a float of the same name is not a colour.
    m.SetFloat("_Color", 3);
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_EQ(m.color(), Color::Black());
}

TEST(Material, KeywordsAreASet) {
    Material m;
    m.EnableKeyword("A");
    m.EnableKeyword("A");
    m.EnableKeyword("B");
    EXPECT_EQ(m.keywords().size(), 2u);
    m.DisableKeyword("A");
    m.DisableKeyword("never");
    EXPECT_FALSE(m.IsKeywordEnabled("A"));
    EXPECT_TRUE(m.IsKeywordEnabled("B"));
}

TEST(Material, CopyPropertiesKeepsIdentity) {
    Material a("Unlit", "a"), b("Rim", "b");
    a.SetColor(Color::Red());
    a.EnableKeyword("K");
    b.CopyPropertiesFrom(a);
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.shaderName(), "Rim");
    EXPECT_EQ(b.color(), Color::Red());
    EXPECT_TRUE(b.IsKeywordEnabled("K"));
}

}  // namespace
}  // namespace lip
