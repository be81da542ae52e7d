/*
 * Builds, edits and converts sounds held as interleaved float samples. The generators and the WAV
 * reader all go through the constructor, which forces the channel count and frequency into range
 * and cuts off a partial frame; the frame arithmetic elsewhere divides by channels_ and relies on
 * that. LoadWavFile reads bytes from disk and hands them to LoadWav, which walks the chunks,
 * checks the format and converts the samples to floats. EncodeWav16 goes the other way and writes
 * a 44-byte header followed by 16-bit samples. Loading problems are logged and come back as null.
 */
#include "platform/assets/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace lip {

// The messages below read the member name, because the parameter name_ has already been moved
// from.
AudioClip::AudioClip(std::string name_, int channels, int frequency, std::vector<float> interleaved)
    : name(std::move(name_)), data_(std::move(interleaved)) {
    if (channels < 1 || channels > MaxChannels) {
        Log::Error("AudioClip '" + name + "': " + std::to_string(channels) + " channels, using " +
                   std::to_string(std::clamp(channels, 1, MaxChannels)));
        channels = std::clamp(channels, 1, MaxChannels);
    }
    if (frequency < MinFrequency || frequency > MaxFrequency) {
        Log::Error("AudioClip '" + name + "': frequency " + std::to_string(frequency) + " Hz, using " +
                   std::to_string(std::clamp(frequency, MinFrequency, MaxFrequency)));
        frequency = std::clamp(frequency, MinFrequency, MaxFrequency);
    }
    channels_ = channels;
    frequency_ = frequency;
    // This has to follow the clamping, which guarantees a divisor of at least 1. With 2 channels
    // and 7 samples, extra is 1 and 6 samples, or 3 frames, remain.
    if (size_t extra = data_.size() % static_cast<size_t>(channels_)) {
        Log::Warning("AudioClip '" + name + "': dropping " + std::to_string(extra) + " samples of a partial frame");
        data_.resize(data_.size() - extra);
    }
}

float AudioClip::GetSample(int frame, int channel) const {
    if (frame < 0 || channel < 0 || channel >= channels_ || frame >= samples()) return 0.0f;
    // Widening frame first makes the multiplication run in size_t instead of int. Frame 3 of
    // channel 1 in a stereo clip is element 3 * 2 + 1 = 7.
    return data_[static_cast<size_t>(frame) * channels_ + channel];
}

// Channel count and frequency stay as they are, so the new samples must already be laid out for
// them. A refused call leaves the old samples in place; an empty vector is accepted and gives a
// clip of zero frames.
bool AudioClip::SetData(std::vector<float> interleaved) {
    if (interleaved.size() % static_cast<size_t>(channels_) != 0) {
        Log::Error("AudioClip '" + name + "': SetData with " + std::to_string(interleaved.size()) +
                   " samples, not a multiple of " + std::to_string(channels_) + " channels");
        return false;
    }
    data_ = std::move(interleaved);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float seconds, int channels, int frequency) {
    // The constructor clamps too, but the buffer size below is computed from these values, so they
    // must be final before the multiplication.
    frequency = std::clamp(frequency, MinFrequency, MaxFrequency);
    channels = std::clamp(channels, 1, MaxChannels);
    // An hour is far more than any placeholder needs and keeps a typo from allocating gigabytes.
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 3600.0f) : 0.0f;
    // Rounds to the nearest whole frame: 0.5 seconds at 44100 Hz gives 22050 frames.
    size_t frames = static_cast<size_t>(std::lround(seconds * static_cast<float>(frequency)));
    return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                       std::vector<float>(frames * static_cast<size_t>(channels), 0.0f));
}

std::shared_ptr<AudioClip> AudioClip::CreateTone(std::string name, float hz, float seconds, float amplitude,
                                                 int channels, int frequency) {
    // Starting from a silent clip reuses its clamping, so the code below reads channels and
    // frequency back from the clip and not from the arguments.
    auto clip = CreateSilent(std::move(name), seconds, channels, frequency);
    const int ch = clip->channels();
    // Phase advance per frame in radians. A 441 Hz tone at 44100 Hz advances 2 pi / 100, so the
    // wave repeats after 100 frames.
    const double step = 2.0 * MathUtil::PI * hz / clip->frequency();
    const float amp = std::isfinite(amplitude) ? MathUtil::Clamp01(amplitude) : 0.0f;
    // data() is read-only, so the samples are copied, filled and handed back. The size doesn't
    // change, which is why SetData accepts them and its result needs no check.
    std::vector<float> d = clip->data();
    const size_t frames = d.size() / static_cast<size_t>(ch);
    for (size_t i = 0; i < frames; ++i) {
        // The phase is computed from the frame index in double precision, not summed step by step,
        // so rounding errors don't build up over a long tone.
        float s = amp * static_cast<float>(std::sin(step * static_cast<double>(i)));
        for (int c = 0; c < ch; ++c) d[i * ch + c] = s;
    }
    clip->SetData(std::move(d));
    return clip;
}

namespace {

// Assembles a little-endian value byte by byte, which works for any host byte order and any
// alignment of p. The bytes 0x44, 0xAC give 0xAC44, or 44100. The caller must have checked that
// two bytes are there.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    // The bytes are widened before shifting, because a top byte of 128 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::vector<uint8_t>& bytes, std::string name) {
    return LoadWav(bytes.data(), bytes.size(), std::move(name));
}

// Collects the format and data chunks first and checks their values only after the walk, so the
// two may come in either order. The bytes are only borrowed: samples points into them until the
// conversion at the end.
std::shared_ptr<AudioClip> AudioClip::LoadWav(const uint8_t* bytes, size_t size, std::string name) {
    // Captures name by reference, so name must not be moved from before the last possible failure.
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("WAV '" + name + "': " + why);
        return nullptr;
    };
    if (!bytes && size) return fail("no data");
    if (size > MaxWavBytes) return fail("file of " + std::to_string(size) + " bytes is too large");
    // The length test comes first so that both comparisons stay inside the buffer. The size field
    // at bytes 4 to 7 is not consulted; the real buffer length bounds the walk.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    // Chunks follow the 12-byte header; each is id, size, body, padded to an even length.
    size_t pos = 12;
    // Fewer than 8 trailing bytes cannot hold a chunk header and are ignored.
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        const size_t chunkSize = ReadU32(chunk + 4);
        const size_t bodyStart = pos + 8;
        // The loop condition keeps bodyStart at or below size, so this subtraction cannot wrap,
        // whereas adding an arbitrary chunkSize to the position could on a 32-bit size_t.
        if (chunkSize > size - bodyStart)
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' claims " +
                        std::to_string(chunkSize) + " bytes but only " + std::to_string(size - bodyStart) +
                        " remain");
        const uint8_t* body = bytes + bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the body.
            if (chunkSize < 16) return fail("format chunk of " + std::to_string(chunkSize) + " bytes is too short");
            format = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            if (format == FormatExtensible) {
                // The real format code is the first two bytes of the sub-format GUID.
                if (chunkSize < 40) return fail("extensible format chunk is too short");
                format = ReadU16(body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A later data chunk replaces an earlier one. An empty chunk still sets the pointer,
            // so it passes the presence check and yields a clip without frames.
            samples = body;
            sampleBytes = chunkSize;
        }
        // A 5-byte body moves the position by 6. If the final pad byte is absent, the position
        // lands one past the end and the loop stops.
        pos = bodyStart + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!samples) return fail("no data chunk");
    // Out-of-range values are refused here, where the constructor would clamp them: playing a file
    // with the wrong layout or rate would garble it.
    if (channels < 1 || channels > MaxChannels) return fail(std::to_string(channels) + " channels");
    if (rate < static_cast<uint32_t>(MinFrequency) || rate > static_cast<uint32_t>(MaxFrequency))
        return fail("sample rate " + std::to_string(rate) + " Hz");
    const bool pcm16 = format == FormatPcm && bits == 16;
    const bool float32 = format == FormatFloat && bits == 32;
    if (!pcm16 && !float32)
        return fail("unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                    " bits); 16-bit PCM and 32-bit float are read");
    const size_t bytesPerSample = bits / 8;
    // Stereo 16-bit data must have a block size of 4. Passing this test also means blockAlign is
    // not zero, which the divisions below need.
    if (blockAlign != channels * bytesPerSample)
        return fail("block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                    " channels of " + std::to_string(bits) + " bits");
    if (sampleBytes % blockAlign != 0)
        Log::Warning("WAV '" + name + "': dropping a partial frame at the end of the data");
    // Integer division drops the partial frame: 10 bytes in blocks of 4 give 2 frames.
    const size_t frames = sampleBytes / blockAlign;
    const size_t count = frames * channels;

    std::vector<float> out(count);
    if (pcm16) {
        // Going through int16_t restores the sign. Dividing by 32768 maps -32768 to exactly -1 and
        // 32767 to just under 1.
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(static_cast<int16_t>(ReadU16(samples + 2 * i))) / 32768.0f;
    } else {
        for (size_t i = 0; i < count; ++i) {
            uint32_t u = ReadU32(samples + 4 * i);
            float f;
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&f, &u, sizeof f);
            // A NaN or infinity would poison the mixer; the file is still worth playing.
            out[i] = std::isfinite(f) ? f : 0.0f;
        }
    }
    return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& path) {
    // Opening at the end lets tellg report the file's length; the seek to 0 below must come before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::Error("WAV '" + path + "': cannot open");
        return nullptr;
    }
    std::streamoff len = in.tellg();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (len < 0 || static_cast<unsigned long long>(len) > MaxWavBytes) {
        Log::Error("WAV '" + path + "': unreadable or too large");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), len)) {
        Log::Error("WAV '" + path + "': read failed");
        return nullptr;
    }
    // The clip is named after the file, without folder or extension.
    std::string stem = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    // Only the last extension goes: "jump.v2.wav" becomes "jump.v2". A name whose only dot comes
    // first, such as ".wav", is kept whole.
    if (auto dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    return LoadWav(bytes, stem);
}

// The data is an even number of bytes, so no pad byte has to follow it.
std::vector<uint8_t> AudioClip::EncodeWav16() const {
    const uint32_t dataBytes = static_cast<uint32_t>(data_.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field, 8 bytes less than the file. For 100 mono
    // samples, dataBytes is 200, this is 236 and the file is 244 bytes long.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, FormatPcm);
    PutU16(out, static_cast<uint16_t>(channels_));
    PutU32(out, static_cast<uint32_t>(frequency_));
    // Bytes per second, then bytes per frame; LoadWav compares the latter with channels times
    // sample size.
    PutU32(out, static_cast<uint32_t>(frequency_ * channels_ * 2));
    PutU16(out, static_cast<uint16_t>(channels_ * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    for (float s : data_) {
        // Without the clamp, a louder sample would overflow int16_t and wrap to the opposite sign.
        // Full scale becomes 32767, which LoadWav reads back as about 0.99997.
        float c = std::clamp(s, -1.0f, 1.0f);
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

}  // namespace lip
