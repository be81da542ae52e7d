/*
 * Prepares one texture slot and forwards stamps to its painter. Awake can copy the object's
 * texture, create a blank one, or do neither, and then aims the painter. That step comes last
 * because the painter is given only a texture name and material index, so the material must
 * already hold the final texture.
 */
#include "painting/Kroma_PaintableTexture.h"

#include "painting/Kroma_Helper.h"
#include "platform/assets/Material.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lip {

void Kroma_PaintableTexture::Awake(GameObject* gameObject) {
    if (DuplicateOnAwake) {
        // The texture is copied along with the material; otherwise the new material would still
        // point at the original texture, and paint would show wherever that is used.
        std::shared_ptr<Material> material = Kroma_Helper::CloneMaterial(gameObject, MaterialIndex);
        if (material) {
            if (std::shared_ptr<Texture2D> texture = material->GetTexture(TextureName))
                material->SetTexture(TextureName, std::make_shared<Texture2D>(*texture));
        }
    }
    // Runs after the duplication, so with both flags on the created texture replaces the copy.
    if (CreateOnAwake && CreateWidth >= 1 && CreateHeight >= 1) {
        std::shared_ptr<Material> material = Kroma_Helper::GetMaterial(gameObject, MaterialIndex);
        if (material) {
            std::shared_ptr<Texture2D> texture =
                Kroma_Helper::CreateTexture(CreateWidth, CreateHeight, CreateFormat, CreateMipMaps);
            if (material->GetTexture(TextureName))
                Log::Warning(std::string(ExistingTextureWarning) + " (" + (gameObject ? gameObject->name : "") + ")");
            Kroma_Helper::ClearTexture(texture.get(), CreateColor, true);
            material->SetTexture(TextureName, texture);
            if (!CreateKeyword.empty()) material->EnableKeyword(CreateKeyword);
        }
    }
    UpdateTexture(gameObject);
}

void Kroma_PaintableTexture::UpdateTexture(GameObject* gameObject) {
    // The painter is made once and kept, so calling again only sets its canvas anew.
    if (!painter) painter = std::make_shared<Kroma_Painter>();
    painter->SetCanvas(gameObject, TextureName, MaterialIndex);
}

void Kroma_PaintableTexture::Paint(const Kroma_Brush* brush, Vector2 uv) {
    if (painter) painter->Paint(brush, uv);
}

void Kroma_PaintableTexture::PaintCustom(const Kroma_Brush* brush, Vector2 uv, const Kroma_Brush::IntList& val) {
    if (painter) painter->PaintCustom(brush, uv, val);
}

}  // namespace lip
