/*
 * Packs resource ids into the raw bytes of creation records, one for each class id listed, and
 * adds the animation entry that records 4 and 16 refer to. The number of ints handed to Ints sets
 * a record's length. The ids come from shared demo constants and DemoMonsters, except the magic
 * sprite's, which is fixed here.
 */
#include "DemoClassRecords.h"

#include "DemoBodies.h"
#include "DemoGen.h"
#include "DemoObjects.h"

#include <stdint.h>
#include <string.h>

namespace demogen {

namespace {

std::string Ints(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (int32_t v : values) {
        char b[4];
        memcpy(b, &v, 4);
        // The explicit length keeps zero bytes, so Ints({rock, 0}) is 8 bytes long and ends in
        // four zeros.
        bytes.append(b, 4);
    }
    return bytes;
}

}  // namespace

void AddDemoClassRecordResources(ViewDataDef* data) {
    DemoShape torch = DemoObjectShape(kDemoTorch, kDemoTorchId);
    // The banner borrows the torch's foot point and interval. Each call appends another entry, so
    // call this once per view data.
    data->anis.push_back({kDemoBannerId, kDemoTorchInterval, 0, torch.footX, torch.footY,
                          -(kDemoHouseWidth - 1), 0, 0, kDemoHouseHeight - 1, DemoHouseMaskBlock()});
}

std::vector<DemoClassRecord> DemoClassRecords() {
    const int rock = kDemoRockIds[0];
    const int house = kDemoHouseIds[0];
    const std::vector<MonsterDef> monsters = DemoMonsters();
    // An empty monster list gives id 0, because front() on an empty vector is undefined.
    const int monster = monsters.empty() ? 0 : monsters.front().columns[0];
    const int magic = 1200;
    return {
        {1, Ints({rock}), false},         {2, Ints({house}), true},
        {3, Ints({kDemoTorchId}), false}, {4, Ints({kDemoBannerId}), true},
        {5, Ints({rock}), false},         {7, Ints({rock}), false},
        {8, Ints({rock}), false},         {9, Ints({house}), true},
        {10, Ints({magic}), false},       {11, Ints({monster, 0}), false},
        {12, Ints({kDemoPlayerType}), false}, {13, Ints({kDemoTorchId}), false},
        {16, Ints({kDemoBannerId}), true}, {17, Ints({rock}), false},
        {19, Ints({rock, 0}), false},     {23, Ints({monster, 0}), false},
        {24, Ints({monster, 0}), false},  {27, Ints({house}), true},
        {29, Ints({house}), true},        {32, Ints({kDemoTorchId}), false},
        {33, Ints({rock}), false},
    };
}

}  // namespace demogen
