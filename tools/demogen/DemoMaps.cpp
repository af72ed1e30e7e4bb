/*
 * Draws a small picture for each ground kind, builds a tile map for each demo map definition, and
 * saves both under a root folder. WriteDemoMaps drives the work: it makes the folders, writes the
 * bitmaps, then takes each definition through DemoMapModel, the two mapwriter builders and Save. A
 * map cell holds a DemoGround number, which is also the index of its picture's name, so the enum,
 * the name list and the drawing switch must agree.
 */
#include "DemoMaps.h"

#include "DemoObjects.h"
#include "HostFiles.h"
#include "win32.h"
#include "platform_ext.h"

#include <stdio.h>
#include <stdlib.h>

namespace demogen {

const char* const kMapFolder = "Data\\map";
const char* const kGroundFolder = "Data\\res\\grd";

namespace {

// Keeps no state, so a pixel or tile gets the same value on every run and in whatever order it is
// visited. The products wrap modulo 2 to the 32, which unsigned arithmetic allows.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint32_t Rgb(int r, int g, int b) {
    auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Creates every folder of a relative Windows-form folder path under root.
void MakeFolders(const std::string& root, const char* relative) {
    std::string path = root.empty() ? std::string() : root + "\\";
    for (const char* p = relative;; ++p) {
        // CreateDirectoryA makes only the last folder of a path, so each level is created when its
        // separator is reached: root out with Data\map gives out\Data, then out\Data\map. The
        // result is ignored, as a folder that already exists also reports failure; a real failure
        // shows when Save cannot open its file.
        if (*p == '\\' || *p == '\0') CreateDirectoryA(path.c_str(), nullptr);
        if (!*p) break;
        path += *p;
    }
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    FILE* f = PlatOpenFile(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so a failed close counts as a failed
    // write.
    if (f && fclose(f) != 0) ok = false;
    if (!ok && error) *error = "can not write " + path;
    return ok;
}

}  // namespace

const std::vector<std::string>& DemoGroundNames() {
    // A new kind needs a name here at its enum position, since WriteDemoMaps indexes this list up
    // to kGroundKinds, and a case in DemoGroundPixels, where it would otherwise be drawn as wall.
    static const std::vector<std::string> names = {"grass0.bmp", "grass1.bmp", "grass2.bmp", "dirt0.bmp",
                                                   "dirt1.bmp",  "water0.bmp", "water1.bmp", "stone0.bmp",
                                                   "stone1.bmp", "wall.bmp"};
    return names;
}

std::vector<uint32_t> DemoGroundPixels(int kind) {
    std::vector<uint32_t> px(64 * 32, 0);
    for (int j = 0; j < 32; ++j) {
        int dy = j - 16;
        for (int i = 0; i < 64; ++i) {
            int dx = i - 32;
            uint32_t n = Hash(uint32_t(kind), uint32_t(i), uint32_t(j));
            int noise = int(n % 21) - 10;
            // Light from the upper left: the tile's lower right edges are darker.
            int edge = dx + 2 * dy;  // -64..63 across the diamond
            // The top left pixel has edge -64 and is lightened by 16; the bottom right one has 31
            // + 2 * 15 = 61 and is darkened by 28.
            int shade = edge > 44 ? -28 : edge < -50 ? 16 : 0;
            int r, g, b;
            switch (kind) {
                case kGrass0: case kGrass1: case kGrass2: {
                    r = 60 + 8 * kind, g = 130 + 10 * kind, b = 50;
                    if (n % 23 == 0) r += 60, g += 50, b += 30;  // flowers and light blades
                    break;
                }
                case kDirt0: case kDirt1: {
                    r = 150 - 12 * (kind - kDirt0), g = 110, b = 70;
                    if (n % 31 == 0) r = g = b = 170;  // pebbles
                    break;
                }
                case kWater0: case kWater1: {
                    // Slanting crests 3 pixels wide repeat every 16 pixels; the second water kind
                    // shifts them by 8, half a period.
                    int wave = ((i + 2 * j + 8 * (kind - kWater0)) % 16) < 3 ? 40 : 0;
                    r = 40 + wave, g = 90 + wave, b = 190 + wave / 2;
                    noise /= 3;
                    break;
                }
                // The 64 added in the seam test keeps both sums from going negative (the smallest
                // is -64 + 64 = 0), because % of a negative number would give a negative remainder
                // and count as a seam.
                case kStone0: case kStone1: {
                    // Paving slabs: seams along both tile axes.
                    bool seam = ((dx + 2 * dy + 64) % 32) < 2 || ((dx - 2 * dy + 64) % 32) < 2;
                    int base = kind == kStone0 ? 150 : 130;
                    r = g = b = seam ? base - 50 : base;
                    b += 10;
                    break;
                }
                default: {  // the wall: dark blocks
                    // Each 8-pixel course shifts its upright joints by 16: the first has them at i
                    // = 0 and 32, the second at 16 and 48.
                    bool seam = (j % 8) == 0 || ((i + (j / 8) * 16) % 32) == 0;
                    r = seam ? 60 : 110, g = seam ? 55 : 95, b = seam ? 50 : 80;
                    break;
                }
            }
            px[size_t(j) * 64 + i] = Rgb(r + noise + shade, g + noise + shade, b + noise + shade);
        }
    }
    return px;
}

void DemoMapSize(const MapDef& map, int* width, int* height) {
    int w = 48, h = 48;
    // A missing, non-positive or square size keeps 48 x 48. Otherwise 300 x 200 gives 48 * 300 /
    // 200 = 72 by 48, and 1000 x 200 would give 240, which is cut to 96.
    if (map.mapsizetile.size() >= 2 && map.mapsizetile[0] > 0 && map.mapsizetile[1] > 0 &&
        map.mapsizetile[0] != map.mapsizetile[1]) {
        // keep the map's proportions, 48 tiles along the shorter side
        if (map.mapsizetile[0] > map.mapsizetile[1])
            w = 48 * map.mapsizetile[0] / map.mapsizetile[1];
        else
            h = 48 * map.mapsizetile[1] / map.mapsizetile[0];
        if (w > 96) w = 96;
        if (h > 96) h = 96;
    }
    *width = w;
    *height = h;
}

mapwriter::MapModel DemoMapModel(const MapDef& map) {
    int w, h;
    DemoMapSize(map, &w, &h);
    mapwriter::MapModel m = mapwriter::MakeModel(w, h, DemoGroundNames());
    m.flags.assign(m.cells.size(), 0);
    int cx = w / 2, cy = h / 2;
    // The pond sits in a quarter that depends on the map.
    int px = (map.mapid % 2) ? w / 4 : 3 * w / 4, py = (map.mapid % 3) ? h / 4 : 3 * h / 4;
    // On a 48 x 48 map the radius is 6; map 3, odd and divisible by 3, has its pond centred at
    // (12, 36).
    int pr = (w < h ? w : h) / 8;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            uint32_t n = Hash(uint32_t(map.mapid), uint32_t(x), uint32_t(y));
            int ground = kGrass0 + int(n % 3);
            uint16_t flags = 0;
            int ddx = x - px, ddy = y - py;
            // The first match wins, so the order matters: the wall closes the road ends, and the 7
            // x 7 square covers the crossing of the 3-tile-wide roads. Tiles matching nothing stay
            // grass with no flags.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                ground = kWall, flags = kDemoWallFlags;
            } else if (abs(x - cx) <= 3 && abs(y - cy) <= 3) {
                ground = kStone0 + ((x + y) & 1);
            } else if (abs(x - cx) <= 1 || abs(y - cy) <= 1) {
                ground = kDirt0 + int(n % 2);
            } else if (ddx * ddx + ddy * ddy <= pr * pr) {
                ground = kWater0 + int(n % 2), flags = kDemoWaterFlags;
            }
            m.cells[i] = uint16_t(ground);
            m.flags[i] = flags;
        }
    }
    // Must follow the loop, since DemoMapItems reads the finished cells and flags to find free
    // grass.
    m.items = DemoMapItems(map, m);
    return m;
}

bool WriteDemoMaps(const std::string& root, std::string* error) {
    MakeFolders(root, kMapFolder);
    MakeFolders(root, kGroundFolder);
    const std::vector<std::string>& names = DemoGroundNames();
    for (int kind = 0; kind < kGroundKinds; ++kind) {
        // The size must match the 64 * 32 pixels that DemoGroundPixels returns.
        std::vector<uint8_t> bmp = Bmp24(64, 32, DemoGroundPixels(kind));
        if (!Save(JoinPath(root, kGroundFolder) + "\\" + names[size_t(kind)], bmp, error)) return false;
    }
    for (const MapDef& def : DemoMaps()) {
        mapwriter::MapModel model = DemoMapModel(def);
        std::vector<uint8_t> mapBytes, maiBytes;
        // Both files are built in memory before either is saved, so a failed build writes neither
        // file of this map. Files saved earlier stay on disk.
        if (!mapwriter::BuildMap(model, &mapBytes, error) || !mapwriter::BuildMai(model, &maiBytes, error)) return false;
        std::string folder = JoinPath(root, kMapFolder) + "\\";
        if (!Save(folder + def.mapfile, mapBytes, error) || !Save(folder + def.maifile, maiBytes, error)) return false;
    }
    return true;
}

}  // namespace demogen
