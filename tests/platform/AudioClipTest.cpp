/*
 * Tests AudioClip: parsing WAV bytes and files, encoding them back, generating tones and silence,
 * and guarding the rule that samples come in whole frames. MakeWav turns a WavFields into a
 * complete file image, so a test changes one field and passes the result to LoadWav. Rejected
 * input must give a null clip, and many tests also look for the reason in the log captured by the
 * Wav fixture.
 */
#include "platform/assets/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/core/Log.h"

namespace lip {
namespace {

// Hand-built RIFF/WAVE bytes, so each header field can be broken on purpose.
struct WavFields {
    // The encoding code in the "fmt " chunk: 1 is integer PCM and 3 is floating point.
    uint16_t format = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: consistent with channels and bits
    bool extensible = false;
    bool oddChunkFirst = false;  // a 3-byte chunk (padded to 4) before "fmt "
    std::vector<uint8_t> data;
};

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12.
void U16(std::vector<uint8_t>& o, uint16_t v) { o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void U32(std::vector<uint8_t>& o, uint32_t v) {
    o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// Needs at least four characters and writes no terminator.
void Tag(std::vector<uint8_t>& o, const char* t) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(t[i]));
}

// The body is built first because the RIFF size must count everything from "WAVE" on, but not the
// 8 bytes before it. With a plain header and 8 data bytes the body is 4 + 24 + 16 = 44 bytes and
// the file 52.
std::vector<uint8_t> MakeWav(const WavFields& s) {
    std::vector<uint8_t> body;
    Tag(body, "WAVE");
    if (s.oddChunkFirst) {
        Tag(body, "LIST");
        // The size excludes the pad byte, so 3 is declared and 4 bytes follow. A reader that
        // skipped just 3 would look for "fmt " one byte too early.
        U32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    Tag(body, "fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size, 2 bytes of valid
    // bits, a 4-byte channel mask and a 16-byte GUID. The extension size of 22 counts the last
    // three.
    U32(body, s.extensible ? 40 : 16);
    U16(body, s.extensible ? 0xFFFE : s.format);
    U16(body, s.channels);
    U32(body, s.rate);
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes per frame. It is worked out after a test has
    // changed the fields, so 24-bit stereo gets a matching 6 and its encoding is the only thing
    // wrong.
    uint16_t align = s.blockAlign >= 0 ? uint16_t(s.blockAlign) : uint16_t(s.channels * s.bits / 8);
    // The product may wrap around in 32 bits, as it does for the 4000000000 Hz case.
    U32(body, s.rate * align);
    U16(body, align);
    U16(body, s.bits);
    if (s.extensible) {
        U16(body, 22);
        U16(body, s.bits);
        U32(body, 3);
        U16(body, s.format);  // the sub-format GUID starts with the real format code
        // The rest of the GUID stays zero, so the extensible file loads only if the loader does
        // not insist on those 14 bytes.
        body.insert(body.end(), 14, 0);
    }
    Tag(body, "data");
    U32(body, uint32_t(s.data.size()));
    body.insert(body.end(), s.data.begin(), s.data.end());
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    U32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> o;
    for (int16_t s : v) U16(o, uint16_t(s));
    return o;
}
std::vector<uint8_t> Float32(std::initializer_list<float> v) {
    std::vector<uint8_t> o;
    for (float f : v) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(o, u);
    }
    return o;
}

// Malformed input logs errors by design; keep them off the console.
class Wav : public ::testing::Test {
protected:
    void SetUp() override {
        // The echo setting is shared by the whole process, so the previous value is put back in
        // TearDown rather than assumed to be true.
        echo = Log::EchoToStderr();
        Log::SetEchoToStderr(false);
    }
    void TearDown() override { Log::SetEchoToStderr(echo); }
    bool echo = true;
    LogCapture log;
};

TEST_F(Wav, ReadsSixteenBitPcm) {
    WavFields s;
    s.oddChunkFirst = true;
    // Six values in two channels make three frames, interleaved, so GetSample(1, 0) is the third
    // value. Samples are divided by 32768: 16384 gives 0.5 and -32768 gives exactly -1, while
    // 32767 falls just short of 1 and needs a tolerance.
    s.data = Pcm16({0, 16384, -32768, 32767, -16384, 1});
    auto clip = AudioClip::LoadWav(MakeWav(s), "step");
    ASSERT_NE(clip, nullptr) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(clip->name, "step");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 22050.0f);
    EXPECT_FLOAT_EQ(clip->GetSample(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(clip->GetSample(1, 0), -1.0f);
    EXPECT_NEAR(clip->GetSample(1, 1), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(clip->GetSample(2, 0), -0.5f);
    EXPECT_FLOAT_EQ(clip->GetSample(3, 0), 0.0f);  // past the end
}

TEST_F(Wav, ReadsFloatIncludingExtensibleHeader) {
    for (bool extensible : {false, true}) {
        WavFields s;
        s.format = 3;
        s.bits = 32;
        s.channels = 1;
        s.rate = 48000;
        s.extensible = extensible;
        // NaN must load as 0, while 1.5 is kept although it lies beyond full scale.
        s.data = Float32({0.25f, -0.75f, NAN, 1.5f});
        auto clip = AudioClip::LoadWav(MakeWav(s));
        ASSERT_NE(clip, nullptr) << extensible;
        EXPECT_EQ(clip->data(), (std::vector<float>{0.25f, -0.75f, 0.0f, 1.5f})) << extensible;
    }
}

TEST_F(Wav, EncodeRoundTrip) {
    auto tone = AudioClip::CreateTone("beep", 441.0f, 0.1f, 0.8f, 2, 44100);
    // Rounding to 16 bits moves a sample by a fraction of 1/32768 or so; the tolerance of 1/16000
    // is about two such steps.
    auto back = AudioClip::LoadWav(tone->EncodeWav16(), "beep");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->samples(), tone->samples());
    for (size_t i = 0; i < tone->data().size(); ++i)
        ASSERT_NEAR(back->data()[i], tone->data()[i], 1.0f / 16000.0f) << i;
}

TEST_F(Wav, EveryTruncationIsRejected) {
    WavFields s;
    s.oddChunkFirst = true;
    s.data = Pcm16({1, 2, 3, 4});
    const auto full = MakeWav(s);
    // The full file is 64 bytes, so lengths 0 to 63 cut it inside and between chunks. The log
    // gathers messages over the whole loop, and the three checks below show that the cuts fail for
    // different reasons.
    for (size_t len = 0; len < full.size(); ++len) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_EQ(AudioClip::LoadWav(cut), nullptr) << "length " << len;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "claims"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a RIFF/WAVE file"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no data chunk"));
}

struct BadHeader {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    std::function<void(WavFields&)> breakIt;
    const char* message;
};

// Wav already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WavBadHeader : public Wav, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(WavBadHeader, IsRejectedWithReason) {
    WavFields s;
    // Everything is valid until breakIt runs, so the logged reason can be tied to that one change.
    s.data = Pcm16({1, 2, 3, 4});
    GetParam().breakIt(s);
    EXPECT_EQ(AudioClip::LoadWav(MakeWav(s), "bad"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().message)) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavBadHeader,
    ::testing::Values(BadHeader{"NoChannels", [](WavFields& s) { s.channels = 0; }, "0 channels"},
                      BadHeader{"TooManyChannels", [](WavFields& s) { s.channels = 300; }, "300 channels"},
                      BadHeader{"ZeroRate", [](WavFields& s) { s.rate = 0; }, "sample rate 0 Hz"},
                      BadHeader{"AbsurdRate", [](WavFields& s) { s.rate = 4000000000u; }, "sample rate"},
                      BadHeader{"TwentyFourBit", [](WavFields& s) { s.bits = 24; }, "unsupported encoding"},
                      BadHeader{"Compressed", [](WavFields& s) { s.format = 2; }, "unsupported encoding"},
                      BadHeader{"BlockAlign", [](WavFields& s) { s.blockAlign = 3; }, "block size 3"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Wav, OversizedChunkAndGarbageAreRejected) {
    WavFields s;
    s.data = Pcm16({1, 2});
    auto bytes = MakeWav(s);
    // The data chunk's size field sits just before its 4 sample bytes.
    bytes[bytes.size() - 8] = bytes[bytes.size() - 7] = bytes[bytes.size() - 6] = bytes[bytes.size() - 5] = 0xFF;
    // With a size this close to the 32-bit limit, a bounds check that added it to a 32-bit offset
    // would wrap around and let it pass.
    EXPECT_EQ(AudioClip::LoadWav(bytes), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "claims 4294967295 bytes"));

    // The fixed seed makes the same junk on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> junk(rng() % 200);
        for (auto& b : junk) b = uint8_t(rng());
        if (round % 2 && junk.size() >= 12) {
            // A valid preamble forces the chunk walker to run over the junk.
            std::memcpy(junk.data(), "RIFF\0\0\0\0WAVE", 12);
        }
        EXPECT_EQ(AudioClip::LoadWav(junk), nullptr);
    }
    // A null pointer must be refused even with a length that is not zero, before a byte is read.
    EXPECT_EQ(AudioClip::LoadWav(nullptr, 10), nullptr);
}

TEST_F(Wav, LoadsFileNamedAfterItsStem) {
    const std::string path = ::testing::TempDir() + "/coin_pickup.wav";
    {
        // The inner scope closes the stream, so the bytes are flushed to disk before the file is
        // loaded.
        std::ofstream out(path, std::ios::binary);
        auto bytes = AudioClip::CreateSilent("x", 0.01f, 1, 8000)->EncodeWav16();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto clip = AudioClip::LoadWavFile(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "coin_pickup");
    // 0.01 s at 8000 Hz is 80 frames.
    EXPECT_EQ(clip->samples(), 80);
    std::remove(path.c_str());

    // The file has just been removed, so the same path now covers the failure to open.
    EXPECT_EQ(AudioClip::LoadWavFile(path), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot open"));
}

TEST(AudioClip, ToneAndSilenceShapes) {
    auto tone = AudioClip::CreateTone("a", 1000.0f, 0.5f, 0.25f, 1, 8000);
    EXPECT_EQ(tone->samples(), 4000);
    EXPECT_FLOAT_EQ(tone->length(), 0.5f);
    // 8 samples per period: a quarter period in is the peak, half is a zero crossing.
    EXPECT_NEAR(tone->GetSample(2, 0), 0.25f, 1e-5f);
    EXPECT_NEAR(tone->GetSample(4, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(tone->GetSample(6, 0), -0.25f, 1e-5f);

    auto silent = AudioClip::CreateSilent("s", 1.0f, 2, 11025);
    EXPECT_EQ(silent->samples(), 11025);
    // data() counts single values, not frames: 11025 frames in 2 channels make 22050.
    EXPECT_EQ(silent->data().size(), 22050u);
    EXPECT_EQ(silent->data(), std::vector<float>(22050, 0.0f));
}

TEST(AudioClip, PartialFramesAreRefused) {
    LogCapture log;
    // Three values in two channels hold one whole frame; the constructor drops the third value
    // with a warning.
    AudioClip clip("odd", 2, 8000, {1, 2, 3});
    EXPECT_EQ(clip.samples(), 1);
    EXPECT_EQ(clip.data().size(), 2u);
    // SetData is stricter than the constructor: five values are refused outright and the old two
    // stay in place.
    EXPECT_FALSE(clip.SetData({1, 2, 3, 4, 5}));
    EXPECT_EQ(clip.data().size(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "partial frame"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a multiple of 2"));

    // Out-of-range settings are raised to the lowest allowed: 0 channels becomes 1, and 5 Hz
    // becomes MinFrequency.
    AudioClip weird("w", 0, 5, {});
    EXPECT_EQ(weird.channels(), 1);
    EXPECT_EQ(weird.frequency(), AudioClip::MinFrequency);
}

}  // namespace
}  // namespace lip
