/*
 * Draws the frames of seven demo magics in code and describes the same magics as records. A frame
 * starts as a blank Sheet of palette indices, gets blobs, strokes and rings in shades 1 to 32, and
 * is converted by FrameOf; Build then packs the frames with one colour ramp. Specs is the list
 * that AddDemoSkillMagicRecords and IsDemoSkillMagic share, while DemoSkillMagicAnimation picks
 * the drawing by id in its own switch. The two must agree: nDir and FramesPerDir in a record
 * describe the frames that the switch pushes.
 */
#include "DemoMagic.h"

#include "AniWriter.h"
#include "RleWriter.h"

#include <math.h>

#include <string>

namespace demogen {

namespace {

const double kPi = 3.14159265358979323846;

// 32 shades from a dark to a light colour (indices 1..32; 0 is transparent).
std::vector<uint16_t> Ramp(int r0, int g0, int b0, int r1, int g1, int b1) {
    // Entry 0 stays unused as a colour because index 0 is the key of every Sheet.
    std::vector<uint16_t> p(33, 0);
    for (int i = 1; i <= 32; ++i) {
        // Dividing by 31 makes shade 1 exactly the first colour and shade 32 exactly the second.
        const int r = r0 + (r1 - r0) * (i - 1) / 31, g = g0 + (g1 - g0) * (i - 1) / 31, b = b0 + (b1 - b0) * (i - 1) / 31;
        // Packs 5 bits of red, 6 of green and 5 of blue, so channels must be 0 to 255. The colour
        // 255, 230, 120 becomes 31, 57, 15, which is 0xFF2F.
        p[size_t(i)] = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    return p;
}

// One frame being drawn: shades 1..32, brighter where several strokes meet.
struct Sheet {
    rlewriter::IndexedPicture pic;
    Sheet(int w, int h) {
        pic.width = w;
        pic.height = h;
        pic.key = 0;
        pic.indices.assign(size_t(w) * size_t(h), 0);
    }
    // The one place that writes pixels. Points outside the picture are dropped, so shapes may
    // overlap its border, and the cap of 32 keeps indices inside the 33 palette entries. A pixel
    // keeps its brightest shade, so the order of strokes does not matter.
    void Shade(int x, int y, int shade) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height || shade < 1) return;
        uint8_t& at = pic.indices[size_t(y) * size_t(pic.width) + size_t(x)];
        if (shade > 32) shade = 32;
        if (shade > at) at = uint8_t(shade);
    }
    // A round blob of a radius, shaded from its centre (light) to its edge.
    void Blob(double cx, double cy, double radius, int shade) {
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
                // Measures from the pixel's centre, hence the 0.5. The shade falls to about 40
                // percent at the edge: 32 at the centre ends as 12. The added 0.001 prevents a
                // division by zero for a radius of 0.
                const double d = hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= radius) Shade(x, y, int(shade * (1.0 - 0.6 * d / (radius + 0.001))));
            }
    }
    // A thick stroke that tapers from its start (width w0) to its end (width w1).
    void Stroke(double x0, double y0, double x1, double y1, double w0, double w1, int shade) {
        // The stroke is a chain of blobs about half a pixel apart. The widths are blob radii, so
        // the line is twice as thick as w0 and w1 say. The shade rises from half at the start to
        // full at the end. The + 1 keeps steps above zero when both ends coincide.
        const double length = hypot(x1 - x0, y1 - y0);
        const int steps = int(length * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            Blob(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w0 + (w1 - w0) * t, int(shade * (0.5 + 0.5 * t)));
        }
    }
    // A ring of a radius and thickness.
    void Ring(double cx, double cy, double radius, double thickness, int shade) {
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                // The distance from the circle itself, inwards or outwards, so the band is twice
                // the thickness wide. It is brightest on the circle and fades to nothing at both
                // borders.
                const double t = fabs(hypot(x + 0.5 - cx, y + 0.5 - cy) - radius);
                if (t <= thickness) Shade(x, y, int(shade * (1.0 - t / (thickness + 0.001))));
            }
    }
};

// The named fields go into every record; keys holds the entries that differ by kind.
struct MagicSpec {
    int id;
    int anchorX, anchorY, offsetX, offsetY, delay, layer;
    std::vector<std::pair<std::string, std::vector<int>>> keys;  // the kind's own fields
};

// Built once, on the first call. The anchor is a point of the drawn frame, such as the centre 24,
// 24 of a 48 x 48 tongue or 32, 40 where the burst is centred, so it must move with the drawing. A
// new id here also needs a case in DemoSkillMagicAnimation, which otherwise returns no bytes for
// it.
const std::vector<MagicSpec>& Specs() {
    static const std::vector<MagicSpec> specs = {
        {kDemoMagicFan8, 24, 24, 0, -16, 60, 1, {{"Life", {12}}, {"FramesPerDir", {4}}, {"nDir", {8}}}},
        {kDemoMagicFan32, 24, 24, 0, -16, 60, 1, {{"Life", {12}}, {"FramesPerDir", {2}}, {"nDir", {32}}}},
        {kDemoMagicDart8, 16, 16, 0, -24, 25, 1, {{"nDir", {8}}, {"FramesPerDir", {2}}}},
        {kDemoMagicDart32, 16, 16, 0, -24, 25, 1, {{"nDir", {32}}, {"FramesPerDir", {1}}}},
        {kDemoMagicRain, 24, 40, 0, -200, 100, 1,
         {{"Life", {8}}, {"LoopStartIndex", {3}}, {"LoopEndIndex", {6}}, {"StepOffset", {0, 10}}}},
        {kDemoMagicBurst, 32, 40, 0, 0, 60, 1, {{"LoopStartIndex", {3}}, {"LoopEndIndex", {6}}}},
        {kDemoMagicFootprint, 8, 6, 0, 0, 100, 0, {{"Life", {30}}}},
    };
    return specs;
}

aniwriter::Frame FrameOf(const Sheet& s, int x, int y) {
    aniwriter::Frame f;
    std::string error;
    aniwriter::MakeFrame(s.pic, x, y, &f, &error);
    return f;
}

// Degrees clockwise from up to a unit step on the screen.
void Towards(double degrees, double* dx, double* dy) {
    *dx = sin(degrees * kPi / 180.0);
    *dy = -cos(degrees * kPi / 180.0);
}

// A flame tongue from the centre of a 48 x 48 frame towards a direction, flickering by frame.
Sheet Tongue(double degrees, int frame) {
    Sheet s(48, 48);
    double dx, dy;
    Towards(degrees, &dx, &dy);
    // The reach goes through 16, 18, 20 and 22. At 22 the tip with its radius of 1.5 ends at 47.5,
    // just inside the frame.
    const double reach = 16 + (frame % 4) * 2;
    s.Stroke(24, 24, 24 + dx * reach, 24 + dy * reach, 6 - frame % 2, 1.5, 32);
    // A stroke starts at half shade, so this blob brightens the root of the flame.
    s.Blob(24 + dx * 4, 24 + dy * 4, 4, 30);
    return s;
}

// A dart pointing its way in a 32 x 32 frame, its trail alternating by frame.
Sheet Dart(double degrees, int frame) {
    Sheet s(32, 32);
    double dx, dy;
    Towards(degrees, &dx, &dy);
    // The trail starts 12 pixels behind the centre in frame 0 and 10 in frame 1. Its shade of 18
    // keeps it darker than the body's tip.
    s.Stroke(16 - dx * (12 - frame * 2), 16 - dy * (12 - frame * 2), 16 - dx * 2, 16 - dy * 2, 1.0, 2.0, 18);
    s.Stroke(16 - dx * 3, 16 - dy * 3, 16 + dx * 10, 16 + dy * 10, 3.0, 1.0, 32);
    return s;
}

// Sets the type itself; the caller fills in only the palette and the frames.
std::vector<uint8_t> Build(aniwriter::MfpContent& content) {
    content.type = aniwriter::kTypeMfpPalette;
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

}  // namespace

// Appends to the magics already in data, so a second call adds the records again. A null data is
// ignored.
void AddDemoSkillMagicRecords(ViewDataDef* data) {
    if (!data) return;
    for (const MagicSpec& m : Specs()) {
        KeyedDef def{"magic", m.id,
                     {{"Anchor", {m.anchorX, m.anchorY}},
                      {"Offset", {m.offsetX, m.offsetY}},
                      {"Delay", {m.delay}},
                      {"LayerValue", {m.layer}}}};
        def.keys.insert(def.keys.end(), m.keys.begin(), m.keys.end());
        data->magics.push_back(def);
    }
}

bool IsDemoSkillMagic(int id) {
    for (const MagicSpec& m : Specs())
        if (m.id == id) return true;
    return false;
}

// An id without a case gives an empty vector and never reaches Build.
std::vector<uint8_t> DemoSkillMagicAnimation(int id) {
    aniwriter::MfpContent content;
    switch (id) {
    case kDemoMagicFan8:
    case kDemoMagicFan32: {
        const int dirs = id == kDemoMagicFan8 ? 8 : 32, frames = id == kDemoMagicFan8 ? 4 : 2;
        content.palette = Ramp(90, 10, 0, 255, 230, 120);
        // Frames are stored direction by direction, clockwise from up. In the 8-way fan, direction
        // 3 (135 degrees) has frames 12 to 15.
        for (int d = 0; d < dirs; ++d)
            for (int f = 0; f < frames; ++f) content.frames.push_back(FrameOf(Tongue(360.0 * d / dirs, f), 0, 0));
        break;
    }
    case kDemoMagicDart8:
    case kDemoMagicDart32: {
        const int dirs = id == kDemoMagicDart8 ? 8 : 32, frames = id == kDemoMagicDart8 ? 2 : 1;
        content.palette = Ramp(20, 40, 90, 200, 240, 255);
        for (int d = 0; d < dirs; ++d)
            for (int f = 0; f < frames; ++f) content.frames.push_back(FrameOf(Dart(360.0 * d / dirs, f), 0, 0));
        break;
    }
    case kDemoMagicRain: {
        content.palette = Ramp(10, 30, 80, 190, 230, 255);
        for (int f = 0; f < 8; ++f) {
            Sheet s(48, 48);
            if (f < 2) {
                // Radius 3 and shade 20, then radius 6 and shade 26.
                s.Blob(24, 24, 3 + f * 3, 20 + f * 6);  // appearing
            } else if (f < 5) {
                const double a = (f - 2) * 60.0;  // spinning shard
                double dx, dy;
                Towards(a, &dx, &dy);
                s.Stroke(24 - dx * 12, 24 - dy * 12, 24 + dx * 12, 24 + dy * 12, 3.0, 3.0, 32);
            } else {
                // The ring grows through radii 6, 13 and 20 while its shade drops through 30, 24
                // and 18.
                const double r = 6 + (f - 5) * 7;  // shattering on the ground
                s.Ring(24, 36, r, 2.5, 30 - (f - 5) * 6);
                // 1.26 radians is about a fifth of a turn. The absolute sine keeps the splinters
                // at or above the ring's centre, and 0.6 flattens their arc.
                for (int k = 0; k < 5; ++k) s.Blob(24 + r * cos(k * 1.26), 36 - r * 0.6 * fabs(sin(k * 1.26)), 1.5, 26);
            }
            content.frames.push_back(FrameOf(s, 0, 0));
        }
        break;
    }
    case kDemoMagicBurst: {
        content.palette = Ramp(100, 20, 0, 255, 250, 180);
        const double radius[8] = {4, 8, 12, 14, 12, 16, 20, 24};
        for (int f = 0; f < 8; ++f) {
            Sheet s(64, 64);
            s.Blob(32, 40, radius[f] * 0.6, 32 - f * 2);
            // The ring stays at full shade for five frames, then fades through 26, 20 and 14.
            s.Ring(32, 40, radius[f], 3.0, f < 5 ? 32 : 32 - (f - 4) * 6);
            content.frames.push_back(FrameOf(s, 0, 0));
        }
        break;
    }
    case kDemoMagicFootprint: {
        content.palette = Ramp(30, 20, 10, 120, 100, 80);
        for (int f = 0; f < 2; ++f) {
            Sheet s(16, 12);
            // The two frames mirror each other about x = 8: the sole is at 7, then at 9.
            const double side = f == 0 ? -1.0 : 1.0;
            s.Blob(8 + side, 4, 3, 28);        // the sole
            s.Blob(8 + side * 0.5, 8.5, 2, 24);  // the heel
            content.frames.push_back(FrameOf(s, 0, 0));
        }
        break;
    }
    default:
        return std::vector<uint8_t>();
    }
    return Build(content);
}

}  // namespace demogen
