/*
 * Stands in for a sound device by bookkeeping alone. Play stores a start time and clip length, and
 * IsPlaying compares them with the clock, so nothing has to be ticked. Events are a separate
 * record that outlives the voices.
 */
#include "platform/audio/SilentMixer.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace lip {

double SilentMixer::Now() { return Time::unscaledTime(); }
int64_t SilentMixer::Frame() { return Time::frameCount(); }

// A null clip still gets an id and an event, but its length of 0 means it is never playing. The
// event keeps the volume as passed, unclamped.
uint64_t SilentMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    const uint64_t id = nextVoice_++;
    const double now = Now();
    // Finished voices are of no more use; keep the table short.
    std::erase_if(voices_, [&](const Voice& v) { return !IsPlaying(v.id); });
    voices_.push_back({id, now, clip ? clip->length() : 0.0, loop, false});
    if (recording_)
        events_.push_back({Event::Kind::Play, id, clip ? clip->name : std::string(), volume, loop, now, Frame()});
    return id;
}

const SilentMixer::Voice* SilentMixer::Find(uint64_t voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

// A second Stop records nothing. The stopped voice stays in the table until the next Play clears
// it.
void SilentMixer::Stop(uint64_t voice) {
    for (Voice& v : voices_)
        if (v.id == voice && !v.stopped) {
            v.stopped = true;
            if (recording_) events_.push_back({Event::Kind::Stop, voice, {}, 0, v.loop, Now(), Frame()});
        }
}

// Voices hold no volume, so the event is the only trace of the change.
void SilentMixer::SetVolume(uint64_t voice, float volume) {
    if (recording_ && Find(voice)) events_.push_back({Event::Kind::Volume, voice, {}, volume, false, Now(), Frame()});
}

bool SilentMixer::IsPlaying(uint64_t voice) const {
    const Voice* v = Find(voice);
    if (!v || v->stopped) return false;
    // A new engine restarts the clock: a voice from before it is over.
    const double now = Now();
    if (now < v->start) return false;
    // A 2-second clip started at 10 plays until just before 12. A loop of length 0 counts as
    // silent.
    return v->loop ? v->length > 0 : now - v->start < v->length;
}

std::vector<SilentMixer::Event> SilentMixer::plays() const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == Event::Kind::Play) out.push_back(e);
    return out;
}

}  // namespace lip
