#pragma once
// One paintable texture slot of a surface: which material texture it paints, through which UV set, and how the
// canvas is made private or created when the surface wakes.
#include <cstdint>
#include <memory>
#include <string>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_CoordType.h"
#include "painting/Kroma_Format.h"
#include "painting/Kroma_Group.h"
#include "painting/Kroma_Painter.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace lip {

template <>
struct EnumNames<Kroma_CoordType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"UV1", "UV2"};
};
template <>
struct EnumNames<Kroma_Format> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"TruecolorRGBA", "TruecolorRGB", "TruecolorA"};
};

class GameObject;

class Kroma_PaintableTexture {
public:
    static constexpr const char* ExistingTextureWarning =
        "There is already a texture in this texture slot, maybe set it to null to save memory?";

    Kroma_Group Group;
    int32_t MaterialIndex = 0;
    std::string TextureName = "_MainTex";
    Kroma_CoordType Coord = Kroma_CoordType::UV1;
    bool DuplicateOnAwake = false;
    bool CreateOnAwake = false;
    int32_t CreateWidth = 512;
    int32_t CreateHeight = 512;
    Kroma_Format CreateFormat = Kroma_Format::TruecolorRGBA;
    lip::Color CreateColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool CreateMipMaps = true;
    std::string CreateKeyword;
    std::shared_ptr<Kroma_Painter> painter;

    Kroma_Painter* Painter() const { return painter.get(); }

    // Makes the canvas private or creates it as the slot asks, then binds the painter. A canvas in a format
    // without pixel access raises Kroma_Exception.
    void Awake(GameObject* gameObject);
    void UpdateTexture(GameObject* gameObject);
    void Paint(const Kroma_Brush* brush, Vector2 uv);
    void PaintCustom(const Kroma_Brush* brush, Vector2 uv, const Kroma_Brush::IntList& val);

    static void Describe(RecordFields<Kroma_PaintableTexture>& f) {
        using T = Kroma_PaintableTexture;
        f.Field("Group", &T::Group).Field("MaterialIndex", &T::MaterialIndex).Field("TextureName", &T::TextureName)
            .Field("Coord", &T::Coord).Field("DuplicateOnAwake", &T::DuplicateOnAwake)
            .Field("CreateOnAwake", &T::CreateOnAwake).Field("CreateWidth", &T::CreateWidth)
            .Field("CreateHeight", &T::CreateHeight).Field("CreateFormat", &T::CreateFormat)
            .Field("CreateColor", &T::CreateColor).Field("CreateMipMaps", &T::CreateMipMaps)
            .Field("CreateKeyword", &T::CreateKeyword);
    }
};

}  // namespace lip
