/*
 * Lets clips drive a text's colour: the lookup gives "color" the single id 0 with four channels,
 * and the setter ignores other ids.
 */
#include "platform/render/TextMesh.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(TextMesh)
LIP_TRACK_LIVE(TextMesh);

int TextMesh::FindAnimatedProperty(std::string_view property, int& width) {
    if (property != "color") return -1;
    width = 4;
    return 0;
}

void TextMesh::SetAnimatedProperty(int id, const float* v, int count) {
    if (id != 0) return;
    float* c[4] = {&color.r, &color.g, &color.b, &color.a};
    for (int i = 0; i < count && i < 4; ++i) *c[i] = v[i];
}

}  // namespace lip
