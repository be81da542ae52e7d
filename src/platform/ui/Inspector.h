#pragma once
// The developer's inspector: an ImGui panel with the scene tree and, for the picked object, each component's
// described fields, editable while the game runs. Edits go through the same field readers as scene loading, so a
// value the field refuses is logged and leaves the component as it was. On in debug builds; release builds show it
// only when LIPSTICK_INSPECTOR=1 is set.
#include <cstdint>
#include <functional>
#include <string>

namespace lip {

class World;
class GameObject;

class Inspector {
public:
    static bool Allowed();
    // Draws the panel into the current ImGui frame.
    void Draw(World& world);

    // "Save recording": writes the session so far and says where (or why not); no button when unset.
    std::function<std::string()> saveRecording;

private:
    std::string saved_;  // what the last save said
    void DrawTree(GameObject* go);
    void DrawObject(GameObject* go);
    uint64_t picked_ = 0;  // instance id of the picked object
};

}  // namespace lip
