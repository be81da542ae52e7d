/*
 * Passes each log line to stderr and then to the attached sinks, in the order they were added. The
 * sink list, the echo flag and the id counter are shared by the whole process. LogCapture is one
 * such sink, attached for as long as the object lives.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace lip {

namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
// Built on first call, so a static constructor in another source file can already attach a sink.
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
bool g_echo = true;
int g_nextId = 1;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Debug: return "debug";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    if (g_echo && level != LogLevel::Debug) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.text.c_str());
    // A sink may add or remove sinks; walk a copy.
    auto snapshot = Sinks();
    // A sink added during this walk gets only later lines; one removed during it still gets this
    // one.
    for (auto& s : snapshot) s.sink(line);
}

int Log::AddSink(Sink sink) {
    int id = g_nextId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = Sinks();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->id == id) {
            s.erase(it);
            return;
        }
}

void Log::SetEchoToStderr(bool on) { g_echo = on; }
bool Log::EchoToStderr() { return g_echo; }

// The sink holds the this pointer, so the object must stay at one address until the destructor
// detaches it.
LogCapture::LogCapture() { id_ = Log::AddSink([this](const LogLine& l) { lines_.push_back(l); }); }
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace lip
