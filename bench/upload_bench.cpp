// Canvas uploads under a painting stroke: each frame stamps a 10-pixel brush a few pixels on along a 512 x 512
// canvas, and the renderer sends the canvas to the GPU. Side by side in one run:
//   BM_Upload_DirtyRect  - what the renderer does now: glTexSubImage2D of the rectangle the frame's stamps covered;
//   BM_Upload_Whole      - glTexImage2D of the whole canvas, as every upload was before.
// Both include the stamp and wait for the transfer (glFinish). Needs a display: run it under xvfb-run; without one
// each case reports an error instead of a time.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Painter.h"
#include "platform/app/WindowSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

using namespace lip;

constexpr int kCanvas = 512;

struct Context {
    Engine engine;
    WindowSession session;
    bool ok = false;
    unsigned texture = 0;
    Kroma_Painter painter;
    Kroma_Brush brush;

    Context() {
        Log::SetEchoToStderr(false);
        RunOptions o;
        o.noSound = true;
        ok = session.Start(engine, o);
        if (!ok) return;
        auto canvas = Texture2D::CreateSolid(kCanvas, kCanvas, {1, 1, 1, 1});
        painter.SetCanvas(canvas, {1, 1}, {0, 0});
        brush.Color = {0.9f, 0.1f, 0.3f, 1};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCanvas, kCanvas, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     canvas->GetRawTextureData().data());
        canvas->MarkUploaded();
        glFinish();
    }
    // One frame's stamp, a few pixels on from the last, wrapping over the canvas row by row.
    void Stamp(int frame) {
        const int step = 3, perRow = (kCanvas - 20) / step;
        painter.Paint(&brush, 10.0f + float(frame % perRow * step), 10.0f + float(frame / perRow % 40 * 12));
    }
};

Context& TheContext() {
    static Context* c = new Context();
    return *c;
}

void BM_Upload_DirtyRect(benchmark::State& state) {
    Context& c = TheContext();
    if (!c.ok) return state.SkipWithError("no window (run under xvfb-run)");
    Texture2D& canvas = *c.painter.Canvas;
    int frame = 0;
    long long texels = 0;
    for (auto _ : state) {
        c.Stamp(frame++);
        c.painter.Apply();
        int x0, y0, x1, y1;
        if (canvas.pendingRegion(x0, y0, x1, y1)) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, kCanvas);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                            canvas.GetRawTextureData().data() + (size_t(y0) * kCanvas + x0) * 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            texels += (x1 - x0) * (y1 - y0);
        } else {
            state.SkipWithError("the painter asked for a whole upload");
            break;
        }
        canvas.MarkUploaded();
        glFinish();
    }
    state.counters["texels/upload"] = double(texels) / double(state.iterations() ? state.iterations() : 1);
}

void BM_Upload_Whole(benchmark::State& state) {
    Context& c = TheContext();
    if (!c.ok) return state.SkipWithError("no window (run under xvfb-run)");
    Texture2D& canvas = *c.painter.Canvas;
    int frame = 0;
    for (auto _ : state) {
        c.Stamp(frame++);
        c.painter.Apply();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCanvas, kCanvas, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     canvas.GetRawTextureData().data());
        canvas.MarkUploaded();
        glFinish();
    }
    state.counters["texels/upload"] = double(kCanvas) * kCanvas;
}

BENCHMARK(BM_Upload_DirtyRect)->UseRealTime();
BENCHMARK(BM_Upload_Whole)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred) seconds_[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = seconds_.find("BM_Upload_DirtyRect/real_time");
        auto whole = seconds_.find("BM_Upload_Whole/real_time");
        if (ours != seconds_.end() && whole != seconds_.end())
            std::printf("\nupload ratio (whole / dirty rectangle; above 1 means the rectangle is faster)  %.1fx\n",
                        whole->second / ours->second);
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
