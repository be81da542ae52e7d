/*
 * Shows or hides the resolved target through SetActive, doing nothing when it is null.
 */
#include "game/ActiveToggle.h"

namespace lip {

LIP_REGISTER_COMPONENT(ActiveToggle)

void ActiveToggle::Show() {
    if (GameObject* go = Target()) go->SetActive(true);
}

void ActiveToggle::Hide() {
    if (GameObject* go = Target()) go->SetActive(false);
}

}  // namespace lip
