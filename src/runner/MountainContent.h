#pragma once
// The parts of one box of the end mountain, found once when the box is built.
#include "platform/assets/Material.h"
#include "platform/core/GameObject.h"
#include "platform/motion/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"

namespace lip {

struct MountainContent {
    Ref<Animator> anim;
    Ref<GameObject> box;
    Ref<TextMesh> text;
    Ref<TextMesh> textShadow;
    Ref<Renderer> ren;
};

}  // namespace lip
