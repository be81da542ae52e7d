#pragma once
// Pointer, key and app focus events by frame number, for tests and `--input FILE` runs. The file format is
// described in docs/input-script.md. Apply(frame, state, focus) feeds that frame's events, in file order, before the
// frame's InputState::BeginFrame. Frame numbers are whatever the caller counts; the engine passes its frame count.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace lip {

class InputState;

struct InputScriptEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, FocusLost, FocusGained };
    int64_t frame = 0;
    Kind kind = Kind::PointerMove;
    Vector2 position;
    bool hasPosition = false;  // a pointer up may leave it out and release where the pointer is
    KeyCode key = KeyCode::None;
};

class InputScript {
public:
    // Larger files are refused rather than read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    // On failure: nullopt, and *error (if given) names the file, the event index and the field.
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<InputScript> Parse(std::string_view text, std::string_view sourceName,
                                            std::string* error = nullptr);

    // Building in code. Events of one frame keep the order they were added in.
    InputScript& PointerDown(int64_t frame, float x, float y);
    InputScript& PointerMove(int64_t frame, float x, float y);
    InputScript& PointerUp(int64_t frame, float x, float y);
    InputScript& PointerUp(int64_t frame);
    InputScript& KeyDown(int64_t frame, KeyCode key);
    InputScript& KeyUp(int64_t frame, KeyCode key);
    // The app losing or regaining focus, as when the player leaves for another app and comes back.
    InputScript& Focus(int64_t frame, bool focused);
    // Down on `frame`, up on the next frame at the same place.
    InputScript& Tap(int64_t frame, float x, float y);
    // Down at `from` on startFrame, evenly spaced moves reaching `to` on startFrame + frames, up there one frame
    // later. frames < 1 counts as 1.
    InputScript& Drag(int64_t startFrame, Vector2 from, Vector2 to, int frames);

    // Focus events go to `focus` (the app's focus change); a loss first releases everything held, as the window
    // does. Without `focus` they only do that.
    void Apply(int64_t frame, InputState& state, const std::function<void(bool focused)>& focus = {}) const;

    const std::vector<InputScriptEvent>& events() const { return events_; }
    bool empty() const { return events_.empty(); }
    // The frame of the last event, -1 when empty.
    int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    // The same events in the file format.
    std::string ToJson() const;

private:
    InputScript& Add(InputScriptEvent e);
    std::vector<InputScriptEvent> events_;  // sorted by frame, stable
};

}  // namespace lip
