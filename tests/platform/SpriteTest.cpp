/*
 * Checks how a sprite is cut from a texture, with its derived UV, pivot and world sizes, and which
 * inputs Create refuses with a logged error and a null result. Built-in round pictures are then
 * loaded through Assets and sampled for their alpha shape.
 */
#include "platform/assets/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/Assets.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Log.h"

namespace lip {
namespace {

TEST(Sprite, CreateChecksRectAgainstTexture) {
    auto tex = Texture2D::CreateSolid(64, 32, Color::White(), TextureFormat::RGBA32, "icons");
    auto s = Sprite::Create(tex, Rect(16, 8, 32, 16), {0, 1}, 32, "coin");
    ASSERT_NE(s, nullptr);
    // Pixels over texture size: 16/64, 8/32, 32/64 and 16/32. The pivot {0, 1} times the 32x16
    // rect gives (0, 16), and 32 pixels per unit gives 1 by 0.5 units.
    EXPECT_EQ(s->uvRect(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(s->pivotPixels(), (Vector2{0, 16}));
    EXPECT_EQ(s->worldSize(), (Vector2{1, 0.5f}));
    EXPECT_EQ(Sprite::Create(tex)->rect, (Rect{0, 0, 64, 32}));

    // Five rects fail: too wide, negative x, 60 + 8 past 64, zero width, and NaN, which slips
    // through checks written as "reject if greater".
    LogCapture log;
    for (Rect bad : {Rect(0, 0, 65, 32), Rect(-1, 0, 10, 10), Rect(60, 30, 8, 8), Rect(0, 0, 0, 10),
                     Rect(0, 0, NAN, 10)})
        EXPECT_EQ(Sprite::Create(tex, bad), nullptr);
    EXPECT_EQ(Sprite::Create(tex, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 0), nullptr);
    EXPECT_EQ(Sprite::Create(nullptr), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "does not fit texture 'icons'"), 5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "pixelsPerUnit"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no texture"));
}

// The drawn-at-load round pictures: clear corners, solid middle, a soft edge.
TEST(SpriteTest, BuiltInRoundPicturesAreDiscs) {
    for (const char* name : {"Circle", "Coin"}) {
        auto s = Assets::LoadSprite(name);
        ASSERT_NE(s, nullptr) << name;
        Texture2D* t = s->texture.get();
        EXPECT_EQ(t->GetPixel(0, 0).a, 0.0f) << name;
        EXPECT_EQ(t->GetPixel(32, 32).a, 1.0f) << name;
        float edge = t->GetPixel(32, 0).a;
        EXPECT_GT(edge, 0.0f) << name;
        EXPECT_LE(edge, 1.0f) << name;
    }
    EXPECT_GT(Assets::LoadSprite("Coin")->texture->GetPixel(32, 32).r, Assets::LoadSprite("Coin")->texture->GetPixel(32, 32).b);
}

}  // namespace
}  // namespace lip
