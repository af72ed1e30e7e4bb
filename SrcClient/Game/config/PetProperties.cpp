/*
 * Computes a pet's properties in one pass: read the record, look up the table rows, scale each
 * magnitude by the grow and carry rates, then apply the bonus records. The order matters, because
 * the aptitude percents in o[1] to o[5] are factors of the later values, and percent raises come
 * before the last flat additions. Results collect in a local array and reach the caller only at
 * the end.
 */
#include "PetProperties.h"

#include "CScriptValue.h"
#include "IConfigManager.h"

#include <stdint.h>
#include <string.h>

namespace {

unsigned int Byte(const void* record, int at) { return static_cast<const unsigned char*>(record)[at]; }

// Copied with memcpy because a byte position in the record need not be aligned for a 16-bit read.
unsigned int Word(const void* record, int at) {
    uint16_t v;
    memcpy(&v, static_cast<const unsigned char*>(record) + at, sizeof v);
    return v;
}

uint32_t Dword(const void* record, int at) {
    uint32_t v;
    memcpy(&v, static_cast<const unsigned char*>(record) + at, sizeof v);
    return v;
}

// An int of a bonus record; a null record reads 0.
int Bonus(const void* record, int at) { return record ? static_cast<int>(Dword(record, at)) : 0; }

// 32-bit arithmetic that wraps instead of overflowing.
int Add(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int Mul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
uint32_t U(int v) { return static_cast<uint32_t>(v); }

// v x g + v x c + v + extra, v unsigned, in double; truncated toward zero and saturated.
int Scaled(uint32_t v, double g, double c, double extra) {
    // The lone d keeps the full magnitude, so the rates are increases on top of it: v 200, g 0.5,
    // c 0.25 and extra 10 give 100 + 50 + 200 + 10 = 360.
    double d = static_cast<double>(v);
    return ConfigTruncateToInt(d * g + d * c + d + extra);
}

// For an int this only lifts negative values to 0.
int Clamp(int v) { return v < 1 ? 0 : v; }

// x (base + 100) / 100, signed, the product wrapping.
int Raise(int x, int percent) { return Mul(Add(percent, 100), x) / 100; }

}  // namespace

bool ComputePetProperties(IConfigManager& tables, const void* pet, const void* b1, const void* b2,
                          int (&out)[kPetPropertyCount]) {
    if (!pet) return false;
    const int carryIndex = static_cast<int>(Byte(pet, 57));
    const int variation = static_cast<int>(Byte(pet, 58));
    const int level = static_cast<int>(Byte(pet, 59));
    const int growIndex = static_cast<int>(Byte(pet, 60));
    const int petId = static_cast<int>(Byte(pet, 64));
    const PetBasePropEntry* base = tables.GetPetBaseProp(petId, variation);
    const PetAddPropEntry* add = tables.GetPetAddProp(level, petId);
    const PetBaseConstants* k = tables.GetPetBaseConstants();
    if (!base || !add || !k) return false;

    // Rates are stored in hundredths: a table value of 150 becomes 1.5.
    const double g = static_cast<double>(U(tables.GetPetGrowRate(growIndex))) / 100.0;
    const double c = static_cast<double>(U(tables.GetPetCarryRate(carryIndex))) / 100.0;
    const int force = static_cast<int>(Word(pet, 78));
    const int constitution = static_cast<int>(Word(pet, 80));
    const int celerity = static_cast<int>(Word(pet, 82));
    const int mental = static_cast<int>(Word(pet, 84));
    const int wisdom = static_cast<int>(Word(pet, 86));

    int o[kPetPropertyCount];
    // A stored aptitude of 2550 gives 25 + 100 = 125 percent.
    for (int i = 0; i < 5; ++i) o[1 + i] = Clamp(static_cast<int>(Dword(pet, 104 + 4 * i) / 100u + 100u));

    // The magnitudes before the rates: products of 32 bits, halved twice unsigned.
    const int constitutionB = Add(constitution, Bonus(b1, 8));
    // The product is divided as unsigned, so one above the int maximum still counts as a large
    // positive number. Constitution 50, a rate of 1000 and 125 percent give 6250000, then 625,
    // before the level's own hp is added.
    uint32_t v = U(Mul(Mul(constitutionB, k->constit_rateof_hp), o[2])) / 100u / 100u + U(add->values[6]);
    o[0] = Clamp(Scaled(v, g, c, double(Bonus(b1, 168)) + double(Bonus(b2, 44))));

    uint32_t w = U(Mul(Mul(Add(force, Bonus(b1, 4)), k->force_rateof_pa), o[1])) / 100u / 100u;
    o[6] = Clamp(Scaled(w, g, c, double(Bonus(b1, 24)) + double(Bonus(b2, 36))));

    uint32_t z = U(Mul(Add(Mul(Add(mental, Bonus(b1, 12)), k->mental_rateof_ma), Bonus(b1, 24)), o[4])) / 100u / 100u;
    o[7] = Clamp(Scaled(z, g, c, double(Bonus(b1, 64)) + double(Bonus(b2, 40))));

    uint32_t u = U(Mul(Mul(constitutionB, k->constit_rateof_pd), o[2])) / 100u / 100u;
    o[8] = Clamp(Scaled(u, g, c, double(Bonus(b1, 96)) + double(Bonus(b2, 64))));

    uint32_t s0 = U(Mul(Mul(Add(wisdom, Bonus(b1, 16)), k->wisdom_rateof_md), o[5])) / 100u / 100u;
    const int s = Scaled(s0, g, c, double(Bonus(b1, 104)));  // not clamped
    // The four shares of magic defence: the base entry's last four values.
    static const int kShareBonus[4] = {56, 60, 48, 52};
    // Each share is a percentage of s: with s 300 and a base value of 25 the share is 75.
    // kShareBonus gives the byte position of the flat bonus for o[9] to o[12] in turn.
    for (int i = 0; i < 4; ++i) {
        int share = static_cast<int>(U(Mul(s, base->values[4 + i])) / 100u);
        o[9 + i] = Clamp(Add(share, Bonus(b2, kShareBonus[i])));
    }

    // Veracity and hedge: signed divisions, not clamped.
    const int celerityB = Mul(Add(celerity, Bonus(b1, 20)), o[3]);
    // Celerity 40 at 120 percent makes celerityB 4800; a rate of 50 then gives 240000 / 100 / 100
    // = 24. The default base is added before veracity_rate multiplies the whole.
    int veracity = Mul(celerityB, k->celerity_rateof_veracity) / 100 / 100;
    o[13] = Add(Mul(Add(k->default_base_veracity, veracity), k->veracity_rate), Bonus(b2, 72));
    int hedge = Mul(celerityB, k->celerity_rateof_hedge) / 100 / 100;
    o[14] = Add(Mul(Add(k->default_base_hedge, hedge), k->hedge_rate), Bonus(b2, 72));

    // Percent raises and flat additions of the first bonus record.
    if (Bonus(b1, 100) > 0) o[8] = Raise(o[8], Bonus(b1, 100));
    if (Bonus(b1, 108) > 0) {
        static const int kOrder[4] = {10, 9, 11, 12};
        // Each share is raised on its own, so the order of the indexes does not affect the result.
        for (int i : kOrder) o[i] = Raise(o[i], Bonus(b1, 108));
    }
    // Added after the raise, so the percentage does not act on it: 200 raised by 10 percent plus
    // 15 is 235. Nothing clamps afterwards, so a negative bonus can take a share below 0.
    o[10] = Add(o[10], Bonus(b1, 84));
    o[9] = Add(o[9], Bonus(b1, 80));
    o[11] = Add(o[11], Bonus(b1, 88));
    o[12] = Add(o[12], Bonus(b1, 92));
    // This raise acts on an hp that already contains the flat bonuses of both records.
    if (Bonus(b1, 172) > 0) o[0] = Raise(o[0], Bonus(b1, 172));

    // The failing returns all lie above, so out is written whole or not at all.
    memcpy(out, o, sizeof o);
    return true;
}
