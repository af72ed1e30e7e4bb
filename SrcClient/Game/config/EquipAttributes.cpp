/*
 * Turns the goods in a creature's worn slots into one array indexed by property id.
 * SumEquipAttributes goes from owner record to container, item, thing and goods, then adds two
 * kinds of contribution: averages from the equipment table, and properties the effect factory
 * gives for attribute ids. Both end in AddTo, and each call starts from a cleared array.
 */
#include "EquipAttributes.h"

#include "IClientWorld.h"
#include "IConfigManager.h"
#include "IEffectFactory.h"
#include "IGoodsThing.h"

#include <stdint.h>
#include <string.h>

namespace {

const int kFirstWornPosition = 5;
const int kLastWornPosition = 12;
const int kExtraAttributes = 10;

// The largest accepted id is 43, the last index of the array, so this test also keeps AddTo in
// bounds.
bool Accepted(int property) {
    return (property >= 1 && property <= 6) || property == 16 || (property >= 20 && property <= 27) ||
           property == 42 || property == 43;
}

// Added unsigned, so an overflowing total wraps instead of being undefined.
void AddTo(int* out, int index, int64_t value) {
    out[index] = static_cast<int>(static_cast<uint32_t>(out[index]) + static_cast<uint32_t>(value));
}

// The property the effect factory gives the attribute, added when it is accepted.
void AddAttribute(IEffectFactory* effects, IThingAttribute* attribute, int* out) {
    if (!attribute) return;
    int id = attribute->GetAttributeId();
    int property = effects->GetPropertyId(id);
    int value = effects->GetPropertyValue(id);
    if (Accepted(property)) AddTo(out, property, value);
}

// The average of two columns of an equipment entry, halved toward zero.
int64_t Average(const EquipmentGradeEntry* entry, int a, int b) {
    // Widened first so two large columns cannot overflow: 7 and 10 give 8.
    return (static_cast<int64_t>(entry->Column(a)) + entry->Column(b)) / 2;
}

}  // namespace

int SumEquipAttributes(IConfigManager& tables, const EquipAttributeSources& sources, const void* owner, int* out) {
    if (!owner || !out) return 0;
    int id[4];
    memcpy(id, static_cast<const unsigned char*>(owner) + 8, sizeof id);
    IThingContainers* containers = GetThingContainers(sources.localPlayer);
    if (!containers) return 0;
    IThingContainer* equipment = containers->GetContainer(id[0], id[1], id[2], id[3]);
    if (!equipment || !sources.effects) return 0;

    // Cleared only after the last check that can answer 0, which is what leaves out untouched on
    // failure.
    for (int i = 0; i < kEquipAttributeCount; ++i) out[i] = 0;
    for (int position = kFirstWornPosition; position <= kLastWornPosition; ++position) {
        IContainerItem* item = equipment->GetItem(position);
        // Without a thing map each position is skipped, and the result is 1 with zeros.
        if (!item || !sources.things) continue;
        ThingId thingId = item->GetThingId();
        IGoodsThing* goods = AsGoodsThing(sources.things->Find(thingId.low, thingId.high));
        if (!goods) continue;
        const EquipmentGradeEntry* entry = tables.GetEquipment(goods->GetGoodsId(), goods->GetGrade());
        if (entry) {
            AddTo(out, 6, Average(entry, 35, 34));
            AddTo(out, 16, Average(entry, 39, 38));
            AddTo(out, 24, Average(entry, 37, 36));
            AddTo(out, 26, Average(entry, 41, 40));
        }
        for (int extra = 0; extra < kExtraAttributes; ++extra) {
            AddAttribute(sources.effects, goods->GetExtraAttribute(extra), out);
        }
        AddAttribute(sources.effects, goods->GetOwnAttribute(), out);
    }
    return 1;
}
