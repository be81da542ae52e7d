/*
 * Turns a key press into a click on the sibling button, looking the button and the key names up
 * afresh each frame, so changes to either take effect at once.
 */
#include "game/ButtonKeys.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Button.h"

namespace lip {

LIP_REGISTER_COMPONENT(ButtonKeys)

void ButtonKeys::Update() {
    Button* button = GetComponent<Button>();
    if (!button || !button->interactable) return;
    for (const std::string& name : keys) {
        const auto key = KeyCodeFromName(name);
        // A name that gives no key is skipped here; CheckBindings is what reports it.
        if (key && Input::GetKeyDown(*key)) {
            button->Click();
            // Two listed keys going down in one frame still click once.
            return;
        }
    }
}

void ButtonKeys::CheckBindings(std::vector<std::string>& errors) const {
    if (!gameObject()->GetComponent<Button>()) errors.push_back("ButtonKeys: no Button on this object to press");
    for (const std::string& name : keys)
        if (!KeyCodeFromName(name)) errors.push_back("ButtonKeys: unknown key \"" + name + "\"");
}

}  // namespace lip
