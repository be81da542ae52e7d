/*
 * Plays audio clips by summing them into SDL's stereo float output. Open starts the audio
 * subsystem, opens the device and unpauses it; from then on SDL's thread enters Callback, which
 * hands its buffer to Mix. Play, Stop, SetVolume and the queries work on the same voice list from
 * the caller's thread, between Lock and Unlock. With no device open both are no-ops, and voices
 * advance only when Mix is called directly.
 */
#include "platform/audio/SdlAudioMixer.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "platform/core/Log.h"

namespace lip {

namespace {
// Set before the handler is installed, since AlsaToLog compares against it.
std::thread::id g_alsaLogThread;

// libasound prints its complaints (no card, unknown PCM, ...) straight to stderr, where a player can do nothing
// with them. They go to the log file instead; lines from SDL's audio thread are dropped, as the log is not
// thread-safe.
void AlsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    (void)file, (void)line, (void)err;
    if (std::this_thread::get_id() != g_alsaLogThread) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    // Text beyond 511 characters is cut off; the terminator is still written.
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    Log::Debug(std::string("ALSA: ") + (function ? function : "?") + ": " + text);
}

void RouteAlsaChatterToLog() {
    // Set before the load is tried, so a failed load is not repeated by a later Open.
    static bool done = false;
    if (done) return;
    done = true;
    g_alsaLogThread = std::this_thread::get_id();
    // SDL loads the same library on its own; taking it first lets its error handler be set before SDL opens it. It
    // stays loaded for the handler's sake.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&AlsaToLog);
}
}  // namespace

SdlAudioMixer::~SdlAudioMixer() {
    // Closing the device ends the callbacks, so it has to come before the voice list is destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioMixer::Open() {
    RouteAlsaChatterToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    // Set as soon as the subsystem is up, so the destructor shuts it down even when opening the
    // device fails below.
    audioInit_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // 1024 frames at 44100 Hz is about 23 ms of sound per callback.
    want.samples = 1024;
    want.callback = &SdlAudioMixer::Callback;
    want.userdata = this;
    // Only the rate may differ from the request. SDL converts format and channels itself, so Mix
    // can rely on stereo float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        error_ = std::string("no sound device: ") + SDL_GetError();
        return false;
    }
    frequency_ = have.freq > 0 ? have.freq : 44100;
    // SDL opens a device paused. The real rate must be stored before this call, because Mix
    // divides by it on the audio thread.
    SDL_PauseAudioDevice(device_, 0);
    Log::Info("sound device open at " + std::to_string(frequency_) + " Hz (" +
              (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ")");
    return true;
}

void SdlAudioMixer::Lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudioMixer::Unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

// Ids count up from 1 and are not reused, so an id kept after its voice ended matches nothing. A
// NaN or infinite volume becomes 0; others are clamped to 0..1.
uint64_t SdlAudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    Lock();
    uint64_t id = nextVoice_++;
    // A clip without samples still gets an id, but has nothing to play.
    if (clip && clip->samples() > 0)
        voices_.push_back({id, std::move(clip), 0.0, std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f), loop});
    Unlock();
    return id;
}

void SdlAudioMixer::Stop(uint64_t voice) {
    Lock();
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
    Unlock();
}

// An id that is no longer in the list is ignored. The new volume applies from the next mixed
// buffer.
void SdlAudioMixer::SetVolume(uint64_t voice, float volume) {
    Lock();
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    Unlock();
}

bool SdlAudioMixer::IsPlaying(uint64_t voice) const {
    Lock();
    bool found = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    Unlock();
    return found;
}

int SdlAudioMixer::activeVoices() const {
    Lock();
    int n = static_cast<int>(voices_.size());
    Unlock();
    return n;
}

// A stereo float frame takes 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
void SdlAudioMixer::Callback(void* self, uint8_t* stream, int bytes) {
    static_cast<SdlAudioMixer*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice& v : voices_) {
        const AudioClip& c = *v.clip;
        const int len = c.samples(), ch = c.channels();
        // Clip frames to advance per output frame: a 22050 Hz clip on a 44100 Hz device moves by
        // 0.5.
        const double step = static_cast<double>(c.frequency()) / static_cast<double>(frequency_);
        const float* data = c.data().data();
        for (int f = 0; f < frames; ++f) {
            if (v.position >= len) {
                if (!v.loop) break;
                // Keeps the overshoot so the loop stays in time: with 100 frames, position 100.5
                // becomes 0.5. The remainder also copes with a step longer than the clip.
                v.position = std::fmod(v.position, static_cast<double>(len));
            }
            int i0 = static_cast<int>(v.position);
            // The frame to blend towards. At position 99.25 of 100 frames, a loop blends frame 99
            // a quarter of the way to frame 0; a one-shot has no next frame and holds 99.
            int i1 = i0 + 1 < len ? i0 + 1 : (v.loop ? 0 : i0);
            float t = static_cast<float>(v.position - i0);
            auto at = [&](int frame, int channel) { return data[static_cast<size_t>(frame) * ch + channel]; };
            float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * t;
            float r = ch > 1 ? at(i0, 1) + (at(i1, 1) - at(i0, 1)) * t : l;
            out[2 * f] += l * v.volume;
            out[2 * f + 1] += r * v.volume;
            v.position += step;
        }
    }
    // Removed only after the loop above, which iterates the same vector. Looping voices stay until
    // Stop.
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->samples(); });
    // Limited after all voices are summed: two at 0.8 make 1.6, which goes out as 1.0.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace lip
