// The attributes of the equipment a creature wears, summed into 44 ints by property id.
//
// The owner record names the creature's equipment container by the 16-byte identifier at its
// byte positions 8 to 23 (four ints). The container is found through the local player's
// containers part; each item at positions 5 to 12 names its goods' thing, looked up in the
// client world's thing map. Per worn item: the averages of the graded value pairs of its
// equipment entry (property 6: columns 34 and 35; 16: 38 and 39; 24: 36 and 37; 26: 40 and 41),
// then the property value of each of its ten extra attributes and of its own attribute, as the
// effect factory tells them, for the accepted property ids 1 to 6, 16, 20 to 27, 42 and 43.
#ifndef CLIENT_GAME_CONFIG_EQUIPATTRIBUTES_H
#define CLIENT_GAME_CONFIG_EQUIPATTRIBUTES_H

struct IClientThing;
struct IConfigManager;
struct IEffectFactory;
struct IThingMap;

enum { kEquipAttributeCount = 44 };

// Where the sum reads from (the host's objects, or a test's).
struct EquipAttributeSources {
    IClientThing* localPlayer;
    IThingMap* things;  // null: no item's thing is found
    IEffectFactory* effects;
};

// 0 with out untouched when owner or out is null, or the local player, its containers part, the
// owner's container or the effect factory is missing; else out[0..43] is the sum and 1.
// Positions whose item or thing is missing, and things that are no goods, add nothing.
int SumEquipAttributes(IConfigManager& tables, const EquipAttributeSources& sources, const void* owner, int* out);

#endif
