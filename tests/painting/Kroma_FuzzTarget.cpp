// libFuzzer entry for the painting package: random meshes and segments into the tree, random brushes,
// matrices and canvases into the painter. Bad input may raise Kroma_Exception (a mesh or canvas we refuse);
// anything else, a crash, a sanitizer report or a broken invariant, is a fault.
//
// The test suite runs it on a fixed set of inputs; built with clang's -fsanitize=fuzzer it is a fuzzer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Painter.h"
#include "painting/Kroma_Tree.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Log.h"

namespace {

using namespace lip;

// Reads values off the input, then zeros once it runs dry.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int Int(int lo, int hi) { return lo + int(Byte() | Byte() << 8) % (hi - lo + 1); }
    // Any float at all a quarter of the time (NaN, infinities, huge), else a tame one.
    float Float() {
        uint8_t kind = Byte();
        if (kind % 4 == 0) {
            uint32_t bits = uint32_t(Byte()) | uint32_t(Byte()) << 8 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 24;
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        return (float(Int(0, 65535)) / 65535.0f - 0.5f) * float(1 << (kind % 8));
    }
    Vector2 V2() { return {Float(), Float()}; }
    Vector3 V3() { return {Float(), Float(), Float()}; }
    bool Done() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

void FuzzTree(Reader& in) {
    auto mesh = std::make_shared<Mesh>("fuzz");
    const int nv = in.Int(0, 40);
    for (int i = 0; i < nv; ++i) mesh->vertices.push_back(in.V3());
    const int uvs = in.Int(0, nv + 2), uvs2 = in.Int(0, 3) == 0 ? in.Int(0, nv) : 0;
    for (int i = 0; i < uvs; ++i) mesh->uv.push_back(in.V2());
    for (int i = 0; i < uvs2; ++i) mesh->uv2.push_back(in.V2());
    const int subs = in.Int(0, 3);
    for (int s = 0; s < subs; ++s) {
        std::vector<int32_t> idx(size_t(in.Int(0, 90)));
        for (int32_t& v : idx) v = in.Int(0, 7) == 0 ? in.Int(-3, nv + 3) : in.Int(0, nv > 0 ? nv - 1 : 0);
        mesh->subMeshes.push_back(std::move(idx));
    }
    Kroma_Tree tree;
    try {
        tree.SetMesh(mesh, in.Int(-2, 4), in.Byte() & 1);
    } catch (const Kroma_Exception&) {
        return;  // refused: indices outside the vertices
    }
    for (int q = in.Int(1, 12); q > 0; --q) {
        Vector3 a = in.V3(), b = in.V3(), p = in.V3();
        float radius = in.Float();
        if (Kroma_Result* r = tree.FindBetweenNearest(a, b)) Check(r->Triangle && r->Distance01 >= 0 && r->Distance01 <= 1);
        for (const Kroma_Result* r : tree.FindBetweenAll(a, b)) Check(r->Distance01 >= 0 && r->Distance01 <= 1);
        if (Kroma_Result* r = tree.FindNearest(p, radius)) Check(r->Triangle && radius > 0);
        if (Kroma_Result* r = tree.FindPerpendicularNearest(p, radius)) Check(r->Triangle != nullptr);
        for (const Kroma_Result* r : tree.FindPerpendicularAll(p, radius)) Check(r->Triangle != nullptr);
    }
}

std::shared_ptr<Texture2D> FuzzTexture(Reader& in, bool allowCompressed) {
    static const TextureFormat formats[] = {TextureFormat::RGBA32, TextureFormat::Alpha8, TextureFormat::RGB24,
                                            TextureFormat::ARGB32, TextureFormat::BGRA32, TextureFormat::DXT1};
    TextureFormat f = formats[in.Int(0, allowCompressed ? 5 : 4)];
    auto t = std::make_shared<Texture2D>(in.Int(1, 48), in.Int(1, 48), f);
    std::vector<uint8_t> bytes = t->GetRawTextureData();
    for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = in.Byte();
    t->LoadRawTextureData(bytes);
    t->wrapMode = in.Byte() & 1 ? TextureWrapMode::Repeat : TextureWrapMode::Clamp;
    return t;
}

void FuzzPainter(Reader& in) {
    Kroma_Painter painter;
    auto canvas = FuzzTexture(in, true);
    try {
        painter.SetCanvas(canvas, in.V2(), in.V2());
    } catch (const Kroma_Exception&) {
        Check(!canvas->IsWritable());
        return;
    }
    Kroma_Brush brush;
    brush.Opacity = in.Float();
    brush.Angle = in.Float();
    brush.Offset = in.V2();
    brush.Size = in.Byte() & 1 ? in.V2() : Vector2{float(in.Int(0, 80)), float(in.Int(0, 80))};
    brush.Blend = static_cast<Kroma_BlendMode>(in.Int(-1, 8));
    brush.Color = {in.Float(), in.Float(), in.Float(), in.Float()};
    brush.Direction = in.V2();
    brush.DetailScale = in.V2();
    const int extras = in.Int(0, 5);
    if (extras == 1 || extras == 3) brush.Shape = FuzzTexture(in, true);
    if (extras == 2 || extras == 3) brush.Detail = FuzzTexture(in, false);
    if (extras == 4) brush.Shape = canvas;  // reading the canvas while painting it
    for (int s = in.Int(1, 6); s > 0; --s) {
        switch (in.Int(0, 3)) {
            case 0: painter.Paint(&brush, in.V2()); break;
            case 1: painter.Paint(&brush, in.Float(), in.Float()); break;
            case 2: {
                Kroma_Matrix m;
                float* f = &m.m00;
                for (int k = 0; k < 9; ++k) f[k] = in.Float();
                painter.Paint(&brush, m);
                break;
            }
            default: Check(!painter.PaintCustom(&brush, in.V2(), nullptr)); break;
        }
    }
    painter.Apply();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (lip::Log::SetEchoToStderr(false), true);
    (void)quiet;
    Reader in(data, size);
    if (in.Byte() & 1) FuzzTree(in);
    else FuzzPainter(in);
    return 0;
}
