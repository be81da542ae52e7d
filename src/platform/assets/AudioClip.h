#pragma once
// A sound held as float PCM, channels interleaved (frame i is samples [i*channels, (i+1)*channels)). Data only;
// the sound device plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lip {

class AudioClip {
public:
    static constexpr int MaxChannels = 8;
    static constexpr int MinFrequency = 1000;
    static constexpr int MaxFrequency = 384000;
    // Anything bigger than this is treated as a broken file rather than a long sound.
    static constexpr size_t MaxWavBytes = size_t{512} << 20;

    // Out-of-range channels or frequency are logged and clamped; a trailing partial frame is dropped.
    AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved);

    std::string name;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames, i.e. samples per channel.
    int samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }
    // Seconds.
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<float>& data() const { return data_; }
    // Sample `frame` of `channel`; 0 outside the clip.
    float GetSample(int frame, int channel) const;
    // Replaces the samples; a length that isn't a whole number of frames is refused with a logged error.
    bool SetData(std::vector<float> interleaved);

    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds, int channels = 1,
                                                   int frequency = 44100);
    // A sine wave of `hz` at `amplitude` (0..1), the same on every channel.
    static std::shared_ptr<AudioClip> CreateTone(std::string name, float hz, float seconds, float amplitude = 0.5f,
                                                 int channels = 1, int frequency = 44100);

    // RIFF/WAVE with 16-bit integer or 32-bit float PCM (plain or extensible header). Malformed, truncated or
    // unsupported input logs an error naming the problem and returns null.
    static std::shared_ptr<AudioClip> LoadWav(const std::vector<uint8_t>& bytes, std::string name = {});
    static std::shared_ptr<AudioClip> LoadWav(const uint8_t* bytes, size_t size, std::string name = {});
    static std::shared_ptr<AudioClip> LoadWavFile(const std::string& path);

    // 16-bit PCM WAV bytes of this clip (clamped to -1..1), for tests and tools.
    std::vector<uint8_t> EncodeWav16() const;

private:
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> data_;
};

}  // namespace lip
