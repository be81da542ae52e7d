/*
 * Turns game progress and ad activity into JSON events and hands each one to the current sink. An
 * event is built by Stamp, gets its own fields, and leaves through Emit, which asks
 * Analytics::Current for the sink at that moment. The installed sink and the initialised flag are
 * globals shared by the whole program, without a lock. Initialize is expected before other events,
 * and again after Use changes the sink.
 */
#include "platform/app/Analytics.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lip {

namespace {
// Not owned; null means the file sink is used.
AnalyticsSink* g_sink = nullptr;
std::unique_ptr<JsonLinesAnalyticsSink> g_fileSink;
bool g_initialized = false;

// The JSON type keeps insertion order, so each line starts with the event kind and the time, then
// the caller's fields.
nlohmann::ordered_json Stamp(std::string_view kind) {
    nlohmann::ordered_json e;
    e["event"] = kind;
    e["time"] = Time::unscaledTime();
    return e;
}

// An early event is still written; the warning only points out the missing Initialize.
void Emit(const nlohmann::ordered_json& e) {
    if (!g_initialized) Log::Warning("Analytics: event sent before Initialize: " + e.dump());
    Analytics::Current().Write(e);
}
}  // namespace

std::string_view ToString(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

std::string_view ToString(AdAction a) {
    switch (a) {
        case AdAction::Clicked: return "clicked";
        case AdAction::Show: return "show";
        case AdAction::FailedShow: return "failedShow";
        case AdAction::RewardReceived: return "rewardReceived";
        case AdAction::Request: return "request";
        case AdAction::Loaded: return "loaded";
    }
    return "unknown";
}

std::string_view ToString(AdType t) {
    switch (t) {
        case AdType::Undefined: return "undefined";
        case AdType::Video: return "video";
        case AdType::RewardedVideo: return "rewardedVideo";
        case AdType::Playable: return "playable";
        case AdType::Interstitial: return "interstitial";
        case AdType::OfferWall: return "offerWall";
        case AdType::Banner: return "banner";
    }
    return "unknown";
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path) : path_(std::move(path)) {}

// Opens and closes the file on each event, so no handle stays open between events. A folder error
// is ignored here because the failed open below reveals it.
void JsonLinesAnalyticsSink::Write(const nlohmann::ordered_json& event) {
    std::error_code ec;
    std::filesystem::path p(path_);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::app | std::ios::binary);
    if (out) out << event.dump() << '\n';
    if (!out && !reported_) {
        reported_ = true;  // once: a read-only user directory would otherwise flood the log
        Log::Error("Analytics: cannot write " + path_ + "; events are dropped");
    }
}

std::vector<std::string> RecordingAnalyticsSink::Progressions() const {
    std::vector<std::string> out;
    for (const auto& e : events_) {
        if (e.value("event", "") != "progression") continue;
        std::string line = e.value("status", "");
        // Needs the "progression" array to exist, as a const lookup does not create it. Status
        // "fail" with ["Level2"] gives "fail:Level2".
        for (const auto& name : e["progression"]) line += ":" + name.get<std::string>();
        out.push_back(line);
    }
    return out;
}

void Analytics::Initialize() {
    if (g_initialized) return;
    // Set before the write, so a sink that calls Initialize again returns at once.
    g_initialized = true;
    Current().Write(Stamp("initialize"));
}

bool Analytics::isInitialized() { return g_initialized; }

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    auto e = Stamp("progression");
    e["status"] = ToString(status);
    // An array even for one name, so Progressions can loop over either form.
    e["progression"] = nlohmann::ordered_json::array({progression01});
    Emit(e);
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02) {
    auto e = Stamp("progression");
    e["status"] = ToString(status);
    e["progression"] = nlohmann::ordered_json::array({progression01, progression02});
    Emit(e);
}

void Analytics::NewAdEvent(AdAction action, AdType adType, const std::string& network, const std::string& placement) {
    auto e = Stamp("ad");
    e["action"] = ToString(action);
    e["adType"] = ToString(adType);
    e["network"] = network;
    e["placement"] = placement;
    Emit(e);
}

void Analytics::Use(AnalyticsSink* sink) {
    g_sink = sink;
    g_initialized = false;  // a new sink has not heard the initialisation yet
}

AnalyticsSink& Analytics::Current() {
    if (g_sink) return *g_sink;
    std::string path = DefaultPath();
    // The path is compared on each call, so a changed user directory takes effect at the next
    // event. Replacing the sink destroys the old one, so don't keep the returned reference.
    if (!g_fileSink || g_fileSink->path() != path) g_fileSink = std::make_unique<JsonLinesAnalyticsSink>(path);
    return *g_fileSink;
}

std::string Analytics::DefaultPath() {
    return (std::filesystem::path(Application::persistentDataPath()) / "analytics.jsonl").string();
}

}  // namespace lip
