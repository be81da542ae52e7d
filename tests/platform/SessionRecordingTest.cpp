// The recording kept in memory for the inspector's "Save recording": saved in the middle of a session it is a
// complete recording, and it replays.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/SessionRecording.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "support/Harness.h"

namespace lip {
namespace {

namespace fs = std::filesystem;

// Takes the screen and the progress as they are at the call, so it must run after the store is set
// up and before play changes it; the replay starts from this progress.
RecordingHeader HeaderFor(test::Harness& h) {
    RecordingHeader header;
    header.product = "test";
    header.version = "1";
    header.screenWidth = Screen::width();
    header.screenHeight = Screen::height();
    header.safeArea = Screen::safeArea();
    header.progress = ProgressOf(&h.store());
    return header;
}

TEST(SessionRecording, ASaveInTheMiddleOfASessionReplays) {
    const fs::path file = fs::path(testing::TempDir()) / ("lipstick-saved-" + std::to_string(::getpid()) + ".rec");
    {
        test::Harness h;
        h.store().SetInt("Level", 3);
        ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
        SessionRecorder recorder;
        recorder.OpenInMemory(HeaderFor(h));
        recorder.Attach(h.engine());
        auto frame = [&] {
            // Step first, then AfterFrame, so that the recorder takes in a frame that is complete.
            h.Step();
            recorder.AfterFrame(h.engine());
        };
        for (int i = 0; i < 20; ++i) frame();
        h.input().PointerDown(270, 480);  // tap to play
        frame();
        h.input().PointerUp(270, 480);
        for (int i = 0; i < 110; ++i) {
            h.input().PointerMove(270.0f + static_cast<float>(i % 40), 300);
            frame();
        }
        std::string error;
        ASSERT_TRUE(recorder.SaveTo(file, h.engine(), &error)) << error;
        // These frames are not in the file: it holds the 20 + 1 + 110 = 131 frames before the
        // save.
        for (int i = 0; i < 30; ++i) frame();  // the session goes on after the save
    }

    std::string error;
    auto recording = ReadRecording(file, &error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->frames.size(), 131u);
    EXPECT_TRUE(recording->finalDigest.has_value());
    // Indexes 59 and 119 are the 60th and the 120th frame, where digests are expected in a run of
    // 131.
    EXPECT_TRUE(recording->frames[59].digest.has_value() && recording->frames[119].digest.has_value());

    test::Harness again;
    // Restores Level = 3 before the scene loads. It also has to come before the move below, after
    // which the recording must not be read.
    for (const auto& e : recording->header.progress) again.store().SetInt(e.key, std::get<int>(e.value));
    SessionReplay replay(std::move(*recording));
    // Prepare comes before the load, so that the engine is ready for the replay when the scene
    // starts.
    replay.Prepare(again.engine());
    ASSERT_TRUE(again.engine().LoadSceneNow("Game"));
    while (replay.StepFrame(again.engine())) {
    }
    EXPECT_EQ(replay.Finish(again.engine()), 0);
    fs::remove(file);
}

}  // namespace
}  // namespace lip
