/*
 * Writes a session as one JSON document with a frame per line, reads it back and drives an engine
 * through it. While recording, Attach hooks the engine so that input, focus, ad outcomes and web
 * exchanges gather in the current frame, and AfterFrame must follow each step to write it out. For
 * a replay, Prepare sets up the engine, then StepFrame feeds back one frame's events and step
 * length and compares state digests, and Finish turns the result into an exit code. The Encode and
 * Decode helpers are pairs and must change together.
 */
#include "platform/app/SessionRecording.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/KeyCode.h"
#include "platform/scene/StateDigest.h"

namespace lip {

namespace {

// The file's opening bytes, up to the comma before the header. ReadRecording compares them
// literally, so the spacing and key order here are part of the format.
constexpr const char* kMagic = "{\"lipstickRecording\":1,";

// Stored strings may hold any bytes; JSON text must be UTF-8. Text that is not goes in base64 under `name`Base64.
bool IsUtf8(const std::string& s) {
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the length and the top bits of the code point: 0xC3 starts two bytes
        // with payload 3, and 0xA9 after it makes cp 3 << 6 | 0x29 = 0xE9.
        if ((c >> 5) == 0x6) len = 2, cp = c & 0x1f;
        else if ((c >> 4) == 0xe) len = 3, cp = c & 0x0f;
        else if ((c >> 3) == 0x1e) len = 4, cp = c & 0x07;
        else return false;
        // A sequence cut off by the end of the string is invalid; this also keeps the loop below
        // inside it.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3f);
        }
        // Only the shortest form is valid: C0 80 gives cp 0, which fits one byte, so it is
        // overlong. Surrogates and values above 0x10FFFF are refused as well.
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

// A character's position is its six-bit value, for encoding and decoding alike: A is 0 and / is
// 63.
const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
    }
    // One or two bytes are left over and get padded to four characters. The single byte "M" (0x4D)
    // gives 19 and 16, so "TQ==".
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> FromBase64(const std::string& in) {
    std::string out;
    uint32_t v = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const char* p = std::strchr(kB64, c);
        // strchr also finds the terminating zero, so a zero byte in the input has to be refused
        // separately.
        if (!p || !c) return std::nullopt;
        v = (v << 6) | static_cast<uint32_t>(p - kB64);
        bits += 6;
        // A byte comes out as soon as eight bits are waiting. For "TQ==", T and Q bring 12 bits:
        // the top eight are 0x4D, "M", and the last four are padding that is dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xff);
        }
    }
    return out;
}

// Exactly one of the two keys is written, and GetText looks for them in the same order.
void PutText(Json& j, const std::string& name, const std::string& text) {
    if (IsUtf8(text)) j[name] = text;
    else j[name + "Base64"] = ToBase64(text);
}

// Empty when neither key holds a string or the base64 is bad; the caller decides whether that is
// an error.
std::optional<std::string> GetText(const Json& j, const std::string& name) {
    if (auto it = j.find(name); it != j.end() && it->is_string()) return it->get<std::string>();
    if (auto it = j.find(name + "Base64"); it != j.end() && it->is_string()) return FromBase64(it->get<std::string>());
    return std::nullopt;
}

Json EncodeInput(const InputState::Event& e) {
    using K = InputState::EventKind;
    // Leaving out x and y carries meaning: DecodeInput tells PointerUp from PointerUpHere by
    // whether they are there.
    auto pointer = [&](const char* what, bool at) {
        Json j{{"pointer", what}};
        if (at) j["x"] = e.position.x, j["y"] = e.position.y;
        return j;
    };
    switch (e.kind) {
        case K::PointerDown:
            // A press of Mouse0 is written as a key without its position, and DecodeInput turns it
            // back into a PointerDown with that key.
            if (e.key == KeyCode::Mouse0) return Json{{"key", std::string(KeyCodeName(e.key))}, {"state", "down"}};
            return pointer("down", true);
        case K::PointerMove: return pointer("move", true);
        case K::PointerUp: return pointer("up", true);
        case K::PointerUpHere: return pointer("up", false);
        case K::KeyDown: return Json{{"key", std::string(KeyCodeName(e.key))}, {"state", "down"}};
        case K::KeyUp: return Json{{"key", std::string(KeyCodeName(e.key))}, {"state", "up"}};
        case K::Reset: return Json{{"reset", true}};
    }
    return Json::object();
}

std::optional<InputState::Event> DecodeInput(const Json& j) {
    using K = InputState::EventKind;
    // The key that is present selects the kind, tested in this order. Anything not understood
    // gives nullopt, which ApplyBefore skips.
    if (j.contains("reset")) return InputState::Event{K::Reset, {}};
    if (auto p = j.find("pointer"); p != j.end() && p->is_string()) {
        const std::string what = p->get<std::string>();
        // A position needs both coordinates. A "down" or "move" without one is refused, while an
        // "up" without one becomes PointerUpHere.
        const bool at = j.contains("x") && j.contains("y");
        Vector2 pos = at ? Vector2{j["x"].get<float>(), j["y"].get<float>()} : Vector2{};
        if (what == "down" && at) return InputState::Event{K::PointerDown, pos};
        if (what == "move" && at) return InputState::Event{K::PointerMove, pos};
        if (what == "up") return InputState::Event{at ? K::PointerUp : K::PointerUpHere, pos};
        return std::nullopt;
    }
    if (auto k = j.find("key"); k != j.end() && k->is_string()) {
        auto key = KeyCodeFromName(k->get<std::string>());
        if (!key) return std::nullopt;
        // Any state other than "down", a missing one included, counts as a release.
        const bool down = j.value("state", "") == "down";
        if (*key == KeyCode::Mouse0) return down ? InputState::Event{K::PointerDown, {}, KeyCode::Mouse0}
                                                 : InputState::Event{K::PointerUpHere, {}};
        return InputState::Event{down ? K::KeyDown : K::KeyUp, {}, *key};
    }
    return std::nullopt;
}

const char* ResultName(WebRequestResult r) {
    switch (r) {
        case WebRequestResult::InProgress: return "InProgress";
        case WebRequestResult::Success: return "Success";
        case WebRequestResult::ConnectionError: return "ConnectionError";
        case WebRequestResult::ProtocolError: return "ProtocolError";
    }
    return "?";
}

std::optional<WebRequestResult> ResultFromName(const std::string& s) {
    // InProgress is left out, so an exchange recorded under that name is refused by DecodeFrame.
    for (auto r : {WebRequestResult::Success, WebRequestResult::ConnectionError, WebRequestResult::ProtocolError})
        if (s == ResultName(r)) return r;
    return std::nullopt;
}

std::optional<AdFailure> AdKindFromName(const std::string& s) {
    // Compares with the same ToString that EncodeFrame writes, so the names cannot drift apart. A
    // new kind must be added to this list to be readable.
    for (auto k : {AdFailure::InterstitialLoad, AdFailure::InterstitialShow, AdFailure::RewardedLoad,
                   AdFailure::RewardedShow, AdFailure::BannerLoad})
        if (s == ToString(k)) return k;
    return std::nullopt;
}

Json EncodeProgress(const std::vector<SettingsStore::Entry>& entries) {
    Json out = Json::array();
    for (const auto& e : entries) {
        Json j;
        PutText(j, "key", e.key);
        // The key names the type, because a JSON number alone does not tell an int setting from a
        // float one that holds a whole number.
        if (auto* i = std::get_if<int>(&e.value)) j["int"] = *i;
        else if (auto* f = std::get_if<float>(&e.value)) j["float"] = *f;
        else PutText(j, "string", std::get<std::string>(e.value));
        out.push_back(std::move(j));
    }
    return out;
}

Json EncodeHeader(const RecordingHeader& h) {
    Json j;
    j["product"] = h.product;
    j["version"] = h.version;
    j["seed"] = h.seed;
    j["scene"] = h.scene;
    j["sceneFile"] = h.sceneFile;
    j["settingsUrl"] = h.settingsUrl;
    j["fixedDelta"] = h.fixedDelta;
    j["maximumDeltaTime"] = h.maximumDeltaTime;
    j["screen"] = {{"width", h.screenWidth},
                   {"height", h.screenHeight},
                   {"safeArea", {h.safeArea.x, h.safeArea.y, h.safeArea.width, h.safeArea.height}},
                   {"dpi", h.dpi}};
    j["ads"] = {{"fill", h.ads.fill},
                {"latency", h.ads.latency},
                {"videoSeconds", h.ads.videoSeconds},
                {"interstitialSeconds", h.ads.interstitialSeconds},
                {"autoClose", h.ads.autoClose},
                {"seed", h.ads.seed}};
    j["progress"] = EncodeProgress(h.progress);
    return j;
}

// Fields read with at() are required and throw when missing; those read with value() fall back to
// a default, such as a fixedDelta of 1/60 second. ReadRecording catches the exception and reports
// it.
RecordingHeader DecodeHeader(const Json& j) {
    RecordingHeader h;
    h.product = j.at("product").get<std::string>();
    h.version = j.at("version").get<std::string>();
    h.seed = j.at("seed").get<uint32_t>();
    h.scene = j.value("scene", "");
    h.sceneFile = j.value("sceneFile", "");
    h.settingsUrl = j.value("settingsUrl", "");
    h.fixedDelta = j.value("fixedDelta", 1.0f / 60.0f);
    h.maximumDeltaTime = j.value("maximumDeltaTime", 1.0f / 3.0f);
    const Json& s = j.at("screen");
    h.screenWidth = s.at("width").get<int>();
    h.screenHeight = s.at("height").get<int>();
    const Json& a = s.at("safeArea");
    h.safeArea = Rect{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>(), a.at(3).get<float>()};
    h.dpi = s.value("dpi", 0.0f);
    const Json& ads = j.at("ads");
    h.ads.fill = ads.at("fill").get<double>();
    h.ads.latency = ads.at("latency").get<double>();
    h.ads.videoSeconds = ads.at("videoSeconds").get<double>();
    h.ads.interstitialSeconds = ads.at("interstitialSeconds").get<double>();
    h.ads.autoClose = ads.at("autoClose").get<bool>();
    h.ads.seed = ads.at("seed").get<uint32_t>();
    for (const Json& e : j.at("progress")) {
        auto key = GetText(e, "key");
        // Throwing here rejects the whole recording: a replay started with part of the progress
        // would not begin from the recorded state.
        if (!key) throw std::runtime_error("a progress entry without a key");
        if (e.contains("int")) h.progress.push_back({*key, e["int"].get<int>()});
        else if (e.contains("float")) h.progress.push_back({*key, e["float"].get<float>()});
        else if (auto text = GetText(e, "string")) h.progress.push_back({*key, *text});
        else throw std::runtime_error("progress entry \"" + *key + "\" has no value");
    }
    return h;
}

// Empty parts are left out to keep the lines short. Without withStep there is no "dt", which
// DecodeFrame reads as the step of the frame before.
Json EncodeFrame(const RecordedFrame& f, bool withStep) {
    Json j{{"f", f.frame}};
    if (withStep) j["dt"] = f.realStep;
    if (!f.before.empty()) j["before"] = f.before;
    if (!f.input.empty()) j["input"] = f.input;
    if (!f.ads.empty()) {
        Json a = Json::array();
        // Each outcome is a two-element array, the kind's name and whether it succeeded;
        // DecodeFrame reads them by position.
        for (auto& [kind, ok] : f.ads) a.push_back({ToString(kind), ok});
        j["ads"] = std::move(a);
    }
    if (!f.web.empty()) {
        Json w = Json::array();
        for (const WebExchange& x : f.web) {
            Json e{{"seq", x.sequence}, {"method", x.method}, {"result", ResultName(x.result)}, {"code", x.responseCode}};
            PutText(e, "url", x.url);
            PutText(e, "body", x.requestBody);
            PutText(e, "text", x.text);
            PutText(e, "error", x.error);
            w.push_back(std::move(e));
        }
        j["web"] = std::move(w);
    }
    if (f.digest) j["digest"] = DigestText(*f.digest);
    return j;
}

// Takes exactly 16 lowercase hex digits, four bits each, which fill the 64-bit value without
// overflow. "000000000000002a" gives 2 * 16 + 10 = 42.
std::optional<uint64_t> ParseDigest(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s.size() != 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return v;
}

// Throws on a missing required field or an unknown name. ReadRecording then ends the recording at
// the frame before, so a half-read frame is never replayed.
RecordedFrame DecodeFrame(const Json& j, double lastStep) {
    RecordedFrame f;
    f.frame = j.at("f").get<int64_t>();
    f.realStep = j.contains("dt") ? j["dt"].get<double>() : lastStep;
    if (j.contains("before")) f.before = j["before"];
    if (j.contains("input")) f.input = j["input"];
    if (j.contains("ads"))
        for (const Json& a : j["ads"]) {
            auto kind = AdKindFromName(a.at(0).get<std::string>());
            if (!kind) throw std::runtime_error("unknown ad outcome kind");
            f.ads.emplace_back(*kind, a.at(1).get<bool>());
        }
    if (j.contains("web"))
        for (const Json& e : j["web"]) {
            WebExchange x;
            x.sequence = e.at("seq").get<uint64_t>();
            x.method = e.at("method").get<std::string>();
            auto result = ResultFromName(e.at("result").get<std::string>());
            if (!result) throw std::runtime_error("unknown web result");
            x.result = *result;
            x.responseCode = e.value("code", 0L);
            x.url = GetText(e, "url").value_or("");
            x.requestBody = GetText(e, "body").value_or("");
            x.text = GetText(e, "text").value_or("");
            x.error = GetText(e, "error").value_or("");
            // The exchange's frame is not stored with it; it follows from the line it was found
            // on.
            x.frame = f.frame;
            f.web.push_back(std::move(x));
        }
    if (j.contains("digest")) {
        f.digest = ParseDigest(j["digest"]);
        // A missing digest is normal, since only some frames have one, but one that is present and
        // unreadable is an error.
        if (!f.digest) throw std::runtime_error("a malformed digest");
    }
    return f;
}

// Seconds on the steady clock, so setting the system time does not disturb the flush interval.
// Only differences between two calls mean anything.
double WallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Without a store the progress is simply empty.
std::vector<SettingsStore::Entry> ProgressOf(const SettingsStore* store) {
    return store ? store->All() : std::vector<SettingsStore::Entry>{};
}

// ---- reading ----

std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Recording> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::string line;
    if (!std::getline(in, line) || line.rfind(kMagic, 0) != 0) return fail("is not a session recording");
    Recording rec;
    try {
        // The first line is the document's opening: {"lipstickRecording":1,"header":{...},"frames":[
        const std::string tail = "\"frames\":[";
        if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            return fail("the first line is not a recording header");
        // The tail and the comma before it are cut and a brace is added, so
        // {"lipstickRecording":1,"header":{...},"frames":[ becomes the complete object
        // {"lipstickRecording":1,"header":{...}}.
        Json head = Json::parse(line.substr(0, line.size() - tail.size() - 1) + "}");
        rec.header = DecodeHeader(head.at("header"));
    } catch (const std::exception& e) {
        return fail(std::string("the header cannot be read (") + e.what() + ")");
    }
    // The step for a first frame that has no "dt"; after that each frame hands its own step to the
    // next.
    double lastStep = rec.header.fixedDelta;
    int64_t lineNo = 1;
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNo;
        try {
            if (line.rfind("],\"end\":", 0) == 0) {
                // Dropping the leading "]," and adding a brace turns the closing line into an
                // object of its own: ],"end":{...}} becomes {"end":{...}}.
                Json end = Json::parse("{" + line.substr(2));
                rec.finalDigest = ParseDigest(end.at("end").at("digest"));
                if (!rec.finalDigest) return fail("the end has a malformed digest");
                ended = true;
                break;
            }
            std::string_view text = line;
            // Each frame after the first starts with the comma that separates it from the one
            // before.
            if (!text.empty() && text.front() == ',') text.remove_prefix(1);
            RecordedFrame f = DecodeFrame(Json::parse(text), lastStep);
            // Frames count from 1 without gaps, because the replay takes them by index. A wrong
            // number rejects the file, while an unreadable line below only shortens it.
            if (f.frame != static_cast<int64_t>(rec.frames.size()) + 1)
                return fail("line " + std::to_string(lineNo) + " holds frame " + std::to_string(f.frame) +
                            " where frame " + std::to_string(rec.frames.size() + 1) + " belongs");
            lastStep = f.realStep;
            rec.frames.push_back(std::move(f));
        } catch (const std::exception&) {
            // A line cut short by a crash; anything after it cannot be trusted.
            break;
        }
    }
    // finalDigest stays empty here, and SessionReplay::Finish then prints this note instead of
    // comparing the final state.
    if (!ended)
        rec.endNote = "the recording was cut off after frame " + std::to_string(rec.frames.size()) + " (line " +
                      std::to_string(lineNo) + ")";
    return rec;
}

// ---- recording ----

bool SessionRecorder::Open(const std::filesystem::path& file, const RecordingHeader& header, std::string* error) {
    file_ = file;
    std::error_code ec;
    // The error code is not checked, because a folder that could not be made shows up as a failed
    // open just below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write the recording to " + file.string();
        return false;
    }
    Json head = EncodeHeader(header);
    // Flushed at once, so the header is on its way to disk before the first frame is recorded.
    out_ << kMagic << "\"header\":" << head.dump() << ",\"frames\":[\n" << std::flush;
    lastFlush_ = WallNow();
    return static_cast<bool>(out_);
}

// Builds the same opening text as Open, which lets SaveTo finish either kind in the same way.
void SessionRecorder::OpenInMemory(const RecordingHeader& header) {
    inMemory_ = true;
    memory_ = std::string(kMagic) + "\"header\":" + EncodeHeader(header).dump() + ",\"frames\":[\n";
}

// Writes a complete copy of the session so far, closed with a digest of the engine's present
// state. Call it between frames, after AfterFrame, so that the digest belongs to the last frame
// written. The recording itself is not closed and can go on.
bool SessionRecorder::SaveTo(const std::filesystem::path& file, Engine& engine, std::string* error) {
    std::string body;
    if (inMemory_) {
        body = memory_;
    } else {
        // The file is read back from disk, so lines still in the stream's buffer must get there
        // first.
        out_.flush();
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        body = s.str();
        // Finish has already added a closing line; it is cut off because a new one is appended
        // below.
        if (finished_) body.erase(body.rfind("],\"end\":"));
    }
    Json end{{"frames", engine.clock().frameCount()}, {"digest", DigestText(DigestState(engine))}};
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << body << "],\"end\":" << end.dump() << "}\n";
    out.flush();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Uses the same keys as the header's screen, and ApplyBefore reads them from a screen event.
Json SessionRecorder::ScreenNow() const {
    Rect a = Screen::safeArea();
    return {{"width", Screen::width()},
            {"height", Screen::height()},
            {"safeArea", {a.x, a.y, a.width, a.height}},
            {"dpi", Screen::dpi()}};
}

// Installs the hooks that fill current_. They capture this recorder, so it must stay where it is
// for as long as they can be called. Other handlers on onEvent, onApplicationState and
// outcomeFilter are replaced, while an existing beforeInput hook is kept and called.
void SessionRecorder::Attach(Engine& engine) {
    enum { kBetween, kInHook, kLater };
    auto phase = std::make_shared<int>(kBetween);
    auto target = [this, phase]() -> Json& {
        // An event's place depends on when it arrives: between frames it goes to "before", during
        // the beforeInput hook to "input", and later in the step to the next frame's "before". The
        // replay applies them at the matching points.
        return *phase == kInHook ? current_.input : *phase == kLater ? nextBefore_ : current_.before;
    };
    engine.input().onEvent = [target](const InputState::Event& e) { target().push_back(EncodeInput(e)); };
    engine.onApplicationState = [target](bool focus, bool value) {
        target().push_back(Json{{focus ? "focus" : "pause", value}});
    };
    if (auto* ads = engine.service<SimulatedAdNetwork>())
        ads->outcomeFilter = [this](AdFailure kind, bool ok) {
            // Only notes the outcome and passes it on unchanged, so recording does not alter the
            // session.
            current_.ads.emplace_back(kind, ok);
            return ok;
        };
    WebRequest::RecordInto([this](const WebExchange& x) { current_.web.push_back(x); });
    // The screen at this moment is not written to any frame; the header has to carry it.
    lastScreen_ = ScreenNow();
    auto previous = engine.beforeInput;
    engine.beforeInput = [this, phase, previous](int64_t frame) {
        // Size, safe area and dpi are compared once per frame and written only when they differ.
        // The event goes to "before", so the replay sets the new screen ahead of the step.
        if (Json screen = ScreenNow(); screen != lastScreen_) {
            current_.before.push_back(Json{{"screen", screen}});
            lastScreen_ = std::move(screen);
        }
        *phase = kInHook;
        // Input fed by the earlier hook, such as a script's, is recorded as "input" and returns
        // from inside the same hook on replay.
        if (previous) previous(frame);
        *phase = kLater;
    };
    phase_ = phase;
}

void SessionRecorder::WriteLine(const std::string& text) {
    if (inMemory_) {
        if (memoryFull_) return;
        if (memory_.size() + text.size() > kMemoryBytes) {
            // Frames cannot be dropped from the front: a replay needs every one from the start.
            memoryFull_ = true;
            // Shifting by 20 turns bytes into MiB. The warning appears once, since memoryFull_
            // ends the method early from then on.
            Log::Warning("the session recording is full (" + std::to_string(kMemoryBytes >> 20) +
                         " MiB); Save recording keeps the session up to now");
            return;
        }
        memory_ += text;
        memory_ += '\n';
        return;
    }
    out_ << text << '\n';
    // Flushing at most twice a second keeps the cost per frame low; a crash loses only the lines
    // written since the last flush.
    if (double now = WallNow(); now - lastFlush_ >= 0.5) {
        out_.flush();
        lastFlush_ = now;
    }
}

// Call once after each engine step: it completes the current frame, writes it and starts the next
// one.
void SessionRecorder::AfterFrame(Engine& engine) {
    if (finished_ || (!inMemory_ && !out_) || memoryFull_) return;
    current_.frame = engine.clock().frameCount();
    current_.realStep = engine.clock().realStep();
    // Digests are taken only at multiples of kDigestEveryFrames. They describe the state after the
    // step, which is also when StepFrame compares them.
    if (current_.frame % kDigestEveryFrames == 0) current_.digest = DigestState(engine);
    const bool stepChanged = current_.realStep != lastRealStep_;
    lastRealStep_ = current_.realStep;
    // The comma leads the line instead of ending it, so a line already written never has to
    // change, whether another frame follows or the end does.
    WriteLine((firstFrame_ ? "" : ",") + EncodeFrame(current_, stepChanged).dump());
    firstFrame_ = false;
    current_ = RecordedFrame{};
    // Events that came too late for the finished frame open the next one. The moved-from value is
    // set to an empty array again before it is reused.
    current_.before = std::move(nextBefore_);
    nextBefore_ = Json::array();
    // Zero is kBetween in Attach: events from here to the next hook belong to "before".
    if (phase_) *phase_ = 0;
}

void SessionRecorder::Finish(Engine& engine) {
    // Does nothing on a second call or for a recording in memory, which gets its ending in SaveTo
    // instead.
    if (finished_ || inMemory_ || !out_) return;
    // Stops AfterFrame from adding frames behind the closing line and tells SaveTo that there is
    // one.
    finished_ = true;
    Json end{{"frames", engine.clock().frameCount()}, {"digest", DigestText(DigestState(engine))}};
    out_ << "],\"end\":" << end.dump() << "}\n";
    out_.flush();
    if (!out_) Log::Error("the recording " + file_.string() + " could not be completed");
    else Log::Info("recording of " + std::to_string(engine.clock().frameCount()) + " frames written to " + file_.string());
}

// ---- replay ----

void SessionReplay::Prepare(Engine& engine) {
    const RecordingHeader& h = rec_.header;
    Screen::SetSize(h.screenWidth, h.screenHeight);
    Screen::SetSafeArea(h.safeArea);
    // Zero means that no dpi was recorded, and the present one stays.
    if (h.dpi > 0) Screen::SetDpi(h.dpi);
    engine.clock().SetFixedStep(false, h.fixedDelta);
    engine.clock().SetMaximumDeltaTime(h.maximumDeltaTime);
    // The outcomes of all frames form one queue, used up in order of the attempts and not tied to
    // a frame number.
    for (const RecordedFrame& f : rec_.frames)
        for (auto& a : f.ads) ads_.push_back(a);
    if (auto* ads = engine.service<SimulatedAdNetwork>()) {
        ads->Configure(h.ads);
        ads->outcomeFilter = [this](AdFailure kind, bool ok) {
            // An attempt of another kind than the next recorded one keeps its simulated result and
            // takes nothing from the queue. This only warns; divergence is decided by the digests.
            if (ads_.empty() || ads_.front().first != kind) {
                if (!divergedAt_) Log::Warning(std::string("replay: an ad attempt (") + ToString(kind) +
                                               ") that the recording does not have");
                return ok;
            }
            bool recorded = ads_.front().second;
            ads_.pop_front();
            return recorded;
        };
    }
    // Web exchanges are likewise handed over as one list in recorded order.
    std::deque<WebExchange> web;
    for (const RecordedFrame& f : rec_.frames)
        for (const WebExchange& x : f.web) web.push_back(x);
    WebRequest::ReplayFrom(std::move(web));
    engine.beforeInput = [this, &engine](int64_t) {
        // next_ still points at the frame being stepped, because StepFrame advances it only after
        // Step returns.
        if (next_ >= rec_.frames.size()) return;
        // Scripts put focus changes among the input too.
        ApplyBefore(engine, rec_.frames[next_].input);
    };
}

// Applies events in recorded order, for both the "before" and the "input" lists. The first key
// that matches decides the kind, and events that DecodeInput does not know are passed over.
void SessionReplay::ApplyBefore(Engine& engine, const Json& events) {
    for (const Json& e : events) {
        if (auto it = e.find("focus"); it != e.end()) {
            // Both the Application state and the engine are told, in this order, for focus and for
            // pause.
            Application::SetFocused(it->get<bool>());
            engine.SetApplicationFocused(it->get<bool>());
        } else if (auto it = e.find("pause"); it != e.end()) {
            Application::SetPaused(it->get<bool>());
            engine.SetApplicationPaused(it->get<bool>());
        } else if (auto it = e.find("screen"); it != e.end()) {
            const Json& s = *it;
            Screen::SetSize(s.at("width").get<int>(), s.at("height").get<int>());
            const Json& a = s.at("safeArea");
            Screen::SetSafeArea(Rect{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>(), a.at(3).get<float>()});
            if (float dpi = s.value("dpi", 0.0f); dpi > 0) Screen::SetDpi(dpi);
        } else if (auto ev = DecodeInput(e)) {
            engine.input().Feed(*ev);
        }
    }
}

// Plays one frame and returns true while the replay may go on. False means that the frames are
// used up or that a digest differed; Finish tells the two apart.
bool SessionReplay::StepFrame(Engine& engine) {
    if (divergedAt_ || next_ >= rec_.frames.size()) return false;
    const RecordedFrame& f = rec_.frames[next_];
    // These events came between frames, so they go in before the step; the frame's "input" follows
    // from the beforeInput hook during it.
    ApplyBefore(engine, f.before);
    engine.Step(f.realStep);
    ++next_;
    if (f.digest) {
        if (DigestState(engine) != *f.digest) {
            divergedAt_ = f.frame;
            return false;
        }
        // Kept for the report: a divergence arose somewhere after this frame and no later than the
        // one that failed.
        lastMatched_ = f.frame;
    }
    return true;
}

int SessionReplay::Finish(Engine& engine) {
    // Rounds up, so frames 1 to kDigestEveryFrames are second 1 and the next frame begins second
    // 2.
    auto second = [](int64_t frame) { return std::to_string((frame + kDigestEveryFrames - 1) / kDigestEveryFrames); };
    // Tested first, because a diverged replay usually has frames left and would otherwise be
    // reported as merely stopped.
    if (divergedAt_) {
        std::cerr << "replay: diverged at frame " << *divergedAt_ << " (second " << second(*divergedAt_)
                  << "): the state differs from the recording; the last matching digest was at frame " << lastMatched_
                  << "\n";
        return 1;
    }
    // Stopping early is no failure: no digest differed in the frames that were played.
    if (next_ < rec_.frames.size()) {
        std::cout << "replay: stopped after frame " << next_ << " of " << rec_.frames.size()
                  << "; every digest up to there matched\n";
        return 0;
    }
    if (!rec_.finalDigest) {
        std::cout << "replay: " << rec_.endNote << "; the replay matched every digest up to there (frame "
                  << lastMatched_ << ")\n";
        return 0;
    }
    // Catches differences that arose after the last periodic digest, which StepFrame could not
    // see.
    if (DigestState(engine) != *rec_.finalDigest) {
        std::cerr << "replay: diverged at frame " << engine.clock().frameCount() << " (second "
                  << second(engine.clock().frameCount()) << "): the final state differs from the recording\n";
        return 1;
    }
    std::cout << "replay: matched the recording (" << rec_.frames.size() << " frames)\n";
    return 0;
}

}  // namespace lip
