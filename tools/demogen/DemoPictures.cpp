#include "DemoPictures.h"

#include "AniWriter.h"
#include "DemoBadges.h"
#include "DemoBodies.h"
#include "DemoDrawing.h"
#include "DemoFlowPictures.h"
#include "DemoGen.h"
#include "DemoMagic.h"
#include "DemoObjects.h"
#include "PackWriter.h"
#include "RleWriter.h"

#include <math.h>
#include <stdlib.h>

namespace demogen {

using namespace drawing;

namespace {

// The seven segments of a digit, on a 12 x 16 glyph: a top, b upper right, c lower right,
// d bottom, e lower left, f upper left, g middle.
const char* const kSegments[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};

void Segment(Canvas& c, char s, int index) {
    switch (s) {
    case 'a': c.Rect(2, 1, 10, 3, index); break;
    case 'b': c.Rect(9, 2, 11, 8, index); break;
    case 'c': c.Rect(9, 8, 11, 14, index); break;
    case 'd': c.Rect(2, 13, 10, 15, index); break;
    case 'e': c.Rect(1, 8, 3, 14, index); break;
    case 'f': c.Rect(1, 2, 3, 8, index); break;
    case 'g': c.Rect(2, 7, 10, 9, index); break;
    }
}

// ---- the scene objects of the maps -------------------------------------------------------------

std::vector<uint8_t> Sfp(const Canvas& c, const std::vector<uint16_t>& palette) {
    std::vector<uint8_t> out;
    std::string error;
    rlewriter::BuildSfp(c.pic, palette.data(), int(palette.size()), &out, &error);
    return out;
}

// A boulder: a grey stone with moss on its top, a dark shadow under its foot.
std::vector<uint8_t> RockPicture(int id) {
    DemoShape s = DemoObjectShape(kDemoRock, id);
    Canvas c(s.width, s.height);
    c.Ellipse(s.footX, s.footY - 1, s.width / 2.0 - 1, 4, 33);  // shadow (dark moss shades)
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (c.pic.indices[size_t(y) * size_t(s.width) + size_t(x)]) c.Put(x, y, 33);
    c.Ellipse(s.width / 2.0, s.height * 0.55, s.width / 2.0 - 3, s.height * 0.45 - 1, 1);
    if (id % 2) c.Ellipse(s.width * 0.7, s.height * 0.62, s.width * 0.2, s.height * 0.3, 1);
    // Moss on the upper left.
    for (int y = 2; y < s.height / 2; ++y)
        for (int x = 4; x < s.width / 2; ++x) {
            size_t i = size_t(y) * size_t(s.width) + size_t(x);
            if (c.pic.indices[i] && c.pic.indices[i] <= 32 && ((x * 7 + y * 3 + id) % 5) < 2) c.Put(x, y, 44 + (x + y) % 8);
        }
    c.Outline();
    return Sfp(c, ShadesPalette(150, 145, 135, 70, 120, 50));
}

// A tree: a brown trunk and a round green crown, a shadow round its foot.
std::vector<uint8_t> TreePicture(int id) {
    DemoShape s = DemoObjectShape(kDemoTree, id);
    Canvas c(s.width, s.height);
    c.Ellipse(s.footX, s.footY, s.width / 2.0 - 6, 5, 33);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (c.pic.indices[size_t(y) * size_t(s.width) + size_t(x)]) c.Put(x, y, 34);  // a dark shadow
    c.Rect(s.footX - 3, s.height / 2, s.footX + 4, s.footY + 1, 40 + id % 3);
    c.Ellipse(s.width / 2.0, s.height * 0.36, s.width / 2.0 - 2, s.height * 0.34, 1);
    c.Ellipse(s.width * 0.35, s.height * 0.45, s.width * 0.25, s.height * 0.2, 1);
    c.Ellipse(s.width * 0.66, s.height * 0.42, s.width * 0.25, s.height * 0.22, 1);
    c.Outline();
    return Sfp(c, ShadesPalette(60, 160, 50, 130, 90, 50));
}

// A house standing on its footprint: the footprint's diamond with the foot at the bottom
// vertex, walls raised on its two front edges, a roof over it and a door on the left face.
std::vector<uint8_t> HousePicture(int id) {
    DemoShape s = DemoObjectShape(kDemoHouse, id);
    Canvas c(s.width, s.height);
    const int W = kDemoHouseWidth, H = kDemoHouseHeight;
    // The footprint's vertices (picture pixels): left, bottom (front), right, top.
    const double lx = 0, ly = s.footY - (W - 1) * 16, bx = W * 32, by = s.footY + 16;
    const double rx = (W + H) * 32, ry = s.footY - (H - 1) * 16, ty = s.footY - (W + H - 1) * 16;
    const int wall = 56, ridge = 26;
    auto lower = [&](double x) { return x <= bx ? ly + (by - ly) * (x - lx) / (bx - lx) : by + (ry - by) * (x - bx) / (rx - bx); };
    double tx = lx + (rx - bx);
    auto upper = [&](double x) { return x <= tx ? ly + (ty - ly) * (x - lx) / (tx - lx) : ty + (ry - ty) * (x - tx) / (rx - tx); };
    for (int x = 0; x < s.width; ++x) {
        double fx = x + 0.5;
        int low = int(lower(fx)), up = int(upper(fx));
        // Walls: the left face in shade, the right face lit.
        for (int y = low - wall; y < low && y < s.height; ++y) c.Put(x, y, fx <= bx ? 40 : 52);
        // The roof: the footprint raised by the walls, a ridge along its middle.
        double mid = (low + up) / 2.0 - wall;
        double half = (low - up) / 2.0;
        for (int y = up - wall - ridge; y < low - wall; ++y) {
            double d = fabs(y - (mid - ridge * 0.5)) / (half + ridge * 0.5);
            if (y < up - wall - ridge * (1.0 - fabs(fx - s.width / 2.0) / (s.width / 2.0))) continue;
            c.Put(x, y, 8 + int((1.0 - d) * 20) % 24);
        }
    }
    // A door on the left face, two windows on the right one.
    int doorX = int(bx * 0.55);
    int doorY = int(lower(doorX));
    c.Rect(doorX - 6, doorY - 26, doorX + 6, doorY - 2, 65);
    for (int k = 0; k < 2; ++k) {
        int wx = int(bx + (rx - bx) * (0.3 + 0.4 * k));
        int wy = int(lower(wx));
        c.Rect(wx - 5, wy - 36, wx + 5, wy - 26, 66);
    }
    c.Outline();
    return Sfp(c, id % 2 ? ShadesPalette(170, 60, 40, 210, 190, 150) : ShadesPalette(70, 90, 160, 200, 180, 140));
}

// A torch: a wooden post whose flame flickers over six frames.
std::vector<uint8_t> TorchAnimation(int id) {
    DemoShape s = DemoObjectShape(kDemoTorch, id);
    aniwriter::MfpContent content;
    content.type = aniwriter::kTypeMfpPalette;
    content.palette = ShadesPalette(255, 170, 40, 120, 80, 40);
    for (int f = 0; f < 6; ++f) {
        Canvas c(s.width, s.height);
        c.Rect(14, 22, 18, s.height, 40);
        c.Rect(10, 18, 22, 24, 48);
        double flicker = 1.0 + 0.3 * sin(f * 1.7 + id);
        c.Ellipse(16 + (f % 3 - 1) * 0.7, 11, 4.5 * flicker, 8 * flicker, 1);
        c.Ellipse(16, 13, 2.2, 3.5, 25);
        c.Outline();
        content.frames.push_back(Frame(c, 0, 0));
    }
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

// A fountain: a stone basin whose jet rises and falls over eight frames; the object then
// pauses.
std::vector<uint8_t> FountainAnimation(int id) {
    DemoShape s = DemoObjectShape(kDemoFountain, id);
    aniwriter::MfpContent content;
    content.type = aniwriter::kTypeMfpPalette;
    content.palette = ShadesPalette(70, 140, 230, 160, 160, 155);
    const int jets[8] = {8, 20, 34, 46, 52, 44, 28, 12};
    for (int f = 0; f < 8; ++f) {
        Canvas c(s.width, s.height);
        // The basin: a stone ring with water inside, and the column in the middle.
        c.Ellipse(s.footX, s.footY - 14, s.width / 2.0 - 2, 14, 33);
        c.Ellipse(s.footX, s.footY - 18, s.width / 2.0 - 10, 9, 8);
        c.Rect(s.footX - 4, s.footY - 36, s.footX + 4, s.footY - 16, 44);
        c.Ellipse(s.footX, s.footY - 36, 10, 4, 36);
        // The jet and its falling drops.
        int top = s.footY - 36 - jets[f];
        for (int y = top; y < s.footY - 36; ++y) {
            int spread = 1 + (y - top) / 10;
            c.Rect(s.footX - spread, y, s.footX + spread, y + 1, 20 + (y % 5));
        }
        for (int k = 0; k < 6; ++k) {
            double a = k * 1.05 + f * 0.4;
            int dx = int(cos(a) * (10 + jets[f] / 2)), dy = int(fabs(sin(a)) * 6);
            c.Ellipse(s.footX + dx, top + 6 + dy + jets[f] / 2, 1.5, 2, 24);
        }
        c.Outline();
        content.frames.push_back(Frame(c, 0, 0));
    }
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

}  // namespace

// ---- the files ----------------------------------------------------------------------------------

std::vector<uint8_t> DemoStaticPicture(int id) {
    if (std::vector<uint8_t> badge = DemoBadgePicture(id); !badge.empty()) return badge;
    switch (DemoStaticKind(id)) {
        case kDemoRock: return RockPicture(id);
        case kDemoTree: return TreePicture(id);
        case kDemoHouse: return HousePicture(id);
        default: break;
    }
    const int w = 48 + (id % 4) * 8, h = 64 + (id % 3) * 8;
    Canvas c(w, h);
    // A shaded base stone.
    c.Ellipse(w / 2.0, h - 7.0, w / 2.0 - 2, 6, 33);
    if (id % 2) {
        // A house: walls, a roof, a door and two windows.
        c.Rect(6, h / 2, w - 6, h - 8, 20);
        for (int y = h / 6; y < h / 2; ++y) {
            int half = (y - h / 6) * (w / 2) / (h / 2 - h / 6);
            c.Rect(w / 2 - half, y, w / 2 + half, y + 1, 8 + (y % 4));
        }
        c.Rect(w / 2 - 4, h - 20, w / 2 + 4, h - 8, 65);
        c.Rect(10, h / 2 + 6, 16, h / 2 + 12, 66);
        c.Rect(w - 16, h / 2 + 6, w - 10, h / 2 + 12, 66);
    } else {
        // A tree: a trunk and a round crown.
        c.Rect(w / 2 - 3, h / 2, w / 2 + 3, h - 8, 40);
        c.Ellipse(w / 2.0, h / 3.0, w / 2.0 - 4, h / 3.0 - 2, 1);
    }
    c.Outline();
    std::vector<uint16_t> palette = PaletteFor(id);
    std::vector<uint8_t> out;
    std::string error;
    rlewriter::BuildSfp(c.pic, palette.data(), int(palette.size()), &out, &error);
    return out;
}

std::vector<uint8_t> DemoObjectAnimation(int id) {
    if (DemoAniKind(id) == kDemoTorch) return TorchAnimation(id);
    if (DemoAniKind(id) == kDemoFountain) return FountainAnimation(id);
    // A lantern on a post whose flame flickers over six frames.
    aniwriter::MfpContent content;
    content.type = aniwriter::kTypeMfpPalette;
    content.palette = PaletteFor(id);
    for (int f = 0; f < 6; ++f) {
        Canvas c(32, 56);
        c.Rect(14, 24, 18, 56, 40);
        c.Rect(8, 14, 24, 26, 50);
        double flicker = 1.0 + 0.25 * sin(f * 1.05 + id);
        c.Ellipse(16, 18, 4 * flicker, 6 * flicker, 1);
        c.Outline();
        content.frames.push_back(Frame(c, 0, f % 2));
    }
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

rlewriter::IndexedPicture DemoGlyphPicture(int glyph, int style, int frame) {
    Canvas c(12, 16);
    const int shade = 1 + 6 * style + frame * 2;
    if (glyph >= 0 && glyph < 10) {
        for (const char* p = kSegments[glyph]; *p; ++p) Segment(c, *p, shade);
    } else {
        c.Rect(2, 7, 10, 9, shade);
        if (glyph == 10) c.Rect(5, 4, 7, 12, shade);
    }
    c.Outline();
    return c.pic;
}

std::vector<uint8_t> DemoMagicAnimation(int id) {
    if (IsDemoSkillMagic(id)) return DemoSkillMagicAnimation(id);
    std::vector<uint8_t> flowPicture;
    if (DemoFlowPictureAnimation(id, &flowPicture)) return flowPicture;
    aniwriter::MfpContent content;
    content.type = aniwriter::kTypeMfpPalette;
    content.palette = PaletteFor(id);
    std::string error;
    if (id >= 10000 && id <= 10131) {
        // Floating-text glyphs: glyph g (0-9 digits, 10 plus, 11 minus) of style s, sets A and B.
        int g = (id - 10000) / 11, s = ((id - 10000) % 11) / 2;
        for (int f = 0; f < 3; ++f) {
            Canvas c(12, 16);
            c.pic = DemoGlyphPicture(g, s, f);
            content.frames.push_back(Frame(c, 0, 2 - f));
        }
    } else if ((id >= 10132 && id <= 10142) || id == 848 || id == 947 || id == 948) {
        // Prefix sprites: a small badge.
        for (int f = 0; f < 3; ++f) {
            Canvas c(20, 16);
            c.Ellipse(10, 8, 9 - f, 7, 1);
            c.Rect(6, 7, 14, 9, 66);
            content.frames.push_back(Frame(c, 0, 0));
        }
    } else {
        // An effect: a glowing ring that grows and fades, translucent towards its edge.
        for (int f = 0; f < 8; ++f) {
            Canvas c(64, 64, true);
            double radius = 8 + f * 3;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    double d = sqrt((x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5));
                    double t = fabs(d - radius);
                    if (t > 5) continue;
                    int alpha = int((1.0 - t / 5.0) * (255 - f * 24));
                    if (alpha <= 0) continue;
                    c.Put(x, y, 1 + int((1.0 - t / 5.0) * 31), alpha > 255 ? 255 : alpha);
                }
            content.frames.push_back(Frame(c, 0, 0));
        }
    }
    std::vector<uint8_t> out;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

std::vector<uint8_t> DemoBodyPartAnimation(const BodyPartDef& part) {
    aniwriter::MspContent content;
    if (!DemoBodyPartContent(part, &content)) {
        // A part of no demo body (a variant a test writes): a plain box per present action
        // and direction, its sequences packed by rank as the views read them.
        content = aniwriter::MspContent();
        content.type = aniwriter::kTypeMspPalette;
        content.palette = PaletteFor(part.id);
        const int presenceBytes = part.presenceBytes == 11 ? 11 : 23;
        for (int action = 0; action < presenceBytes; ++action) {
            if (part.presence[action] != 1) continue;
            for (int d = 0; d < 8; ++d) {
                Canvas c(16, 28);
                c.Rect(4, 4 + d, 12, 24, 8 + action);
                c.Outline();
                content.sequences.push_back({Frame(c, 8, 26)});
            }
        }
        if (content.sequences.empty()) content.sequences.resize(8);
    }
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::BuildMsp(content, &out, &error);
    return out;
}

int BodyPartPack(int id) { return id < 32982 ? 3 : id < 35000 ? 4 : 5; }

bool WritePicturePacks(const std::string& root, const ViewDataDef& data, std::string* error) {
    packwriter::CPackWriter packs[6];
    auto add = [&](int pack, int id, const char* ending, const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) {
            if (error) *error = "cannot build the picture " + std::to_string(id) + ending;
            return false;
        }
        std::string name = std::to_string(id) + ending;
        // A name given twice (the same id in two records) is written once.
        packs[pack].Add(name, std::string(bytes.begin(), bytes.end()));
        return true;
    };
    for (const StaticObjDef& s : data.statics)
        if (!add(0, s.id, ".sfp", DemoStaticPicture(s.id))) return false;
    for (const AniObjDef& a : data.anis)
        if (!add(1, a.id, ".mfp", DemoObjectAnimation(a.id))) return false;
    for (const KeyedDef& m : data.magics)
        if (!add(2, m.row, ".mfp", DemoMagicAnimation(m.row))) return false;
    for (const BodyPartDef& p : data.bodyParts)
        if (!add(BodyPartPack(p.id), p.id, ".msp", DemoBodyPartAnimation(p))) return false;
    for (int i = 0; i < 6; ++i) {
        std::string bytes;
        if (!packs[i].Build(&bytes, error) ||
            !scriptwriter::WriteScriptFile(JoinPath(root, kViewPackPaths[i]).c_str(), bytes, error))
            return false;
    }
    return true;
}

bool WritePicturePacks(const std::string& root, std::string* error) {
    return WritePicturePacks(root, DemoViewData(), error);
}

}  // namespace demogen
