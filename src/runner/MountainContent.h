#pragma once
// The parts of one box of the end mountain, found once when the box is built.
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/TextMesh.h"

namespace lip {

struct MountainContent {
    Ref<Animator> anim;
    Ref<GameObject> box;
    Ref<TextMesh> text;
    Ref<TextMesh> textShadow;
    Ref<Renderer> ren;
};

}  // namespace lip
