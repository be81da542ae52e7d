#pragma once
// Session recordings: everything a run took from outside (frame times, pointer, key, focus and pause events, screen
// changes, the ad network's settings and outcomes, web answers, the seed and the stored progress at start), so that
// a replay shows the same frames again. The file format is in docs/record-replay.md: one JSON document whose
// frames sit one to a line, so that a file cut off by a crash still reads up to its last whole frame.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/Input.h"
#include "platform/net/WebRequest.h"

namespace lip {

class Engine;

struct RecordingHeader {
    std::string product;
    std::string version;
    uint32_t seed = 0;
    std::string scene;      // empty: the first of the scene list
    std::string sceneFile;  // a scene file given by path instead
    std::string settingsUrl;  // the game-settings service's base address, when one was given
    bool fixedStep = true;
    float fixedDelta = 1.0f / 60.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int screenWidth = 0, screenHeight = 0;
    Rect safeArea;
    float dpi = 0;
    AdNetworkSettings ads;
    std::vector<SettingsStore::Entry> progress;
};

// What reached the game around one frame.
struct RecordedFrame {
    int64_t frame = 0;
    double realStep = 0;
    Json before = Json::array();  // outside the frame, before it began: window input, focus, pause, screen changes
    Json input = Json::array();   // queued in the frame's input hook (scripts, the autopilot)
    std::vector<std::pair<AdFailure, bool>> ads;
    std::vector<WebExchange> web;
    std::optional<uint64_t> digest;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::optional<uint64_t> finalDigest;  // absent when the file was cut off
    std::string endNote;                  // where a cut-off file ended
};

// Frames between digests: one a second at 60 frames a second.
constexpr int64_t kDigestEveryFrames = 60;

std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string* error);

// The current progress of a store, as a recording keeps it.
std::vector<SettingsStore::Entry> ProgressOf(const SettingsStore* store);

class SessionRecorder {
public:
    // Writes the header at once; false with the reason when the file cannot be written.
    bool Open(const std::filesystem::path& file, const RecordingHeader& header, std::string* error);
    // Keeps the recording in memory only, up to kMemoryBytes, for SaveTo (the inspector's "Save recording").
    void OpenInMemory(const RecordingHeader& header);
    static constexpr size_t kMemoryBytes = size_t{64} << 20;
    // Hooks into the engine's input, pause and focus changes, ad outcomes and web answers.
    void Attach(Engine& engine);
    // After each frame: writes the frame (with a digest every kDigestEveryFrames), flushing at least once a second.
    void AfterFrame(Engine& engine);
    // Writes the final digest and closes the document.
    void Finish(Engine& engine);
    // A complete recording of the session so far (the frames up to the last one finished), ending with the current
    // digest; the session goes on recording. False with the reason when it cannot be written.
    bool SaveTo(const std::filesystem::path& file, Engine& engine, std::string* error);

private:
    Json ScreenNow() const;
    void WriteLine(const std::string& text);

    std::ofstream out_;
    std::filesystem::path file_;
    bool inMemory_ = false;
    std::string memory_;  // in memory: the header line, then the frames
    bool memoryFull_ = false;
    RecordedFrame current_;
    Json nextBefore_ = Json::array();  // queued during a frame after its input hook: they count for the next frame
    std::shared_ptr<int> phase_;
    Json lastScreen_;
    double lastRealStep_ = -1;
    bool inFrame_ = false;
    bool firstFrame_ = true;
    bool finished_ = false;
    double lastFlush_ = 0;
};

// Plays a recording into an engine: the recorded frame times, events, ad outcomes and web answers, and checks the
// recorded digests. Set the engine up with Prepare before the start scene loads.
class SessionReplay {
public:
    explicit SessionReplay(Recording recording) : rec_(std::move(recording)) {}
    const Recording& recording() const { return rec_; }

    // Screen, clock mode, ad settings, web answers and the input hook.
    void Prepare(Engine& engine);
    // One recorded frame; false when none are left or the replay has diverged.
    bool StepFrame(Engine& engine);
    // The verdict, printed: 0 when every digest matched, 1 with the first differing frame named.
    int Finish(Engine& engine);

private:
    void ApplyBefore(Engine& engine, const Json& events);

    Recording rec_;
    size_t next_ = 0;
    std::deque<std::pair<AdFailure, bool>> ads_;
    std::optional<int64_t> divergedAt_;
    int64_t lastMatched_ = 0;
};

}  // namespace lip
