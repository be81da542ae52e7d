/*
 * Loads, builds, plays back and writes lists of input events keyed by frame number. Parse turns
 * JSON text into events through ReadEvent, where the first problem leaves as a thrown ParseFailure
 * and comes back as a message; Load reads a file and hands its text to Parse. The builder methods
 * go through Add instead, which drops bad events with a warning. Both ways keep events_ sorted by
 * frame with ties in arrival order, and Apply depends on that for its binary search. ToJson writes
 * the field names that ReadEvent accepts.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace lip {

namespace {

using Json = nlohmann::json;

const char* KindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        case Json::value_t::number_float: return "fractional number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        default: return "value";
    }
}

// Carries the first problem out of the nested checks.
struct ParseFailure {
    std::string message;
};

// Marked noreturn so that ReadFrame may end in a Fail without a return value, and the readers can
// use what they checked straight after it.
[[noreturn]] void Fail(std::string message) { throw ParseFailure{std::move(message)}; }

// Gives the path used in messages: index 3 and field "x" become events[3].x, and without a field
// just events[3].
std::string Where(size_t index, std::string_view field = {}) {
    std::string w = "events[" + std::to_string(index) + "]";
    if (!field.empty()) w += "." + std::string(field);
    return w;
}

int64_t ReadFrame(const Json& e, size_t index) {
    auto it = e.find("frame");
    if (it == e.end()) Fail(Where(index) + ": missing \"frame\"");
    // Unsigned goes first because the library's is_number_integer is true for unsigned values too;
    // a value above INT64_MAX must be refused before the cast could turn it negative. 5.0 is a
    // float to the library, so it fails as a fractional number.
    if (it->is_number_unsigned()) {
        auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) Fail(Where(index, "frame") + ": too large");
        return static_cast<int64_t>(u);
    }
    if (it->is_number_integer()) {
        auto n = it->get<int64_t>();
        if (n < 0) Fail(Where(index, "frame") + ": must be 0 or more, got " + std::to_string(n));
        return n;
    }
    Fail(Where(index, "frame") + ": expected a whole number, got " + KindName(*it));
}

float ReadCoordinate(const Json& e, size_t index, const char* field) {
    // The field must exist: at() throws the library's own exception, and the event loop in Parse
    // catches only ParseFailure. ReadEvent checks with contains first.
    const Json& v = e.at(field);
    if (!v.is_number()) Fail(Where(index, field) + ": expected a number, got " + KindName(v));
    auto f = static_cast<float>(v.get<double>());
    // Tested after narrowing: 1e39 is finite as a double but not as a float.
    if (!std::isfinite(f)) Fail(Where(index, field) + ": out of range");
    return f;
}

std::string ReadString(const Json& e, size_t index, const char* field) {
    const Json& v = e.at(field);
    if (!v.is_string()) Fail(Where(index, field) + ": expected a string, got " + KindName(v));
    return v.get<std::string>();
}

// Works from the outside in: object, exactly one kind, no unknown fields, then the values. The
// kind has to be settled before the field check, because each kind has its own list; "state" on a
// pointer event is refused.
InputScriptEvent ReadEvent(const Json& e, size_t index) {
    if (!e.is_object()) Fail(Where(index) + ": expected an object, got " + KindName(e));
    bool isPointer = e.contains("pointer"), isKey = e.contains("key"), isFocus = e.contains("focus");
    const int kinds = isPointer + isKey + isFocus;
    if (kinds == 0) Fail(Where(index) + ": needs \"pointer\", \"key\" or \"focus\"");
    if (kinds > 1) Fail(Where(index) + ": has more than one of \"pointer\", \"key\" and \"focus\"");

    static const char* const kPointerFields[] = {"frame", "pointer", "x", "y", "comment"};
    static const char* const kKeyFields[] = {"frame", "key", "state", "comment"};
    static const char* const kFocusFields[] = {"frame", "focus", "comment"};
    const char* kind = isPointer ? "pointer" : isKey ? "key" : "focus";
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& name = it.key();
        // A generic lambda, since the three lists differ in length and so in type.
        auto known = [&](const auto& fields) {
            return std::find(std::begin(fields), std::end(fields), name) != std::end(fields);
        };
        if (!(isPointer ? known(kPointerFields) : isKey ? known(kKeyFields) : known(kFocusFields)))
            Fail(Where(index, name) + ": unknown field for a " + kind + " event");
    }

    InputScriptEvent ev;
    ev.frame = ReadFrame(e, index);
    if (isFocus) {
        std::string change = ReadString(e, index, "focus");
        if (change == "lost") ev.kind = InputScriptEvent::Kind::FocusLost;
        else if (change == "gained") ev.kind = InputScriptEvent::Kind::FocusGained;
        else Fail(Where(index, "focus") + ": expected \"lost\" or \"gained\", got \"" + change + "\"");
    } else if (isPointer) {
        std::string action = ReadString(e, index, "pointer");
        if (action == "down") ev.kind = InputScriptEvent::Kind::PointerDown;
        else if (action == "move") ev.kind = InputScriptEvent::Kind::PointerMove;
        else if (action == "up") ev.kind = InputScriptEvent::Kind::PointerUp;
        else Fail(Where(index, "pointer") + ": expected \"down\", \"move\" or \"up\", got \"" + action + "\"");
        bool hasX = e.contains("x"), hasY = e.contains("y");
        // The message names the absent one: an event with only x reports y.
        if (hasX != hasY) Fail(Where(index, hasX ? "y" : "x") + ": missing (x and y go together)");
        // Only a release may leave out the point; it then happens wherever the pointer is.
        if (!hasX && ev.kind != InputScriptEvent::Kind::PointerUp)
            Fail(Where(index, "x") + ": missing (a pointer " + action + " needs x and y)");
        if (hasX) {
            ev.position = {ReadCoordinate(e, index, "x"), ReadCoordinate(e, index, "y")};
            ev.hasPosition = true;
        }
    } else {
        std::string name = ReadString(e, index, "key");
        auto key = KeyCodeFromName(name);
        if (!key) Fail(Where(index, "key") + ": unknown key \"" + name + "\"");
        // InputState would drop this code at playback; refusing it here names the event that holds
        // it.
        if (*key == KeyCode::None) Fail(Where(index, "key") + ": \"None\" is not a key");
        ev.key = *key;
        if (!e.contains("state")) Fail(Where(index, "state") + ": missing (\"down\" or \"up\")");
        std::string state = ReadString(e, index, "state");
        if (state == "down") ev.kind = InputScriptEvent::Kind::KeyDown;
        else if (state == "up") ev.kind = InputScriptEvent::Kind::KeyUp;
        else Fail(Where(index, "state") + ": expected \"down\" or \"up\", got \"" + state + "\"");
    }
    return ev;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// All or nothing: one bad event gives nullopt, not a shorter script. error may be null and is
// written only on failure.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName,
                                              std::string* error) {
    auto report = [&](const std::string& message) -> std::optional<InputScript> {
        if (error) *error = "input script " + Quoted(sourceName) + ": " + message;
        return std::nullopt;
    };

    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {  // the library's errors, and running out of memory on a huge file
        return report(std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) return report(std::string("expected an object at the top, got ") + KindName(root));
    for (auto field = root.begin(); field != root.end(); ++field)
        if (field.key() != "events" && field.key() != "comment")
            return report(Quoted(field.key()) + ": unknown top-level field");
    auto it = root.find("events");
    if (it == root.end()) return report("missing \"events\"");
    if (!it->is_array()) return report(std::string("\"events\": expected an array, got ") + KindName(*it));

    InputScript script;
    try {
        script.events_.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) script.events_.push_back(ReadEvent((*it)[i], i));
    } catch (const ParseFailure& f) {
        return report(f.message);
    }
    // One sort, not an insertion per event: files in descending order would cost the square of their length.
    // Stable, so the events of one frame keep their file order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

// File type and size are checked before the file is opened, so an oversized file is turned away
// unread. Parse gets the path as its source name, which makes its messages start like the ones
// from here.
std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string* error) {
    auto report = [&](const std::string& message) -> std::optional<InputScript> {
        if (error) *error = "input script " + Quoted(file.string()) + ": " + message;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return report("not found or not a regular file");
    auto size = std::filesystem::file_size(file, ec);
    if (ec) return report("cannot read its size: " + ec.message());
    if (size > kMaxFileBytes) return report("too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return report("cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file does not set badbit on in; its empty text goes on to Parse, which reports it
    // as invalid JSON.
    if (in.bad()) return report("read failed");
    return Parse(text.str(), file.string(), error);
}

// Keeps events_ ordered by frame. A dropped event still returns the script, so a chain of calls
// goes on.
InputScript& InputScript::Add(InputScriptEvent e) {
    if (e.frame < 0) {
        Log::Warning("input script: event for negative frame " + std::to_string(e.frame) + " dropped");
        return *this;
    }
    if (e.hasPosition && !(std::isfinite(e.position.x) && std::isfinite(e.position.y))) {
        Log::Warning("input script: event with a non-finite position dropped");
        return *this;
    }
    if (events_.empty() || events_.back().frame <= e.frame) {
        events_.push_back(e);  // the usual case: built in frame order
        return *this;
    }
    // upper_bound lands after events of the same frame: adding frame 3 to 1, 3, 3, 7 puts it just
    // before 7, so it plays last among the threes.
    auto pos = std::upper_bound(events_.begin(), events_.end(), e.frame,
                                [](int64_t f, const InputScriptEvent& x) { return f < x.frame; });
    events_.insert(pos, e);
    return *this;
}

InputScript& InputScript::PointerDown(int64_t frame, float x, float y) {
    return Add({frame, InputScriptEvent::Kind::PointerDown, {x, y}, true});
}
InputScript& InputScript::PointerMove(int64_t frame, float x, float y) {
    return Add({frame, InputScriptEvent::Kind::PointerMove, {x, y}, true});
}
InputScript& InputScript::PointerUp(int64_t frame, float x, float y) {
    return Add({frame, InputScriptEvent::Kind::PointerUp, {x, y}, true});
}
InputScript& InputScript::PointerUp(int64_t frame) {
    return Add({frame, InputScriptEvent::Kind::PointerUp, {}, false});
}
InputScript& InputScript::KeyDown(int64_t frame, KeyCode key) {
    return Add({frame, InputScriptEvent::Kind::KeyDown, {}, false, key});
}
InputScript& InputScript::KeyUp(int64_t frame, KeyCode key) {
    return Add({frame, InputScriptEvent::Kind::KeyUp, {}, false, key});
}

InputScript& InputScript::Focus(int64_t frame, bool focused) {
    return Add({frame, focused ? InputScriptEvent::Kind::FocusGained : InputScriptEvent::Kind::FocusLost, {}, false, KeyCode::None});
}

// The release goes one frame later because InputState changes a button only once per frame; the
// press is then held in frame and reported up in frame + 1.
InputScript& InputScript::Tap(int64_t frame, float x, float y) {
    PointerDown(frame, x, y);
    return PointerUp(frame + 1, x, y);
}

// With startFrame 10, frames 4 and x from 0 to 100: down at 10, moves to 25, 50, 75 and 100 on
// frames 11 to 14, up at 15. The last move already reaches the end, so the release adds no
// movement of its own. Fewer than 1 frame counts as 1, which also keeps the division from 0.
InputScript& InputScript::Drag(int64_t startFrame, Vector2 from, Vector2 to, int frames) {
    frames = std::max(frames, 1);
    PointerDown(startFrame, from.x, from.y);
    for (int i = 1; i <= frames; ++i) {
        Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames));
        PointerMove(startFrame + i, p.x, p.y);
    }
    return PointerUp(startFrame + frames + 1, to.x, to.y);
}

// Plays just the events whose frame matches; nothing remembers the last call, so a frame number
// that is skipped loses its events and one asked for twice plays twice. Key and pointer events
// only enter the state's queue, so call this before the BeginFrame that should show them.
void InputScript::Apply(int64_t frame, InputState& state, const std::function<void(bool focused)>& focus) const {
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const InputScriptEvent& x, int64_t f) { return x.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
            case InputScriptEvent::Kind::PointerDown: state.PointerDown(it->position.x, it->position.y); break;
            case InputScriptEvent::Kind::PointerMove: state.PointerMove(it->position.x, it->position.y); break;
            case InputScriptEvent::Kind::PointerUp:
                if (it->hasPosition) state.PointerUp(it->position.x, it->position.y);
                else state.PointerUp();
                break;
            case InputScriptEvent::Kind::KeyDown: state.KeyDown(it->key); break;
            case InputScriptEvent::Kind::KeyUp: state.KeyUp(it->key); break;
            case InputScriptEvent::Kind::FocusLost:
                // Reset acts at once and clears the queue, so a key down listed earlier in the
                // same frame is lost with it. It runs before the callback, which therefore finds
                // every button released.
                state.Reset();
                if (focus) focus(false);
                break;
            case InputScriptEvent::Kind::FocusGained:
                // Gaining focus changes nothing in the state; keys held before the loss need a new
                // down event.
                if (focus) focus(true);
                break;
        }
    }
}

std::string InputScript::ToJson() const {
    Json events = Json::array();
    for (const InputScriptEvent& e : events_) {
        Json j = {{"frame", e.frame}};
        switch (e.kind) {
            case InputScriptEvent::Kind::PointerDown: j["pointer"] = "down"; break;
            case InputScriptEvent::Kind::PointerMove: j["pointer"] = "move"; break;
            case InputScriptEvent::Kind::PointerUp: j["pointer"] = "up"; break;
            case InputScriptEvent::Kind::KeyDown:
            case InputScriptEvent::Kind::KeyUp:
                j["key"] = std::string(KeyCodeName(e.key));
                j["state"] = e.kind == InputScriptEvent::Kind::KeyDown ? "down" : "up";
                break;
            case InputScriptEvent::Kind::FocusLost: j["focus"] = "lost"; break;
            case InputScriptEvent::Kind::FocusGained: j["focus"] = "gained"; break;
        }
        // A release in place is written without x and y, and ReadEvent reads that absence back as
        // hasPosition false.
        if (e.hasPosition) {
            j["x"] = e.position.x;
            j["y"] = e.position.y;
        }
        events.push_back(std::move(j));
    }
    return Json{{"events", std::move(events)}}.dump(1);
}

}  // namespace lip
