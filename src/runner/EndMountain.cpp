/*
 * Stacks numbered copies of a template box at start and later runs a coroutine that carries the
 * player object up them and reports the box it ended on to the game manager. Update launches that
 * coroutine when startIt is raised and, once isInAction is up, does nothing but ease the camera
 * toward point. The coroutine moves point and the player in jumps, so the smooth motion comes from
 * Update. The climb length is read from till as the coroutine begins, so till has to be set before
 * startIt, as Player::OnTriggerEnter does.
 */
#include "runner/EndMountain.h"

#include <string>

#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(EndMountain)

EndMountain* EndMountain::instance = nullptr;

void EndMountain::Start() {
    if (GameManager* gm = GameManager::instance)
        if (gm->CurrentPlayer) player = gm->CurrentPlayer->gameObject();
    if (!prefabBox) return;
    Transform* foot = prefabBox->transform();
    const Vector3 base = foot->position();
    for (int i = 0; i < noOfBox; ++i) {
        GameObject* copy = Instantiate(prefabBox.Get(), foot->parent());
        MountainContent box;
        box.box = copy;
        box.anim = copy->GetComponent<Animator>();
        Transform* text = copy->transform()->Find("text");
        Transform* shadow = copy->transform()->Find("textShadow");
        Transform* cube = copy->transform()->Find("Cube");
        box.text = text ? text->gameObject()->GetComponent<TextMesh>() : nullptr;
        box.textShadow = shadow ? shadow->gameObject()->GetComponent<TextMesh>() : nullptr;
        box.ren = cube ? cube->gameObject()->GetComponent<Renderer>() : nullptr;
        // Box 0 reads 10 and box 19 reads 200, which matches a till of money / 10.
        const std::string label = std::to_string(10 * (i + 1));
        if (box.text) box.text->text = label;
        if (box.textShadow) box.textShadow->text = label;
        copy->transform()->SetPosition(base + Vector3{0, 0.7f * static_cast<float>(i), 0});
        // Neighbouring boxes alternate between colour ids 0 and 1 of the range that covers them:
        // box 3 takes id 1.
        if (box.ren)
            if (Material* m = box.ren->material()) m->SetColor("_Color", GetColor(i % 2, i));
        copy->SetActive(true);
        listOfBoxes.push_back(box);
    }
}

Color EndMountain::GetColor(int colorId, int boxId) const {
    for (const ColorDataAndRange& entry : colorData) {
        if (entry.range.x <= static_cast<float>(boxId) && static_cast<float>(boxId) <= entry.range.y) {
            if (colorId >= 0 && colorId < static_cast<int>(entry.color.size()))
                return entry.color[static_cast<size_t>(colorId)];
            // The first range holding the box decides. If its list has no such colour, the result
            // is white, even when a later range also covers the box.
            break;
        }
    }
    return Color{1, 1, 1, 1};
}

int EndMountain::BoxesToClimb() const {
    int boxes = static_cast<int>(listOfBoxes.size());
    return till < 0 ? 0 : (till > boxes ? boxes : till);
}

void EndMountain::Update() {
    if (isInAction) {
        if (cam && point) {
            Transform* t = cam->transform();
            Vector3 from = t->position();
            // The clamp stops a long frame from overshooting point. At cameraSpeed 12, a 0.02 s
            // frame covers 0.24 of the remaining distance.
            float step = MathUtil::Clamp01(Time::deltaTime() * cameraSpeed);
            t->SetPosition(from + (point->transform()->position() - from) * step);
        }
        return;
    }
    if (startIt) {
        startIt = false;
        StartRoutine(StartTheAnimation());
    }
}

Routine EndMountain::StartTheAnimation() {
    isInAction = true;
    // With less than 10 money the loop does not run, so OnFinish gets the lowest box, or the
    // template if none was built.
    GameObject* finishing = listOfBoxes.empty() ? prefabBox.Get() : listOfBoxes.front().box.Get();
    const int climb = BoxesToClimb();
    for (int i = 0; i < climb; ++i) {
        const MountainContent& box = listOfBoxes[static_cast<size_t>(i)];
        if (!box.box) continue;
        Vector3 at = box.box->transform()->position();
        if (prefabMoney) {
            GameObject* money = Instantiate(prefabMoney.Get(), at, Quaternion::Identity(), transform());
            money->SetActive(true);
        }
        if (point) point->transform()->SetPosition({at.x, at.y + 4.0f, at.z - cameraZ});
        if (player) player->transform()->SetPosition({at.x, at.y + 0.7f, at.z - 1.0f});
        // The last box climbed gets its own trigger: in a climb of 3, boxes 0 and 1 get "Action"
        // and box 2 "Finished".
        if (box.anim) box.anim->SetTrigger(i == climb - 1 ? "Finished" : "Action");
        finishing = box.box.Get();
        co_await WaitForSeconds(0.1);
    }
    if (GameManager* gm = GameManager::instance) gm->OnFinish(finishing, 0);
}

}  // namespace lip
