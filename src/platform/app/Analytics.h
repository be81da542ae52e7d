#pragma once
// The analytics stand-in: initialisation, progression events and ad events. Events go to a sink: by default one
// JSON object per line appended to analytics.jsonl in the user directory; tests install a RecordingAnalyticsSink.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lip {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

std::string_view ToString(ProgressionStatus s);
std::string_view ToString(AdAction a);
std::string_view ToString(AdType t);

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Write(const nlohmann::ordered_json& event) = 0;
};

// Appends each event as one line. A file that cannot be opened is reported once and the events are dropped.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path);
    void Write(const nlohmann::ordered_json& event) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool reported_ = false;
};

// Keeps every event in memory, for tests and tools.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    void Write(const nlohmann::ordered_json& event) override { events_.push_back(event); }
    const std::vector<nlohmann::ordered_json>& events() const { return events_; }
    // Progression events as "status:name1[:name2]", e.g. "start:Level1:GlobalLevel1".
    std::vector<std::string> Progressions() const;
    void Clear() { events_.clear(); }

private:
    std::vector<nlohmann::ordered_json> events_;
};

class Analytics {
public:
    // Once per sink: later calls are ignored, as every level start asks again.
    static void Initialize();
    static bool isInitialized();
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01);
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02);
    static void NewAdEvent(AdAction action, AdType adType, const std::string& network, const std::string& placement);

    // The sink must outlive its use; null goes back to the file in the user directory.
    static void Use(AnalyticsSink* sink);
    static AnalyticsSink& Current();
    // Where the default sink writes.
    static std::string DefaultPath();
};

}  // namespace lip
