// Writes the in-house ad pictures that tools/settings_service.py serves, one JPEG per package and image folder
// named in the service's data file, so a game pointed at the local service shows its big ad, more-games icons,
// feature and exit pictures. The pictures are drawn here (a gradient in a colour of the package's own, a lipstick
// and the game's name), so the output is the same on every run.
//
//   build/default/make_pictures tools/settings_service.json build/pictures
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/JpegPicture.h"
#include "platform/assets/UiFont.h"

namespace {

using lip::Color32;

// An RGBA picture, four bytes per pixel, that starts opaque white. The drawing code changes pixels
// through Blend, which mixes the three colour bytes and leaves the fourth alone, so alpha stays
// 255.
struct Canvas {
    int w, h;
    std::vector<uint8_t> rgba;  // top row first
    Canvas(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 255) {}
    // Mixes c over the pixel by a and ignores c's own alpha. Pixels off the canvas are dropped
    // here, so callers such as Print need no clipping of their own. With a = 0.18, white over a
    // channel of 100 gives 100 + 155 * 0.18, rounded to 128.
    void Blend(int x, int y, Color32 c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        a = std::min(a, 1.0f);
        p[0] = static_cast<uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
        p[1] = static_cast<uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
        p[2] = static_cast<uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
    }
    // The right and bottom edges are exclusive after truncation, so two boxes that share an edge
    // value meet without a gap or a doubled row.
    void Box(float x0, float y0, float x1, float y1, Color32 c) {
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w, static_cast<int>(x1)); ++x) Blend(x, y, c, 1);
    }
    void Disc(float cx, float cy, float r, Color32 c, float alpha = 1) {
        for (int y = std::max(0, static_cast<int>(cy - r)); y <= std::min(h - 1, static_cast<int>(cy + r)); ++y)
            for (int x = std::max(0, static_cast<int>(cx - r)); x <= std::min(w - 1, static_cast<int>(cx + r)); ++x) {
                // Distance is taken from the pixel's centre, and coverage falls from 1 to 0 over
                // the last pixel inside the radius, which smooths the rim: with r = 10 and d =
                // 9.25 the pixel gets 0.75 of alpha.
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                Blend(x, y, c, alpha * std::clamp(r - d, 0.0f, 1.0f));
            }
    }
};

// Takes the hue in degrees from 0 to 360, with s and v from 0 to 1. Hue 90 at full s and v has c =
// 1, x = 0.5 and m = 0, giving 128, 255, 0. A hue of exactly 360 lands in the last branch with x =
// 0, the same red as hue 0.
Color32 Hsv(float h, float s, float v) {
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60) r = c, g = x;
    else if (h < 120) r = x, g = c;
    else if (h < 180) g = c, b = x;
    else if (h < 240) g = x, b = c;
    else if (h < 300) r = x, b = c;
    else r = c, b = x;
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return Color32{byte(r + m), byte(g + m), byte(b + m), 255};
}

// 32-bit FNV-1a. It is written out because std::hash may differ between standard libraries, and
// colours and bubble places depend on this value. Unsigned overflow wraps by definition, and the
// loop reads unsigned char so that bytes above 127 are not sign-extended.
unsigned Hash(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// "com.lipstickrush.puzzle" -> "PUZZLE"
std::string GameName(const std::string& id) {
    // An id without a dot is used whole. One that ends in a dot leaves an empty string, which
    // becomes "GAME" below.
    std::string last = id.substr(id.rfind('.') == std::string::npos ? 0 : id.rfind('.') + 1);
    std::string out;
    for (char c : last) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out.empty() ? "GAME" : out;
}

// Centres one line on centreX. baselineY is counted down from the top of the canvas and turned
// over for the layout.
void Print(Canvas& cv, const lip::UiFont& font, const std::string& line, float size, float centreX, float baselineY,
           Color32 colour) {
    const auto& atlas = font.atlas();
    float width = font.MeasureLine(line, size);
    // Layout works y up; the canvas is top row first.
    for (const auto& q : font.Layout(line, size, {centreX - width / 2, static_cast<float>(cv.h) - baselineY}, width, 0)) {
        for (int y = static_cast<int>(q.screen.y); y < static_cast<int>(q.screen.y + q.screen.height); ++y)
            for (int x = static_cast<int>(q.screen.x); x < static_cast<int>(q.screen.x + q.screen.width); ++x) {
                // Maps the pixel's centre to the same relative place in the glyph's atlas
                // rectangle; the atlas alpha there serves as coverage for the text colour.
                float u = q.uv.x + (x + 0.5f - q.screen.x) / q.screen.width * q.uv.width;
                float v = q.uv.y + (y + 0.5f - q.screen.y) / q.screen.height * q.uv.height;
                float a = atlas->GetPixelBilinear(u, v).a;
                cv.Blend(x, cv.h - 1 - y, colour, a);
            }
    }
}

void Draw(Canvas& cv, const lip::UiFont& font, const std::string& id, const std::string& folder) {
    // The hue comes from the id alone, so a package keeps its colour in every folder, while the
    // bubble seed also takes in the folder and varies their layout.
    const float hue = static_cast<float>(Hash(id) % 360);
    for (int y = 0; y < cv.h; ++y) {
        Color32 c = Hsv(hue, 0.55f + 0.3f * y / cv.h, 0.95f - 0.35f * y / cv.h);
        for (int x = 0; x < cv.w; ++x) cv.Blend(x, y, c, 1);
    }
    // Shapes are sized in tenths of the shorter side, so they scale with the picture: 72 pixels
    // for 1280 by 720.
    const float unit = std::min(cv.w, cv.h) / 10.0f;
    // Soft bubbles, placed by the package's hash.
    unsigned h = Hash(id + folder);
    for (int i = 0; i < 7; ++i) {
        h = h * 1103515245u + 12345u;
        float bx = static_cast<float>(h % 1000) / 1000 * cv.w;
        h = h * 1103515245u + 12345u;
        float by = static_cast<float>(h % 1000) / 1000 * cv.h;
        cv.Disc(bx, by, unit * (0.6f + (i % 3) * 0.5f), Color32{255, 255, 255, 255}, 0.18f);
    }
    // A lipstick: case, sleeve and tip; on a wide banner it stands on the left with the name beside it.
    const bool banner = cv.w > 2 * cv.h;
    // Only a width over twice the height counts as a banner: 960 by 320 does, with cx = 192 and
    // base = 272, but 1280 by 720 does not.
    const float cx = cv.w * (banner ? 0.2f : 0.5f), base = cv.h * (banner ? 0.85f : 0.55f);
    const Color32 tip = Hsv(std::fmod(hue + 180, 360), 0.8f, 0.85f);
    cv.Box(cx - unit * 0.9f, base - unit * 1.6f, cx + unit * 0.9f, base, Color32{46, 36, 51, 255});
    cv.Box(cx - unit * 0.7f, base - unit * 2.4f, cx + unit * 0.7f, base - unit * 1.6f, Color32{230, 190, 90, 255});
    cv.Box(cx - unit * 0.5f, base - unit * 3.6f, cx + unit * 0.5f, base - unit * 2.4f, tip);
    // Centred on the tip's top edge with the tip's half width as radius, so its upper half rounds
    // off the lipstick.
    cv.Disc(cx, base - unit * 3.6f, unit * 0.5f, tip);
    if (banner) {
        float size = cv.h * 0.28f;
        Print(cv, font, GameName(id), size, cv.w * 0.6f, cv.h * 0.5f, Color32{255, 255, 255, 255});
        Print(cv, font, "PLAY NOW", size * 0.55f, cv.w * 0.6f, cv.h * 0.5f + size * 1.1f, Color32{255, 240, 250, 255});
    } else if (cv.w >= 200) {
        // The smaller limit wins: 720 by 1280 gives 102.9 from the width rather than 115.2 from
        // the unit.
        float size = std::min(cv.w / 7.0f, unit * 1.6f);
        Print(cv, font, GameName(id), size, cx, base + unit * 1.4f, Color32{255, 255, 255, 255});
        if (folder != "icons")
            Print(cv, font, "PLAY NOW", size * 0.55f, cx, base + unit * 1.4f + size * 1.1f, Color32{255, 240, 250, 255});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_pictures DATA_FILE OUT_DIR\n";
        return 2;
    }
    nlohmann::json data;
    try {
        std::ifstream in(argv[1]);
        // A file that could not be opened reads as empty input, which parse rejects by throwing,
        // so it ends in the same message.
        data = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "make_pictures: cannot read " << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    // folder -> package ids, from every settings row.
    std::map<std::string, std::set<std::string>> wanted;
    // Missing, non-string and empty values are passed over, and the set folds ids repeated across
    // rows into one picture.
    auto add = [&](const char* folder, const nlohmann::json& row, const char* key) {
        if (row.contains(key) && row[key].is_string() && !row[key].get<std::string>().empty())
            wanted[folder].insert(row[key].get<std::string>());
    };
    for (const auto& row : data.value("basicsettings", nlohmann::json::array())) {
        if (!row.is_object()) continue;
        add("bigadlandscape", row, "bigAd");
        add("bigadportrait", row, "bigAd");
        add("icons", row, "smallAd");
        add("featuread", row, "featureAd");
        add("exitad", row, "exitAd");
        if (row.contains("moregamesAd") && row["moregamesAd"].is_string()) {
            std::string list = row["moregamesAd"];
            for (size_t start = 0; start <= list.size();) {
                // With no further bar the piece runs to the end of the list. Empty pieces are
                // skipped: "a||b" yields a and b. This keeps empty ids out of the set, which
                // id.front() further down relies on.
                size_t bar = std::min(list.find('|', start), list.size());
                if (bar > start) wanted["icons"].insert(list.substr(start, bar - start));
                start = bar + 1;
            }
        }
    }
    // Every folder name used above needs an entry here, since sizes.at throws for an unknown one.
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"bigadlandscape", {1280, 720}}, {"bigadportrait", {720, 1280}}, {"icons", {256, 256}},
        {"featuread", {960, 320}}, {"exitad", {800, 800}}};
    lip::UiFont font;
    if (!font.Load(std::filesystem::path(LIPSTICK_ASSET_DIR) / "fonts" / "DejaVuSans-Bold.ttf")) return 1;
    int written = 0;
    for (const auto& [folder, ids] : wanted) {
        for (const std::string& id : ids) {
            // Only plain package names become files; the service refuses anything else anyway.
            if (id.find_first_of("/\\") != std::string::npos || id.front() == '.') {
                std::cerr << "make_pictures: skipping the id \"" << id << "\"\n";
                continue;
            }
            auto [w, h] = sizes.at(folder);
            Canvas cv(w, h);
            Draw(cv, font, id, folder);
            std::string jpeg = lip::JpegPicture::Encode(w, h, cv.rgba, 88);
            auto dir = std::filesystem::path(argv[2]) / folder;
            std::filesystem::create_directories(dir);
            std::ofstream(dir / (id + ".jpg"), std::ios::binary | std::ios::trunc) << jpeg;
            ++written;
        }
    }
    std::cout << "make_pictures: " << written << " pictures in " << argv[2] << "\n";
    return 0;
}
