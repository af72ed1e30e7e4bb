// The fifteen properties of a pet, derived from the pet module's record, two optional bonus
// records and the pet tables (base properties, added properties by level, the calculation
// constants, grow and carry rates).
//
// The pet record is read at fixed byte positions: carry-rate index (57), variation (58),
// level (59), grow-rate index (60) and pet id (64) as bytes; force, constitution, celerity,
// mental and wisdom (78 to 86) as 16-bit values; their aptitudes in hundredths (104 to 120) as
// 32-bit values. A bonus record is read as 32-bit ints at byte positions; a null one reads 0.
//
// Products and sums are 32-bit and wrap; the sums of fractional rates are taken in double and
// truncated toward zero, saturating at the int range; a value below 1 that is clamped reads 0.
#ifndef CLIENT_GAME_CONFIG_PETPROPERTIES_H
#define CLIENT_GAME_CONFIG_PETPROPERTIES_H

struct IConfigManager;

// Properties in their order: hp, the five aptitude percents (force, constitution, celerity,
// mental, wisdom), physical attack, magic attack, physical defence, the four shares of magic
// defence, veracity, hedge.
enum { kPetPropertyCount = 15 };

// Writes the pet's properties into out and answers true; answers false with out untouched when
// the pet record is null or a pet table lacks its entry.
bool ComputePetProperties(IConfigManager& tables, const void* pet, const void* bonus1, const void* bonus2,
                          int (&out)[kPetPropertyCount]);

#endif
