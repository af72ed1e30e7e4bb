#include "DemoObjects.h"

#include "DemoMaps.h"

#include <stdlib.h>

namespace demogen {

namespace {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x2C1B3C6Du ^ (b + 0x297A2D39u) * 0x9E3779B1u ^ (c + 0x68E31DA4u) * 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

template <size_t N>
bool OneOf(const int (&ids)[N], int id) {
    for (int v : ids)
        if (v == id) return true;
    return false;
}

// Which tiles of a map an object may stand on, and which are taken.
class Ground {
public:
    Ground(const MapDef& map, const mapwriter::MapModel& m) : m_model(m), m_taken(m.cells.size(), 0) {
        m_cx = m.width / 2;
        m_cy = m.height / 2;
        if (map.landfallpoint.size() >= 2) {
            m_landX = map.landfallpoint[0];
            m_landY = map.landfallpoint[1];
        } else {
            m_landX = m_cx;
            m_landY = m_cy;
        }
    }
    int Width() const { return m_model.width; }
    int Height() const { return m_model.height; }
    int CentreX() const { return m_cx; }
    int CentreY() const { return m_cy; }

    // Grass without terrain flags, away from where the player lands, not taken.
    bool Free(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_model.width || y >= m_model.height) return false;
        size_t i = size_t(y) * size_t(m_model.width) + size_t(x);
        if (m_taken[i]) return false;
        if (!m_model.flags.empty() && m_model.flags[i]) return false;
        int ground = m_model.cells[i];
        if (ground != kGrass0 && ground != kGrass1 && ground != kGrass2) return false;
        if (abs(x - m_landX) <= 2 && abs(y - m_landY) <= 2) return false;
        if (abs(x - m_cx) <= 2 && abs(y - m_cy) <= 2) return false;  // the player's first tile
        return true;
    }
    // Free, and no other object on the tiles round it.
    bool Clear(int x, int y) const {
        if (!Free(x, y)) return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Taken(x + dx, y + dy)) return false;
        return true;
    }
    bool Taken(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_model.width || y >= m_model.height) return false;
        return m_taken[size_t(y) * size_t(m_model.width) + size_t(x)] != 0;
    }
    void Take(int x, int y) { m_taken[size_t(y) * size_t(m_model.width) + size_t(x)] = 1; }

private:
    const mapwriter::MapModel& m_model;
    std::vector<char> m_taken;
    int m_cx, m_cy, m_landX, m_landY;
};

mapwriter::MapItemModel Placed(int classId, int x, int y, int resourceId) {
    mapwriter::MapItemModel item;
    item.classId = classId;
    item.tileX = x;
    item.tileY = y;
    item.record = mapwriter::ItemRecord({resourceId});
    return item;
}

// A house with its own tile at (x, y) covers x - (width - 1) .. x along tile x and y .. y +
// height - 1 along tile y.
bool HouseFits(const Ground& g, int x, int y) {
    for (int j = -1; j <= kDemoHouseHeight; ++j)
        for (int i = -kDemoHouseWidth; i <= 1; ++i) {
            int tx = x + i, ty = y + j;
            bool inside = i > -kDemoHouseWidth && i <= 0 && j >= 0 && j < kDemoHouseHeight;
            if (inside ? !g.Free(tx, ty) : g.Taken(tx, ty)) return false;
        }
    return true;
}

}  // namespace

DemoObjectKind DemoStaticKind(int id) {
    if (OneOf(kDemoRockIds, id)) return kDemoRock;
    if (OneOf(kDemoTreeIds, id)) return kDemoTree;
    if (OneOf(kDemoHouseIds, id)) return kDemoHouse;
    return kDemoNotAnObject;
}

DemoObjectKind DemoAniKind(int id) {
    if (id == kDemoTorchId) return kDemoTorch;
    if (id == kDemoFountainId) return kDemoFountain;
    return kDemoNotAnObject;
}

DemoShape DemoObjectShape(DemoObjectKind kind, int id) {
    switch (kind) {
        case kDemoRock: {
            int w = 40 + (id % 2) * 12, h = 28 + (id % 2) * 6;
            return DemoShape{w, h, w / 2, h - 5};
        }
        case kDemoTree: {
            int w = 56 + (id % 3) * 8, h = 88 + (id % 2) * 16;
            return DemoShape{w, h, w / 2, h - 6};
        }
        case kDemoHouse: {
            // The footprint's diamond spans (width + height) x 32 pixels; its front corner (the
            // bottom vertex) is the picture's bottom row, 16 pixels below the own tile's centre.
            int w = (kDemoHouseWidth + kDemoHouseHeight) * 32, h = (kDemoHouseWidth + kDemoHouseHeight) * 16 + 112;
            return DemoShape{w, h, kDemoHouseWidth * 32, h - 17};
        }
        case kDemoTorch: return DemoShape{32, 56, 16, 55};
        case kDemoFountain: return DemoShape{96, 104, 48, 96};
        default: return DemoShape{0, 0, 0, 0};
    }
}

std::string DemoHouseMaskBlock() {
    std::string block;
    block += char(kDemoHouseWidth - 1);  // origin x: -(width - 1), stored negated
    block += char(0);                    // origin y: 0
    block += char(kDemoHouseWidth);
    block += char(kDemoHouseHeight);
    // One run of width x height bytes (at most 128).
    block += char(0x80 + kDemoHouseWidth * kDemoHouseHeight - 1);
    block += char(kDemoHouseMaskByte);
    return block;
}

void AddDemoObjectRecords(ViewDataDef* data) {
    for (int id : kDemoRockIds) {
        DemoShape s = DemoObjectShape(kDemoRock, id);
        data->statics.push_back({id, s.footX, s.footY, 0, 0, 0, 0, std::string()});
    }
    for (int id : kDemoTreeIds) {
        DemoShape s = DemoObjectShape(kDemoTree, id);
        data->statics.push_back({id, s.footX, s.footY, 0, 0, 0, 0, std::string()});
    }
    for (int id : kDemoHouseIds) {
        DemoShape s = DemoObjectShape(kDemoHouse, id);
        // Drawing bounds: the footprint, in tile offsets from the own tile.
        data->statics.push_back(
            {id, s.footX, s.footY, -(kDemoHouseWidth - 1), 0, 0, kDemoHouseHeight - 1, DemoHouseMaskBlock()});
    }
    DemoShape torch = DemoObjectShape(kDemoTorch, kDemoTorchId);
    data->anis.push_back({kDemoTorchId, kDemoTorchInterval, 0, torch.footX, torch.footY, 0, 0, 0, 0, std::string()});
    DemoShape fountain = DemoObjectShape(kDemoFountain, kDemoFountainId);
    data->anis.push_back({kDemoFountainId, kDemoFountainInterval, kDemoFountainPause, fountain.footX, fountain.footY, 0,
                          0, 0, 0, std::string()});
}

std::vector<mapwriter::MapItemModel> DemoMapItems(const MapDef& map, const mapwriter::MapModel& model) {
    std::vector<mapwriter::MapItemModel> items;
    if (model.width < 8 || model.height < 8 || model.cells.size() != size_t(model.width) * size_t(model.height))
        return items;
    Ground g(map, model);
    const int cx = g.CentreX(), cy = g.CentreY();
    auto place = [&](int classId, int x, int y, int id) {
        items.push_back(Placed(classId, x, y, id));
        g.Take(x, y);
    };

    // The fountain to the right of the square, where the player lands; the first free tile
    // out from there.
    for (int d = 4; d < 10; ++d) {
        if (g.Clear(cx + d, cy + d)) {
            place(kDemoFountainClass, cx + d, cy + d, kDemoFountainId);
            // Nothing else close round it.
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    if (g.Free(cx + d + i, cy + d + j)) g.Take(cx + d + i, cy + d + j);
            break;
        }
    }
    // Torches at the square's other corners and beside the roads.
    const int torches[][2] = {{4, -4}, {-4, 4}, {-4, -4}, {2, 8}, {-2, -8}, {8, -2}, {-8, 2}, {2, -10}, {-10, -2}};
    for (const auto& t : torches)
        if (g.Clear(cx + t[0], cy + t[1])) place(kDemoTorchClass, cx + t[0], cy + t[1], kDemoTorchId);

    // Two houses, in the quarters above and below the square, each the first place that fits.
    const int quarters[][2] = {{-4, 7}, {9, -4}};
    for (int q = 0; q < 2; ++q) {
        bool done = false;
        for (int r = 0; r < 8 && !done; ++r) {
            for (int k = 0; k <= r && !done; ++k) {
                int x = cx + quarters[q][0] + k, y = cy + quarters[q][1] + (r - k);
                if (!HouseFits(g, x, y)) continue;
                items.push_back(Placed(kDemoHouseClass, x, y, kDemoHouseIds[(q + map.mapid) % 2]));
                for (int j = 0; j < kDemoHouseHeight; ++j)
                    for (int i = 0; i < kDemoHouseWidth; ++i) g.Take(x - i, y + j);
                done = true;
            }
        }
    }

    // Trees and rocks scattered over the grass.
    int trees = 0, rocks = 0;
    for (int y = 1; y < model.height - 1; ++y) {
        for (int x = 1; x < model.width - 1; ++x) {
            uint32_t n = Hash(uint32_t(map.mapid), uint32_t(x), uint32_t(y));
            if (n % 17 == 0 && trees < 40 && g.Clear(x, y)) {
                place(kDemoTreeClass, x, y, kDemoTreeIds[(n >> 8) % 3]);
                ++trees;
            } else if (n % 23 == 1 && rocks < 25 && g.Clear(x, y)) {
                place(kDemoRockClass, x, y, kDemoRockIds[(n >> 8) % 2]);
                ++rocks;
            }
        }
    }
    return items;
}

}  // namespace demogen
