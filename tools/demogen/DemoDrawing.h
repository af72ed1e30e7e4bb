// Drawing into the demo's palette pictures: colours, palettes and a small indexed canvas,
// shared by the generated pictures of every kind.
#ifndef TOOLS_DEMOGEN_DEMODRAWING_H
#define TOOLS_DEMOGEN_DEMODRAWING_H

#include "AniWriter.h"
#include "RleWriter.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace demogen {
namespace drawing {

// ---- colours ------------------------------------------------------------------------------------

inline uint16_t Rgb565(int r, int g, int b) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    // Each component is clamped first, so a sum above 255 saturates instead of spilling into its
    // neighbour's bits. Red and blue keep 5 bits and green 6: (255, 255, 255) becomes 31, 63, 31,
    // which is 0xFFFF.
    return uint16_t(((clamp(r) >> 3) << 11) | ((clamp(g) >> 2) << 5) | (clamp(b) >> 3));
}

// A hue (0..359) at full saturation, as 8-bit components.
inline void Hue(int hue, int* r, int* g, int* b) {
    // The second modulo brings negative hues into range: -30 becomes 330.
    hue = ((hue % 360) + 360) % 360;
    // x is the one component that ramps inside a 60 degree sector, rising in even sectors and
    // falling in odd ones. Hue 90 gives x = 127 in sector 1, so the colour is (127, 255, 0).
    int x = 255 * (60 - abs(hue % 120 - 60)) / 60;
    int sector = hue / 60;
    int rr[] = {255, x, 0, 0, x, 255}, gg[] = {x, 255, 255, x, 0, 0}, bb[] = {0, 0, x, 255, 255, x};
    *r = rr[sector];
    *g = gg[sector];
    *b = bb[sector];
}

// Index 0 is never drawn (the transparent key); 1..32 shade the id's hue from dark to light;
// 33..64 a second hue; 65 black, 66 white.
inline std::vector<uint16_t> PaletteFor(int id) {
    std::vector<uint16_t> p(67, 0);
    int r, g, b;
    Hue(id * 47, &r, &g, &b);
    for (int i = 1; i <= 32; ++i) {
        int k = i * 8;  // 8..256
        // Above k = 160 the same amount is added to all three components, which pulls the light
        // shades towards white. At i = 32 a full component reaches 255 + 96 and relies on the
        // clamp in Rgb565, while an empty one becomes 96.
        p[size_t(i)] = Rgb565(r * k / 256 + (k > 160 ? (k - 160) : 0), g * k / 256 + (k > 160 ? (k - 160) : 0),
                              b * k / 256 + (k > 160 ? (k - 160) : 0));
    }
    Hue(id * 47 + 150, &r, &g, &b);
    for (int i = 1; i <= 32; ++i) p[size_t(32 + i)] = Rgb565(r * i / 32, g * i / 32, b * i / 32);
    p[65] = Rgb565(0, 0, 0);
    p[66] = Rgb565(255, 255, 255);
    return p;
}

// Index 0 transparent; 1..32 the first colour from dark to light, 33..64 the second; 65
// black, 66 white.
inline std::vector<uint16_t> ShadesPalette(int r1, int g1, int b1, int r2, int g2, int b2) {
    std::vector<uint16_t> p(67, 0);
    for (int i = 1; i <= 32; ++i) {
        // The divisor 224 is reached between i = 26 and i = 27, so the shades from 27 up are
        // brighter than the given colour: a component of 200 ends at 200 * 256 / 224 = 228.
        int k = 64 + i * 6;  // 70..256: from dark to the colour itself and a little beyond
        p[size_t(i)] = Rgb565(r1 * k / 224, g1 * k / 224, b1 * k / 224);
        p[size_t(32 + i)] = Rgb565(r2 * k / 224, g2 * k / 224, b2 * k / 224);
    }
    p[65] = Rgb565(0, 0, 0);
    p[66] = Rgb565(255, 255, 255);
    return p;
}

// ---- drawing into palette pictures -------------------------------------------------------------

struct Canvas {
    rlewriter::IndexedPicture pic;
    // The picture starts fully transparent, as every index equals the key 0. The alpha plane is
    // allocated only on request, and Put uses its emptiness to tell whether there is one.
    Canvas(int w, int h, bool withAlpha = false) {
        pic.width = w;
        pic.height = h;
        pic.key = 0;
        pic.indices.assign(size_t(w) * size_t(h), 0);
        if (withAlpha) pic.alpha.assign(pic.indices.size(), 0);
    }
    // Clips to the picture, so the shapes below may run over its borders without checks of their
    // own. Drawing replaces both index and alpha; nothing is blended.
    void Put(int x, int y, int index, int alpha = 255) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return;
        size_t i = size_t(y) * size_t(pic.width) + size_t(x);
        pic.indices[i] = uint8_t(index);
        if (!pic.alpha.empty()) pic.alpha[i] = uint8_t(alpha);
    }
    // x1 and y1 are exclusive: Rect(0, 0, 2, 2, i) fills four pixels.
    void Rect(int x0, int y0, int x1, int y1, int index) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, index);
    }
    // An ellipse shaded from its top-left (light) to its bottom-right (dark), shades base..base+31.
    void Ellipse(double cx, double cy, double rx, double ry, int base) {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                double d = dx * dx + dy * dy;
                if (d > 1.0) continue;
                // Inside the ellipse dx + dy stays within about -1.41 to 1.41, so the shade runs
                // from 28 at the top left through 19 at the centre to 11 at the bottom right. Use
                // base 1 or 33 to match the two ramps of the palettes above.
                int shade = 31 - int((dx + dy + 2.0) * 6.0);
                Put(x, y, base + (shade < 0 ? 0 : shade > 31 ? 31 : shade));
            }
    }
    // A segment of the given thickness with round ends.
    void Line(double x0, double y0, double x1, double y1, double thickness, int index) {
        const double r = thickness / 2.0;
        const int left = int(floor((x0 < x1 ? x0 : x1) - r)), right = int(ceil((x0 > x1 ? x0 : x1) + r));
        const int top = int(floor((y0 < y1 ? y0 : y1) - r)), bottom = int(ceil((y0 > y1 ? y0 : y1) + r));
        const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // t is the position along the segment of the point nearest to the pixel's centre.
                // A segment of zero length takes t = 0, which avoids the division and draws a
                // round dot.
                double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
                // Clamping t measures pixels beyond an end from the end point itself, which makes
                // the ends round.
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const double ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= r * r) Put(x, y, index);
            }
    }
    // A filled ellipse in one palette index.
    void Disc(double cx, double cy, double rx, double ry, int index) {
        for (int y = int(floor(cy - ry)); y <= int(ceil(cy + ry)); ++y)
            for (int x = int(floor(cx - rx)); x <= int(ceil(cx + rx)); ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Put(x, y, index);
            }
    }
    // Turns transparent pixels black where one of their four direct neighbours is coloured;
    // diagonal contact does not count. Neighbours that are already black (65) are ignored, so a
    // second call adds nothing. The line lies outside the shape, so a shape touching the picture's
    // border gets no outline on that side.
    void Outline() {
        std::vector<uint8_t> copy = pic.indices;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                if (copy[size_t(y) * size_t(pic.width) + size_t(x)]) continue;
                bool edge = false;
                for (int k = 0; k < 4 && !edge; ++k) {
                    int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    if (nx >= 0 && ny >= 0 && nx < pic.width && ny < pic.height &&
                        copy[size_t(ny) * size_t(pic.width) + size_t(nx)] && copy[size_t(ny) * size_t(pic.width) + size_t(nx)] != 65)
                        edge = true;
                }
                if (edge) Put(x, y, 65);
            }
    }
};

inline aniwriter::Frame Frame(const Canvas& c, int x, int y) {
    aniwriter::Frame f;
    std::string error;
    aniwriter::MakeFrame(c.pic, x, y, &f, &error);
    return f;
}

}  // namespace drawing
}  // namespace demogen

#endif
