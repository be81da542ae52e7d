#pragma once
// Text placed in the 3D scene (box numbers, counters): the string, its colour and size; the renderer draws it
// facing along the object's forward axis. Clips can drive "color".
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/motion/AnimationTarget.h"

namespace lip {

class TextMesh : public Component, public AnimationTarget {
    LIP_COMPONENT(TextMesh, Component)
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 1;
    int fontSize = 0;  // 0: the font's own size

    // Where the window pass keeps this text's laid-out glyphs, trusted only while the key it stored stands.
    struct RunSlot {
        uint64_t key = 0;
        void* run = nullptr;
    };
    mutable RunSlot runSlot;

    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

    static void Describe(Fields<TextMesh>& f) {
        f.Field("text", &TextMesh::text).Field("color", &TextMesh::color)
            .Field("characterSize", &TextMesh::characterSize).Field("fontSize", &TextMesh::fontSize);
    }
};

}  // namespace lip
