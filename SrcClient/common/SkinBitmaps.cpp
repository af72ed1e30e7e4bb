/*
 * Draws the skin pictures and the icon pixel by pixel and turns them into .bmp bytes in memory.
 * MakeSkinBitmap picks a drawing function by resource id; that function starts from Blank, sets
 * palette indices through Picture::At, and Encode serialises the result. MakeSkinIcon takes the
 * same path, and IconFileFromBmp repacks such bytes as an .ico, reusing the palette and colour
 * rows unchanged. No state is kept between calls, but the outlines and frames depend on sharing
 * InsideRounded, which makes the gold line follow the cut.
 */
#include "SkinBitmaps.h"

#include "MainWindowRes.h"

#include <stdint.h>

#include <vector>

// An id added here, before the closing 0, also needs a case in MakeSkinBitmap.
const int kSkinBitmapIds[] = {IDB_SKIN_SMALL,    IDB_OUTLINE_SMALL, IDB_CLOSE_UP,      IDB_CLOSE_DOWN,
                              IDB_MAXIMIZE_UP,   IDB_MAXIMIZE_DOWN, IDB_MINIMIZE_UP,   IDB_MINIMIZE_DOWN,
                              IDB_BUTTON_SIZE,   IDB_OUTLINE_LARGE, IDB_SKIN_LARGE,    0};
const int kChatSkinBitmapIds[] = {IDB_CHAT_OUTLINE, 0};

namespace {

const int kButtonWidth = 16;
const int kButtonHeight = 14;
const int kCornerRadius = 14;

// A palette picture: index per pixel, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> pixels;
    // No range check: x and y must lie inside the picture, and pixels must already hold width *
    // height entries, as Blank arranges.
    uint8_t& At(int x, int y) { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

void Put16(std::string* s, unsigned v) {
    s->push_back((char)(v & 0xFF));
    s->push_back((char)((v >> 8) & 0xFF));
}
void Put32(std::string* s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A bottom-up .bmp of 1 or 4 bits per pixel.
std::string Encode(const Picture& p) {
    // Two entries give 1 bit, the icon's three give 4. A palette must not exceed 16 entries, since
    // the 4-bit branch keeps just the low nibble of an index.
    int bits = p.palette.size() <= 2 ? 1 : 4;
    int colours = 1 << bits;
    // Rows are padded to whole groups of 32 bits: 866 pixels at 1 bit take 28 groups, or 112
    // bytes.
    size_t rowBytes = (((size_t)p.width * (size_t)bits + 31) / 32) * 4;
    size_t paletteBytes = (size_t)colours * 4;
    size_t offset = 14 + 40 + paletteBytes;
    size_t imageBytes = rowBytes * (size_t)p.height;
    std::string s;
    s += "BM";
    Put32(&s, (uint32_t)(offset + imageBytes));
    Put32(&s, 0);
    Put32(&s, (uint32_t)offset);
    Put32(&s, 40);
    Put32(&s, (uint32_t)p.width);
    Put32(&s, (uint32_t)p.height);
    Put16(&s, 1);
    Put16(&s, (unsigned)bits);
    Put32(&s, 0);  // BI_RGB
    Put32(&s, (uint32_t)imageBytes);
    Put32(&s, 2835);
    Put32(&s, 2835);
    Put32(&s, (uint32_t)colours);
    Put32(&s, 0);
    // The header announces the full 2 or 16 colours, so missing entries are filled with black to
    // keep the pixel data at offset. Low byte first turns 0x00RRGGBB into the format's blue,
    // green, red, zero order.
    for (int i = 0; i < colours; ++i) Put32(&s, i < (int)p.palette.size() ? p.palette[(size_t)i] : 0);
    std::vector<uint8_t> row(rowBytes);
    for (int y = p.height - 1; y >= 0; --y) {
        // The pixels are OR-ed in, so the previous row's bits must be cleared first.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < p.width; ++x) {
            uint8_t v = p.pixels[(size_t)y * (size_t)p.width + (size_t)x];
            if (bits == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (v) row[(size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
            } else {
                row[(size_t)x / 2] |= (uint8_t)((x % 2) ? (v & 0xF) : ((v & 0xF) << 4));
            }
        }
        s.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return s;
}

Picture Blank(int width, int height, std::vector<uint32_t> palette) {
    Picture p;
    p.width = width;
    p.height = height;
    p.palette = palette;
    p.pixels.assign((size_t)width * (size_t)height, 0);
    return p;
}

// Whether (x, y) lies inside the rounded rectangle of the whole picture.
bool InsideRounded(int x, int y, int width, int height) {
    int r = kCornerRadius;
    int cx = x < r ? r : x >= width - r ? width - r - 1 : x;
    int cy = y < r ? r : y >= height - r ? height - r - 1 : y;
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// Outline: white (cut away) outside the rounded rectangle, black inside.
Picture Outline(int width, int height) {
    Picture p = Blank(width, height, {0x000000, 0xFFFFFF});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.At(x, y) = InsideRounded(x, y, width, height) ? 0 : 1;
    return p;
}

// Frame: a dark body with a gold line along the outline, around the client area and under
// the caption strip.
Picture Frame(int width, int height, int left, int top, int right, int bottom) {
    Picture p = Blank(width, height, {0x202838, 0xC8A040});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // An inside pixel with an outside one two steps away is on the line, which makes it
            // two pixels thick on the straight sides.
            bool edge = InsideRounded(x, y, width, height) &&
                        (!InsideRounded(x - 2, y, width, height) || !InsideRounded(x + 2, y, width, height) ||
                         !InsideRounded(x, y - 2, width, height) || !InsideRounded(x, y + 2, width, height));
            // A two-pixel ring with a one-pixel dark gap: for left = 33, columns 30 and 31 are
            // gold, 32 is dark and the client area starts at 33. The small frame's margins leave
            // 866 - 33 - 33 = 800 by 668 - 38 - 30 = 600.
            bool aroundClient = x >= left - 3 && x < width - right + 3 && y >= top - 3 && y < height - bottom + 3 &&
                                !(x >= left - 1 && x < width - right + 1 && y >= top - 1 && y < height - bottom + 1);
            bool captionLine = y == 14 && x > kCornerRadius && x < width - kCornerRadius;
            if (edge || aroundClient || captionLine) p.At(x, y) = 1;
        }
    return p;
}

enum Glyph { GlyphNone, GlyphMinimise, GlyphMaximise, GlyphClose };

Picture Button(Glyph glyph, bool down) {
    Picture p = Blank(kButtonWidth, kButtonHeight, {0x202838, 0xC8A040, 0x606878, 0xFFFFFF});
    // A pressed button swaps the dark and gold indices, so the glyph still stands out from the
    // body.
    uint8_t body = down ? 1 : 0, mark = down ? 0 : 1;
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            bool border = x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1;
            p.At(x, y) = border ? 2 : body;
        }
    for (int y = 3; y < kButtonHeight - 3; ++y)
        for (int x = 4; x < kButtonWidth - 4; ++x) {
            bool on = false;
            switch (glyph) {
            case GlyphMinimise: on = y >= kButtonHeight - 5; break;
            case GlyphMaximise: on = y <= 4 || y == kButtonHeight - 4 || x == 4 || x == kButtonWidth - 5; break;
            // Two diagonals of the inner 8 x 8 square: row 3 marks x = 4 and 11, row 6 marks 7 and
            // 8.
            case GlyphClose: on = (x - 4) == (y - 3) || (x - 4) == (kButtonHeight - 4 - y); break;
            case GlyphNone: break;
            }
            if (on) p.At(x, y) = mark;
        }
    return p;
}

// The icon: a gold-framed dark square with a white speech bubble.
Picture Icon() {
    const int size = 32;
    Picture p = Blank(size, size, {0x202838, 0xC8A040, 0xFFFFFF});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool frame = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            bool bubble = x >= 6 && x < 26 && y >= 7 && y < 21;
            // Narrows by one pixel a row: x 9 to 13 on row 21, x 9 alone on row 25.
            bool tail = y >= 21 && y < 26 && x >= 9 && x < 9 + (26 - y);
            p.At(x, y) = frame ? 1 : (bubble || tail) ? 2 : 0;
        }
    return p;
}

// The caller must ensure that four bytes exist at this position. The uint8_t casts keep bytes
// above 0x7F from sign-extending.
uint32_t Get32(const std::string& s, size_t at) {
    return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
           (uint32_t)(uint8_t)s[at + 3] << 24;
}

}  // namespace

bool MakeSkinIcon(std::string* bmpFile) {
    *bmpFile = Encode(Icon());
    return true;
}

bool IconFileFromBmp(const std::string& bmp, std::string* ico) {
    // The file header (14 bytes) and the info header (40) of a bottom-up picture of at most
    // 256 x 256 pixels, its pixel data inside the file.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || Get32(bmp, 14) != 40) return false;
    uint32_t width = Get32(bmp, 18), height = Get32(bmp, 22), offset = Get32(bmp, 10);
    unsigned bits = (uint8_t)bmp[28] | (unsigned)(uint8_t)bmp[29] << 8;
    // A top-down picture is refused here too, because its negative height reads as a huge unsigned
    // number.
    if (width == 0 || width > 256 || height == 0 || height > 256 || (bits != 1 && bits != 4)) return false;
    size_t rowBytes = (((size_t)width * bits + 31) / 32) * 4;
    // offset is compared with the size first, so the subtraction cannot wrap.
    if (offset < 54 || offset > bmp.size() || bmp.size() - offset < rowBytes * height) return false;
    // The icon image: the info header with the height doubled (colour rows, then the mask),
    // the palette and colour rows as they are, then an all-opaque mask.
    std::string image = bmp.substr(14, (size_t)offset - 14 + rowBytes * height);
    uint32_t doubled = height * 2;
    for (int i = 0; i < 4; ++i) image[8 + (size_t)i] = (char)((doubled >> (8 * i)) & 0xFF);
    // The mask has 1 bit per pixel, also padded to 32 bits: 4 bytes a row for a width of 32.
    size_t maskRow = (((size_t)width + 31) / 32) * 4;
    image.append(maskRow * height, '\0');
    unsigned colours = 1u << bits;
    std::string s;
    Put16(&s, 0);  // reserved
    Put16(&s, 1);  // icon
    Put16(&s, 1);  // one image
    // One byte cannot hold 256, so the format stores that side as 0.
    s.push_back((char)(width == 256 ? 0 : width));
    s.push_back((char)(height == 256 ? 0 : height));
    s.push_back((char)(colours >= 256 ? 0 : colours));
    s.push_back(0);
    Put16(&s, 1);     // planes
    Put16(&s, bits);  // bits per pixel
    Put32(&s, (uint32_t)image.size());
    Put32(&s, 22);  // the image follows the directory
    s += image;
    *ico = s;
    return true;
}

// The outline and skin of one size must keep equal dimensions to line up. An unknown id leaves
// *bmpFile unchanged.
bool MakeSkinBitmap(int id, std::string* bmpFile) {
    switch (id) {
    case IDB_OUTLINE_SMALL: *bmpFile = Encode(Outline(866, 668)); return true;
    case IDB_OUTLINE_LARGE: *bmpFile = Encode(Outline(1089, 830)); return true;
    case IDB_SKIN_SMALL: *bmpFile = Encode(Frame(866, 668, 33, 38, 33, 30)); return true;
    case IDB_SKIN_LARGE: *bmpFile = Encode(Frame(1089, 830, 33, 38, 32, 24)); return true;
    case IDB_MINIMIZE_UP: *bmpFile = Encode(Button(GlyphMinimise, false)); return true;
    case IDB_MINIMIZE_DOWN: *bmpFile = Encode(Button(GlyphMinimise, true)); return true;
    case IDB_MAXIMIZE_UP: *bmpFile = Encode(Button(GlyphMaximise, false)); return true;
    case IDB_MAXIMIZE_DOWN: *bmpFile = Encode(Button(GlyphMaximise, true)); return true;
    case IDB_CLOSE_UP: *bmpFile = Encode(Button(GlyphClose, false)); return true;
    case IDB_CLOSE_DOWN: *bmpFile = Encode(Button(GlyphClose, true)); return true;
    case IDB_BUTTON_SIZE: *bmpFile = Encode(Button(GlyphNone, false)); return true;
    case IDB_CHAT_OUTLINE: *bmpFile = Encode(Outline(290, 559)); return true;
    default: return false;
    }
}
