/*
 * Writes a settings file, three generated pictures and a screenshots folder under a given root.
 * WriteHostFiles drives the work: the pixel makers compute each picture as top-down 32-bit values,
 * Bmp24 or Tga32 encodes them to file bytes in memory, and SaveFile makes the folders and writes
 * the bytes. The steps run in order and stop at the first failure, so a failed run can leave
 * earlier files behind.
 */
#include "HostFiles.h"

#include "DemoGen.h"

#include "win32.h"

#include "platform_ext.h"

#include <stdio.h>
#include <stdlib.h>

namespace demogen {

const char* const kFlagsBitmapPath = "Data\\res\\flags.bmp";
const char* const kChatBackPath = "Data\\Pic\\Chat\\ChatBk.bmp";
const char* const kHandCursorPath = "Data\\Pic\\Cursor\\Hand.tga";
const char* const kScreenshotsFolder = "Screenshots";

namespace {

// Low byte first, as both .bmp and .tga headers need; Put32 builds on this, so 54 comes out as 36
// 00 00 00.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Creates every folder of a relative Windows-form file path under root.
void MakeFolders(const std::string& root, const char* relative) {
    std::string path = root.empty() ? std::string() : root + "\\";
    for (const char* p = relative; *p; ++p) {
        // A folder is made when the separator after its name is reached: root "out" with
        // Data\res\flags.bmp gives out\Data, then out\Data\res. The last name has no separator
        // after it and so stays a file name. The result is ignored because the call also fails for
        // a folder that exists; a real failure shows when SaveFile cannot open the file.
        if (*p == '\\') CreateDirectoryA(path.c_str(), nullptr);
        path += *p;
    }
}

bool SaveFile(const std::string& root, const char* relative, const void* data, size_t size, std::string* error) {
    MakeFolders(root, relative);
    std::string path = JoinPath(root, relative);
    FILE* f = PlatOpenFile(path.c_str(), "wb");
    bool ok = f && fwrite(data, 1, size, f) == size;
    // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
    // write.
    if (f && fclose(f) != 0) ok = false;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The map flags marker: the outline of one 64 x 32 tile in yellow on black.
std::vector<uint32_t> FlagsPixels(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        int half = (y < h / 2 ? y : h - 1 - y) * 2 + 1;  // half width of the diamond at this row
        int l = w / 2 - half, r = w / 2 + half - 1;
        if (l >= 0 && l < w) px[size_t(y) * w + l] = 0xF0D020;
        if (r >= 0 && r < w) px[size_t(y) * w + r] = 0xF0D020;
    }
    return px;
}

// The chat window's background: a dark blue panel, lighter towards the top, with a frame.
std::vector<uint32_t> ChatBackPixels(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            // Runs from 96 in the top row down to 33 in the last of 559 rows. The multiplication
            // must come first: in integers y / h would be 0 for every row.
            uint32_t b = 0x60 - uint32_t(y * 0x40 / h);
            px[size_t(y) * w + x] = frame ? 0x8C7A4A : ((b / 3) << 16) | ((b / 2) << 8) | b;
        }
    }
    return px;
}

// The hand cursor: a pointing arrow, white with a black edge, hot spot at the top left.
std::vector<uint32_t> HandPixels(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Rows 0 to 15 widen from 1 to 8 pixels, rows 16 to 21 narrow from 8 to 3, and the rest
        // stay 0, which is fully transparent.
        int len = y < 16 ? y / 2 + 1 : (y < 22 ? 8 - (y - 16) : 0);
        for (int x = 0; x < len && x < w; ++x) {
            bool edge = x == 0 || x == len - 1 || y == 15;
            px[size_t(y) * w + x] = edge ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return px;
}

}  // namespace

std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint32_t>& rgb) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * height) return out;
    // Rows of a .bmp are padded to a multiple of four bytes: 290 pixels take 870 bytes, so the
    // stride is 872.
    uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    uint32_t dataSize = stride * uint32_t(height);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, dataSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The positive height in the header means that the bottom row comes first, so the rows are
    // taken in reverse.
    for (int y = height - 1; y >= 0; --y) {
        size_t row = out.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = rgb[size_t(y) * width + x];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        while (out.size() - row < stride) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> Tga32(int width, int height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || argb.size() != size_t(width) * height)
        return out;
    const uint8_t header[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.assign(header, header + 12);
    Put16(out, uint32_t(width));
    Put16(out, uint32_t(height));
    out.push_back(32);
    out.push_back(0x28);  // 8 alpha bits, rows top-down
    for (uint32_t p : argb) {
        out.push_back(uint8_t(p));
        out.push_back(uint8_t(p >> 8));
        out.push_back(uint8_t(p >> 16));
        out.push_back(uint8_t(p >> 24));
    }
    return out;
}

std::string DemoConfigIni() {
    return "[Option]\r\n"
           "ClientType=1\r\n"
           "Debug=0\r\n"
           "ChatStyle=1\r\n"
           "BossKey=0\r\n"
           "IsMicro=0\r\n"
           "REGION=演示区\r\n"
           "WORLD=演示世界\r\n";
}

bool WriteHostFiles(const std::string& root, std::string* error) {
    std::string ini = DemoConfigIni();
    if (!FileExists(JoinPath(root, "config.ini")) && !SaveFile(root, "config.ini", ini.data(), ini.size(), error))
        return false;
    // Each size is given to both the pixel maker and the encoder, and the two must agree: on a
    // mismatch the encoder returns no bytes.
    std::vector<uint8_t> flags = Bmp24(64, 32, FlagsPixels(64, 32));
    std::vector<uint8_t> chat = Bmp24(290, 559, ChatBackPixels(290, 559));
    std::vector<uint8_t> hand = Tga32(32, 32, HandPixels(32, 32));
    if (!SaveFile(root, kFlagsBitmapPath, flags.data(), flags.size(), error) ||
        !SaveFile(root, kChatBackPath, chat.data(), chat.size(), error) ||
        !SaveFile(root, kHandCursorPath, hand.data(), hand.size(), error))
        return false;
    std::string shots = JoinPath(root, kScreenshotsFolder);
    if (!CreateDirectoryA(shots.c_str(), nullptr)) {
        // Creation also fails when the folder is already there, which is fine; a plain file of
        // that name, or nothing at all, is still an error.
        DWORD attributes = GetFileAttributesA(shots.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (error) *error = "cannot make " + shots;
            return false;
        }
    }
    return true;
}

}  // namespace demogen
