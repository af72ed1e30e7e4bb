// The answers the manager derives from several tables: a pet's fifteen properties, the summed
// attributes of the equipment a creature wears, and the goods that MS items give back, with the
// table of the last one.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CClientWorld.h"
#include "CConfigMSRevertGoodsNum.h"
#include "EquipAttributes.h"
#include "GameObjects.h"
#include "IEffectFactory.h"
#include "IGoodsThing.h"
#include "DemoGoods.h"
#include "DemoMSTables.h"
#include "TableTestFixture.h"

namespace {

using scriptwriter::CseRow;
using scriptwriter::ResWriter;
using demogen::RowWith;

// ---- pet properties ------------------------------------------------------------------------

// The pet module's record, written at the positions the calculation reads.
struct PetRecord {
    // Zeroed, so a field that a test does not write reads 0. The writers copy bytes instead of
    // casting, since a position need not suit the alignment of the value, and they return the
    // record so that calls can be chained. They check no bounds: the last field used, the dword at
    // 120, ends at byte 124 of 128.
    unsigned char bytes[128] = {};
    PetRecord& Byte(int at, int v) {
        bytes[at] = static_cast<unsigned char>(v);
        return *this;
    }
    PetRecord& Word(int at, int v) {
        // Keeps the low 16 bits, so the attribute 65535 is stored as 0xFFFF and is the largest a
        // word can hold.
        uint16_t w = static_cast<uint16_t>(v);
        memcpy(bytes + at, &w, sizeof w);
        return *this;
    }
    PetRecord& Dword(int at, uint32_t v) {
        memcpy(bytes + at, &v, sizeof v);
        return *this;
    }
};

// A bonus record: 32-bit ints at byte positions.
struct BonusRecord {
    // The highest position the tests use is 172, and its int ends exactly at byte 176; a position
    // beyond that would write outside the array.
    unsigned char bytes[176] = {};
    BonusRecord() = default;
    // Each pair is a byte position and the value to put there, so {172, 10} writes the int 10 at
    // bytes 172 to 175.
    BonusRecord(std::initializer_list<std::pair<int, int>> values) {
        for (const auto& v : values) memcpy(bytes + v.first, &v.second, sizeof v.second);
    }
};

const int kPet = 7;
const int kVariation = 1;
const int kLevel = 5;
const int kPetWithoutLevels = 9;  // base properties, no added properties

PetRecord Pet(int force, int constitution, int celerity, int mental, int wisdom, std::vector<uint32_t> aptitudes,
              int growIndex, int carryIndex) {
    // growIndex and carryIndex are places in the Grow_rate and Carry_rate lists, not rates: 2 and
    // 1 pick 105 and 105 from the tables below. Pet, variation and level are fixed to the ones
    // that LoadPetTables writes, so a test that wants a failing lookup overwrites those bytes
    // afterwards.
    PetRecord p;
    p.Byte(57, carryIndex).Byte(58, kVariation).Byte(59, kLevel).Byte(60, growIndex).Byte(64, kPet);
    p.Word(78, force).Word(80, constitution).Word(82, celerity).Word(84, mental).Word(86, wisdom);
    // Reads five entries without looking at the size, so aptitudes must hold at least five.
    for (int i = 0; i < 5; ++i) p.Dword(104 + 4 * i, aptitudes[i]);
    return p;
}

class DerivedQueries : public configtest::TableTest {
protected:
    DerivedQueries() : configtest::TableTest("derived_queries") {}
    void TearDown() override {
        // Tests point the host at a manager they own. Clearing the pointer here, before the
        // fixture's members are destroyed, keeps it from outliving the manager even when an
        // assertion ended the test early.
        g_Global.m_pConfigManager = nullptr;
        configtest::TableTest::TearDown();
    }

    // Pet 7 of variation 1 with magic-defence shares 40, 30, 20 and 10; its level 5 adds 200 hp;
    // grow rates 100, 110, 105, 133 and 2e9; carry rates 100 to 130 by fives.
    void LoadPetTables(CConfigManager& m) {
        // The four shares go at the end of the row and add up to 100, so they divide one magic
        // defence among the four values of the result. The second pet is the same row under
        // another id, and differs only in having no row in the added-property table.
        CseRow base = RowWith({kPet, kVariation, "白狐", 1, 0, 0, 0}, 4, 0);
        for (int share : {40, 30, 20, 10}) base.push_back(share);
        CseRow other = base;
        other[0] = kPetWithoutLevels;
        // The base table is saved with two heading rows and the added table with one; the data has
        // to start where each table begins to read it.
        SaveRows(demogen::kPetBasePropPath, {{"h"}, {"h"}, base, other});
        SaveRows(demogen::kPetAddPropPath, {{"h"}, {kLevel, kPet, 0, 0, 0, 0, 0, 0, 200, 0}});
        ResWriter k;
        k.Root().Ints("Grow_rate", {100, 110, 105, 133, 2000000000}).Ints("Carry_rate", {100, 105, 110, 115, 120, 125, 130});
        k.Root().Int("constit_rateof_hp", 400).Int("force_rateof_pa", 40).Int("mental_rateof_ma", 40);
        k.Root().Int("constit_rateof_pd", 150).Int("wisdom_rateof_md", 150).Int("celerity_rateof_veracity", 5);
        k.Root().Int("celerity_rateof_hedge", 2).Int("default_base_veracity", 40).Int("default_base_hedge", 2);
        k.Root().Int("veracity_rate", 20).Int("hedge_rate", 20);
        Save(demogen::kPetBasePropExPath, k);
        // A failing ASSERT leaves only this helper and not the test that called it, which then
        // goes on with tables that are not loaded.
        ASSERT_EQ(m.m_ConfigPetBaseProp.Create(), 1);
        ASSERT_EQ(m.m_ConfigPetAddProp.Create(), 1);
        ASSERT_EQ(m.m_ConfigPetBasePropEx.Create(), 1);
    }
};

// Copies the fifteen results, because CalcPetProperties hands out a pointer to a block that its
// next successful call overwrites.
std::vector<int> Block(const int* p) { return std::vector<int>(p, p + 15); }

TEST_F(DerivedQueries, PetPropertiesAgainstValuesComputedByHand) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    LoadPetTables(*m);
    // A percent is 100 plus the aptitude divided by 100 without its fraction: 1234 gives 112, and
    // 99 gives 100. The five belong, in order, to force, constitution, celerity, mental and
    // wisdom.
    const std::vector<uint32_t> aptitudes = {1234, 2000, 150, 99, 5000};  // percents 112, 120, 101, 100, 150
    // Most sums are an attribute product times 1 + grow + carry, cut toward zero. For hp in the
    // second case, 60 x 400 x 120 / 100 / 100 is 288, and the level's 200 makes 488; with both
    // rates at 1.05 the factor is 3.1, so 1512.8 becomes 1512. Veracity and hedge skip this
    // factor: 30 x 5 x 101 / 100 / 100 is 1, and (40 + 1) x 20 is 820.
    struct Case {
        const char* name;
        PetRecord pet;
        // In the first record 4, 8 and 20 change force, constitution and celerity before the
        // products, while 24, 64, 96 and 168 add to the finished pa, ma, pd and hp. 104 adds to
        // the whole magic defence before it is shared out. In the second record 44, 36, 40 and 64
        // add to hp, pa, ma and pd, 56, 60, 48 and 52 to the four shares, and 72 to both veracity
        // and hedge.
        BonusRecord b1, b2;
        // These choose between a null pointer and a record of zeros, which the results must not
        // tell apart.
        bool withB1, withB2;
        // The order is hp, the five aptitude percents, pa, ma, pd, the four magic defences,
        // veracity and hedge. The magic defence is cut to a whole number before it is shared:
        // wisdom gives 45, 45 x 3.1 is 139, and the share of 40 gives 5560 / 100, so 55. At the
        // largest grow rate 900000090 x 40 wraps at 32 bits to 1640265232, which gives 16402652.
        std::vector<int> expected;
    } cases[] = {
        // hp = T(3 x 200); aptitudes 0 give 100; the defences 0; veracity 40 x 20, hedge 2 x 20
        {"no bonus records, zero attributes", Pet(0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0), {}, {}, false, false,
         {600, 100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 800, 40}},
        // g 1.05, c 1.05: hp = T(488 x 3.1) = 1512, pa = T(22 x 3.1) = 68 (68.2 truncated)
        {"rates with fractions, truncated", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), {}, {}, false, false,
         {1512, 112, 120, 101, 100, 150, 68, 49, 334, 55, 41, 27, 13, 820, 40}},
        // zero bonus records read as null ones
        {"bonus records of zeros", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), {}, {}, true, true,
         {1512, 112, 120, 101, 100, 150, 68, 49, 334, 55, 41, 27, 13, 820, 40}},
        // force - 100 is negative: the product is divided unsigned (429474, x3 - 100000); the
        // negative sums of hp, ma and pd end as 0; veracity divides signed: (30 - 130) x 5 x 101
        // / 100 / 100 = -5, so (40 - 5) x 20 - 5000; hedge 0 x 20 - 5000
        {"negative intermediates", Pet(50, 60, 30, 40, 20, aptitudes, 0, 0), BonusRecord{{4, -100}, {20, -130}},
         BonusRecord{{44, -10000}, {36, -100000}, {40, -100000}, {64, -100000}, {72, -5000}}, true, true,
         {0, 112, 120, 101, 100, 150, 1188422, 0, 0, 54, 40, 27, 13, -4300, -5000}},
        // each raise alone: pd x 150 / 100 (334 -> 501)
        {"physical defence raised", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), BonusRecord{{100, 50}}, {}, true, false,
         {1512, 112, 120, 101, 100, 150, 68, 49, 501, 55, 41, 27, 13, 820, 40}},
        // the four md shares x 120 / 100, truncated
        {"magic defence raised", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), BonusRecord{{108, 20}}, {}, true, false,
         {1512, 112, 120, 101, 100, 150, 68, 49, 334, 66, 49, 32, 15, 820, 40}},
        {"flat magic defence bonuses", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1),
         BonusRecord{{80, 1}, {84, 2}, {88, 3}, {92, 4}}, {}, true, false,
         {1512, 112, 120, 101, 100, 150, 68, 49, 334, 56, 43, 30, 17, 820, 40}},
        // hp x 110 / 100
        {"hp raised", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), BonusRecord{{172, 10}}, {}, true, false,
         {1663, 112, 120, 101, 100, 150, 68, 49, 334, 55, 41, 27, 13, 820, 40}},
        // raises of 0 or below are not applied
        {"negative raises", Pet(50, 60, 30, 40, 20, aptitudes, 2, 1), BonusRecord{{100, -50}, {108, -20}, {172, -10}},
         {}, true, false, {1512, 112, 120, 101, 100, 150, 68, 49, 334, 55, 41, 27, 13, 820, 40}},
        // all of them: pd x 150 / 100, the md shares x 120 / 100 and then their flat bonuses, hp x 110 / 100
        {"percent raises and flat bonuses", Pet(50, 60, 30, 40, 20, aptitudes, 1, 2),
         BonusRecord{{100, 50}, {108, 20}, {80, 1}, {84, 2}, {88, 3}, {92, 4}, {172, 10}, {8, 5}, {104, 7},
                     {24, 9}, {64, 11}, {96, 13}, {168, 17}},
         BonusRecord{{56, 1}, {60, 2}, {48, 3}, {52, 4}, {36, 5}, {40, 6}}, true, true,
         {1820, 112, 120, 101, 100, 150, 84, 68, 580, 74, 58, 42, 26, 820, 40}},
        {"the second record alone", Pet(50, 60, 30, 40, 20, aptitudes, 1, 2), {},
         BonusRecord{{56, 1}, {60, 2}, {48, 3}, {52, 4}, {36, 5}, {40, 6}, {44, 7}, {64, 8}, {72, 9}}, false, true,
         {1568, 112, 120, 101, 100, 150, 75, 57, 353, 58, 45, 31, 18, 829, 49}},
        // a grow rate of 2e9: the sums saturate at INT_MAX; hp's raise of 50 % then wraps
        {"saturating sums", Pet(50, 60, 30, 40, 20, aptitudes, 4, 0), BonusRecord{{172, 50}}, {}, true, false,
         {-1, 112, 120, 101, 100, 150, 440000044, 320000032, INT_MAX, 16402652, 12301989, 8201326, 4100663, 820,
          40}},
        // the largest attributes and aptitudes: every product wraps at 32 bits
        {"largest fields", Pet(65535, 65535, 65535, 65535, 65535, {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                                                                   UINT32_MAX}, 1, 1),
         {}, {}, false, false,
         {818442, 42949772, 42949772, 42949772, 42949772, 42949772, 81780, 81780, 983137, 393254, 294941, 196627,
          98313, -2081760, -2550960}},
    };
    for (const Case& c : cases) {
        // The pointer returned is read before the next round, since a later case writes its
        // results to the same place.
        const int* out = m->CalcPetProperties(c.pet.bytes, c.withB1 ? c.b1.bytes : nullptr,
                                              c.withB2 ? c.b2.bytes : nullptr);
        ASSERT_NE(out, nullptr) << c.name;
        EXPECT_EQ(Block(out), c.expected) << c.name;
    }
}

TEST_F(DerivedQueries, AFailedPetCalculationLeavesTheBlockAsItWas) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    LoadPetTables(*m);
    PetRecord good = Pet(50, 60, 30, 40, 20, {1234, 2000, 150, 99, 5000}, 2, 1);
    // The first call has to succeed: it supplies both the address of the block and the values that
    // the failing calls must leave there.
    const int* block = m->CalcPetProperties(good.bytes, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    const std::vector<int> before = Block(block);
    PetRecord otherPet = good, otherVariation = good, noLevels = good, levelZero = good;
    // Each copy breaks one lookup and keeps the rest valid, so a null result can come only from
    // that lookup. Pet 8 is in neither table, while pet 9 has base properties and fails one step
    // later.
    otherPet.Byte(64, 8);
    otherVariation.Byte(58, 9);  // beyond the variations 0..7
    noLevels.Byte(64, kPetWithoutLevels);
    // The added-property table has a row for level 5 only, and level 0 gets no fallback to a pet's
    // bare base values.
    levelZero.Byte(59, 0);
    struct Case {
        const char* name;
        const void* pet;
    } cases[] = {{"no pet record", nullptr},
                 {"a pet without base properties", otherPet.bytes},
                 {"a variation out of range", otherVariation.bytes},
                 {"a pet without added properties", noLevels.bytes},
                 {"level 0", levelZero.bytes}};
    for (const Case& c : cases) {
        EXPECT_EQ(m->CalcPetProperties(c.pet, nullptr, nullptr), nullptr) << c.name;
        EXPECT_EQ(Block(block), before) << c.name;
    }
    // Each successful call overwrites the one block.
    PetRecord zero = Pet(0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0);
    // The same address comes back, so a caller that keeps the pointer sees the new pet's values:
    // hp is now 200 x 3 with both rates at 1.
    EXPECT_EQ(m->CalcPetProperties(zero.bytes, nullptr, nullptr), block);
    EXPECT_EQ(block[0], 600);
}

TEST_F(DerivedQueries, AnEmptyManagerHasNoPetToCalculate) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    PetRecord pet = Pet(1, 1, 1, 1, 1, {0, 0, 0, 0, 0}, 0, 0);
    // None of the tables was created, so the pet's lookup finds nothing and the answer is null,
    // not a block of zeros.
    EXPECT_EQ(m->CalcPetProperties(pet.bytes, nullptr, nullptr), nullptr);
}

// ---- worn equipment ------------------------------------------------------------------------

#define RESERVED(n) \
    int Reserved##n() override { return 0; }

class FakeAttribute final : public IThingAttribute {
public:
    explicit FakeAttribute(int id) : m_id(id) {}
    // Each RESERVED(n) defines one ReservedN that answers 0. Because of override, a number the
    // interface does not declare stops the build, so these lists must follow the interfaces when
    // slots are added or renumbered.
    RESERVED(0) RESERVED(1) RESERVED(2) RESERVED(3) RESERVED(4) RESERVED(5)
    int GetAttributeId() override { return m_id; }

private:
    int m_id;
};

class FakeItem final : public IContainerItem {
public:
    // An item carries only the id of a thing; the sum must look the thing itself up in the thing
    // map by that id.
    explicit FakeItem(ThingId id) : m_id(id) {}
    RESERVED(0)
    ThingId GetThingId() override { return m_id; }

private:
    ThingId m_id;
};

class FakeContainer final : public IThingContainer {
public:
    RESERVED(0) RESERVED(1) RESERVED(2) RESERVED(3)
    IContainerItem* GetItem(int position) override {
        // Noted before the lookup, so positions that turn out to be empty are recorded as well and
        // a test can check the whole range that was visited.
        asked.push_back(position);
        std::map<int, FakeItem*>::iterator it = items.find(position);
        return it == items.end() ? nullptr : it->second;
    }
    std::map<int, FakeItem*> items;
    std::vector<int> asked;
};

class FakeContainers final : public IThingContainers {
public:
    RESERVED(0) RESERVED(1) RESERVED(2) RESERVED(3) RESERVED(4) RESERVED(5) RESERVED(6) RESERVED(7)
    RESERVED(8) RESERVED(9) RESERVED(10) RESERVED(11) RESERVED(12) RESERVED(13) RESERVED(14) RESERVED(15)
    RESERVED(16) RESERVED(17) RESERVED(18) RESERVED(19) RESERVED(20) RESERVED(21) RESERVED(22)
    IThingContainer* GetContainer(int id0, int id1, int id2, int id3) override {
        asked = {id0, id1, id2, id3};
        // All four numbers must match. Until a test sets owner it is an empty list, which never
        // equals four ids, so the answer is null.
        return asked == owner ? container : nullptr;
    }
    std::vector<int> owner;  // the identifier of the container it holds
    IThingContainer* container = nullptr;
    std::vector<int> asked;
};

// The thing's operations every double shares: an id, and nothing else.
#define THING_OPERATIONS                                                   \
    void Release() override {}                                             \
    RESERVED(1)                                                            \
    ThingId GetId() override { return m_thingId; }                         \
    int GetMapId() override { return 0; }                                  \
    RESERVED(4)                                                            \
    POINT GetTile() override { return POINT{0, 0}; }                       \
    RESERVED(6)                                                            \
    void Update(const void*, int) override {}                              \
    RESERVED(8)                                                            \
    void UpdateEx(const void*, int) override {}                            \
    RESERVED(10) RESERVED(11)                                              \
    void OnMessage(WORD, const void*, int) override {}                     \
    RESERVED(13) RESERVED(14) RESERVED(15) RESERVED(16) RESERVED(17)       \
    RESERVED(18) RESERVED(19) RESERVED(20)                                 \
    CItemObj* GetViewItem() override { return nullptr; }                   \
    RESERVED(22)                                                           \
    const char* GetInfoText() override { return nullptr; }                 \
    RESERVED(24)                                                           \
    int Query(int) override { return 0; }                                  \
    RESERVED(26) RESERVED(27) RESERVED(28) RESERVED(29)                    \
    RESERVED(31) RESERVED(32) RESERVED(33) RESERVED(34) RESERVED(35)       \
    RESERVED(36) RESERVED(37) RESERVED(38)                                 \
    LONGLONG GetIdentityValue() override { return 0; }                     \
    int HasTopText() override { return 0; }

class FakeCreature final : public IClientThing {
public:
    explicit FakeCreature(ThingId id) : m_thingId(id) {}
    // The shared operations read m_thingId, so a class that uses them must have a member of that
    // name. GetPart is left out of them because the creature and the goods answer it differently.
    THING_OPERATIONS
    void* GetPart(int part) override { return part == THING_PART_CONTAINERS ? containers : nullptr; }
    // Not owned. While it is null the creature answers null for its containers, which is how a
    // player without containers is made.
    IThingContainers* containers = nullptr;

private:
    ThingId m_thingId;
};

class FakeGoods final : public IGoodsThing {
public:
    FakeGoods(ThingId id, int goodsId, int grade) : m_thingId(id), m_goodsId(goodsId), m_grade(grade) {}
    THING_OPERATIONS
    void* GetPart(int) override { return nullptr; }
    int GetGoodsId() override { return m_goodsId; }
    IThingAttribute* GetExtraAttribute(int index) override {
        // Recorded even for an index outside 0 to 9, so a loop that runs too far shows up in the
        // list although the answer is only null.
        extrasAsked.push_back(index);
        return (index >= 0 && index < 10) ? extras[index] : nullptr;
    }
    int GetGrade() override { return m_grade; }
    IThingAttribute* GetOwnAttribute() override { return own; }

    IThingAttribute* extras[10] = {};
    IThingAttribute* own = nullptr;
    std::vector<int> extrasAsked;

private:
    ThingId m_thingId;
    int m_goodsId;
    int m_grade;
};

class FakeEffects final : public IEffectFactory {
public:
    void Release() override {}
    RESERVED(1) RESERVED(2)
    int GetPropertyId(int attributeId) override { return Find(attributeId).first; }
    int GetPropertyValue(int attributeId) override { return Find(attributeId).second; }
    std::map<int, std::pair<int, int>> properties;  // attribute id -> (property id, value)

private:
    // An unknown attribute answers property 0 with value 0. Property 0 is not among the accepted
    // ones, so such an attribute adds nothing to a sum.
    std::pair<int, int> Find(int id) const {
        std::map<int, std::pair<int, int>>::const_iterator it = properties.find(id);
        return it == properties.end() ? std::make_pair(0, 0) : it->second;
    }
};

#undef RESERVED

// The owner record: the container's 16-byte identifier at byte positions 8 to 23.
struct OwnerRecord {
    unsigned char bytes[24] = {};
    explicit OwnerRecord(std::vector<int> id) {
        // Copies four ints to positions 8, 12, 16 and 20, so id must have at least four entries;
        // the first eight bytes stay 0.
        for (int i = 0; i < 4; ++i) memcpy(bytes + 8 + 4 * i, &id[i], 4);
    }
};

// A local player wearing the demo sword at position 5 (grade 1) and the demo armour at 12
// (grade 0), with the sword's extra attributes and own attribute told by the effect factory.
class WornEquipment : public DerivedQueries {
protected:
    void SetUp() override {
        DerivedQueries::SetUp();
        std::string error;
        ASSERT_TRUE(demogen::WriteGoodsScripts("", &error)) << error;
        ASSERT_EQ(m_manager->m_ConfigGoods.Create(), 1);
        m_containers.owner = m_ownerId;
        m_containers.container = &m_container;
        m_player.containers = &m_containers;
        m_container.items[5] = &m_swordItem;
        m_container.items[12] = &m_armourItem;
        // Positions 4 and 13 lie just outside the worn range 5 to 12. Their item names the sword,
        // so a range that is one too wide on either side would count the sword twice.
        m_container.items[4] = &m_bagItem;   // not worn
        m_container.items[13] = &m_bagItem;  // not worn
        ASSERT_TRUE(m_things.Add(&m_sword));
        ASSERT_TRUE(m_things.Add(&m_armour));
        ASSERT_TRUE(m_things.Add(&m_player));
        // The same attribute sits in the first and the last extra slot and must count twice, which
        // also shows that both ends of the ten slots are read. The one in slot 3 has a large
        // value, so accepting its property by mistake could not go unnoticed.
        m_sword.extras[0] = &m_strength;
        m_sword.extras[3] = &m_refused;
        m_sword.extras[9] = &m_strength;
        m_sword.own = &m_speed;
        m_effects.properties[501] = {2, 7};     // property 2, +7
        m_effects.properties[502] = {7, 1000};  // property 7 is not accepted
        m_effects.properties[503] = {43, -3};   // property 43, -3
    }
    void TearDown() override {
        // The map holds pointers to things that are members of this fixture or locals of a test,
        // so it is emptied before the rest is taken down.
        m_things.Clear();
        DerivedQueries::TearDown();
    }
    int Sum(const void* owner, int* out) {
        // Built anew for each call from the fixture's pointers, so a test can swap or clear one
        // source and call again.
        EquipAttributeSources sources = {m_localPlayer, m_thingMap, m_effectFactory};
        return SumEquipAttributes(*m_manager, sources, owner, out);
    }
    // The averages the two worn pieces' entries give, by property.
    std::vector<int> GradedSums() const {
        // Indexed by property id; 44 entries make room for 43, the highest accepted one.
        std::vector<int> out(44, 0);
        for (auto piece : {std::make_pair(demogen::kDemoSwordId, 1), std::make_pair(demogen::kDemoArmourId, 0)}) {
            const EquipmentGradeEntry* e = m_manager->GetEquipment(piece.first, piece.second);
            // Each piece is halved on its own and then added: values 3 and 4 give 3, so two such
            // pieces give 6, while halving the total would give 7.
            out[6] += (e->Column(35) + e->Column(34)) / 2;
            out[16] += (e->Column(39) + e->Column(38)) / 2;
            out[24] += (e->Column(37) + e->Column(36)) / 2;
            out[26] += (e->Column(41) + e->Column(40)) / 2;
        }
        return out;
    }

    std::unique_ptr<CConfigManager> m_manager{new CConfigManager};
    std::vector<int> m_ownerId{11, 22, 33, 44};
    FakeContainer m_container;
    FakeContainers m_containers;
    // The ids tie the doubles together: the item at position 5 carries {100, 5}, the map finds the
    // sword under that id, and the sword's goods id and grade lead to its equipment entry.
    FakeCreature m_player{ThingId{1, 0}};
    FakeGoods m_sword{ThingId{100, 5}, demogen::kDemoSwordId, 1};
    FakeGoods m_armour{ThingId{101, 5}, demogen::kDemoArmourId, 0};
    FakeItem m_swordItem{ThingId{100, 5}};
    FakeItem m_armourItem{ThingId{101, 5}};
    FakeItem m_bagItem{ThingId{100, 5}};
    FakeAttribute m_strength{501};
    FakeAttribute m_refused{502};
    FakeAttribute m_speed{503};
    FakeEffects m_effects;
    CThingMap m_things;
    // Kept as separate pointers so that a test can take away the player, the map or the factory
    // without touching the doubles themselves.
    IClientThing* m_localPlayer = &m_player;
    IThingMap* m_thingMap = &m_things;
    IEffectFactory* m_effectFactory = &m_effects;
};

TEST_F(WornEquipment, SumsTheWornPiecesGradedValuesAndAttributes) {
    OwnerRecord owner(m_ownerId);
    // The array starts with -9 throughout, so entries that end as 0 prove that the sum clears the
    // array before adding.
    std::vector<int> out(44, -9);
    ASSERT_EQ(Sum(owner.bytes, out.data()), 1);
    std::vector<int> expected = GradedSums();
    // Without this check, graded values of 0 would let the comparison pass even if the graded part
    // were not added at all.
    ASSERT_NE(expected[6], 0);  // the demo sword has graded values
    expected[2] += 7 + 7;       // extras 0 and 9
    expected[43] += -3;         // the own attribute
    EXPECT_EQ(out, expected);
    EXPECT_EQ(m_containers.asked, m_ownerId);
    // Every worn position is asked for once and in rising order, empty ones included; 4 and 13 are
    // not asked for.
    EXPECT_EQ(m_container.asked, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
    // Ten entries and no more: the sword is read once, through position 5.
    EXPECT_EQ(m_sword.extrasAsked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(WornEquipment, NothingWornAnswersOneAndZeros) {
    // The container is still there and only its contents are gone. That counts as a valid answer
    // of zeros, unlike a missing container, which answers 0 and writes nothing.
    m_container.items.clear();
    OwnerRecord owner(m_ownerId);
    std::vector<int> out(44, -9);
    ASSERT_EQ(Sum(owner.bytes, out.data()), 1);
    EXPECT_EQ(out, std::vector<int>(44, 0));
}

TEST_F(WornEquipment, AMissingPieceAnswersZeroAndLeavesTheArray) {
    OwnerRecord owner(m_ownerId);
    // Differs from the right identifier only in its last number, so a comparison that stopped
    // short of all four would find the container.
    OwnerRecord otherOwner({11, 22, 33, 45});
    FakeCreature bare{ThingId{2, 0}};
    struct Case {
        const char* name;
        const void* owner;
        IClientThing* player;
        IEffectFactory* effects;
    } cases[] = {
        {"no owner record", nullptr, &m_player, &m_effects},
        {"no local player", owner.bytes, nullptr, &m_effects},
        {"a player without containers", owner.bytes, &bare, &m_effects},
        {"no container of the owner's identifier", otherOwner.bytes, &m_player, &m_effects},
        {"no effect factory", owner.bytes, &m_player, nullptr},
    };
    for (const Case& c : cases) {
        m_localPlayer = c.player;
        m_effectFactory = c.effects;
        // Filled afresh for each case; a call that cleared the array before it had checked all its
        // sources would leave zeros here.
        std::vector<int> out(44, -9);
        EXPECT_EQ(Sum(c.owner, out.data()), 0) << c.name;
        EXPECT_EQ(out, std::vector<int>(44, -9)) << c.name;
    }
    // Everything is valid again, so the 0 below comes from the null array alone.
    m_localPlayer = &m_player;
    m_effectFactory = &m_effects;
    EXPECT_EQ(Sum(owner.bytes, nullptr), 0);  // no array
}

TEST_F(WornEquipment, PositionsWithoutAGoodsThingAreSkipped) {
    OwnerRecord owner(m_ownerId);
    // The first two changes spoil only the sword's lookup and leave the armour to be summed;
    // without a map no piece can be found, yet the call still answers 1.
    enum Change { kNotInTheMap, kNamesACreature, kNoThingMap };
    struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"an item whose thing is not in the map", kNotInTheMap},
        {"an item that names a creature", kNamesACreature},
        {"no thing map", kNoThingMap},
    };
    for (const Case& c : cases) {
        // Each round rebuilds the map and the sword's item, because the change made by the round
        // before would otherwise carry over.
        m_things.Clear();
        ASSERT_TRUE(m_things.Add(&m_sword));
        ASSERT_TRUE(m_things.Add(&m_armour));
        ASSERT_TRUE(m_things.Add(&m_player));
        m_swordItem = FakeItem(ThingId{100, 5});
        m_thingMap = &m_things;
        switch (c.change) {
        case kNotInTheMap: m_things.Remove(&m_sword); break;
        // {1, 0} is the player's own id, so the lookup does find a thing, but one that is not
        // goods.
        case kNamesACreature: m_swordItem = FakeItem(ThingId{1, 0}); break;
        case kNoThingMap: m_thingMap = nullptr; break;
        }
        std::vector<int> out(44, -9);
        ASSERT_EQ(Sum(owner.bytes, out.data()), 1) << c.name;
        std::vector<int> expected(44, 0);
        // Without a map the armour cannot be found either, so the expected sums stay at zero.
        if (m_thingMap) {
            // the armour alone
            const EquipmentGradeEntry* e = m_manager->GetEquipment(demogen::kDemoArmourId, 0);
            expected[6] = (e->Column(35) + e->Column(34)) / 2;
            expected[16] = (e->Column(39) + e->Column(38)) / 2;
            expected[24] = (e->Column(37) + e->Column(36)) / 2;
            expected[26] = (e->Column(41) + e->Column(40)) / 2;
        }
        EXPECT_EQ(out, expected) << c.name;
    }
}

TEST_F(WornEquipment, OnlyTheAcceptedPropertyIdsAdd) {
    // Only one position is filled, so the single attribute set up below is the only thing that can
    // add to the array.
    m_container.items = {{5, &m_swordItem}};
    m_sword.own = nullptr;
    for (int i = 1; i < 10; ++i) m_sword.extras[i] = nullptr;
    FakeGoods plain{ThingId{100, 5}, 999999, 0};  // goods without an equipment entry add no graded values
    m_things.Clear();
    // plain has the sword's id, so the item at position 5 now leads to it and the sword is out of
    // play.
    ASSERT_TRUE(m_things.Add(&plain));
    FakeAttribute attribute{600};
    plain.extras[0] = &attribute;
    OwnerRecord owner(m_ownerId);
    // Runs past both ends of the 44 entries: -2, -1, 44 and 45 are no valid index and must be
    // turned away before anything is written.
    for (int property = -2; property <= 45; ++property) {
        m_effects.properties[600] = {property, 5};
        std::vector<int> out(44, -9);
        ASSERT_EQ(Sum(owner.bytes, out.data()), 1) << property;
        // The accepted ids are 1 to 6, 16, 20 to 27, 42 and 43. Only these index the expected
        // array, so the assignment below stays inside its 44 entries.
        bool accepted = (property >= 1 && property <= 6) || property == 16 || (property >= 20 && property <= 27) ||
                        property == 42 || property == 43;
        std::vector<int> expected(44, 0);
        if (accepted) expected[property] = 5;
        EXPECT_EQ(out, expected) << property;
    }
}

TEST_F(WornEquipment, TheManagerReadsTheHostsPlayerWorldAndEffectFactory) {
    // Without a local player the host's manager answers 0 and leaves the array.
    OwnerRecord owner(m_ownerId);
    std::vector<int> out(44, -9);
    // These calls go through the manager's own method, which takes its sources from the host and
    // not from the fixture's pointers.
    g_Global.m_pLocalPlayer = nullptr;
    EXPECT_EQ(m_manager->SumEquipAttributes(owner.bytes, out.data(), 0), 0);
    EXPECT_EQ(out, std::vector<int>(44, -9));
    // With one, but no effect factory bound in this process: still 0.
    g_Global.m_pLocalPlayer = &m_player;
    g_EffectFactoryHelper.Release();
    // Checked first, since with a factory present the 0 below would not show what the test is
    // after.
    ASSERT_EQ(g_Global.GetEffectFactory(), nullptr);
    EXPECT_EQ(m_manager->SumEquipAttributes(owner.bytes, out.data(), 0), 0);
    EXPECT_EQ(m_containers.asked, m_ownerId);  // it got as far as the container
    EXPECT_EQ(out, std::vector<int>(44, -9));
    // m_player is a member of the fixture, so the host must not keep its address after the test.
    g_Global.m_pLocalPlayer = nullptr;
}

// ---- worn equipment over the stand-ins ------------------------------------------------------

// The same sum through the manager's own sources: the host's local player and client world and
// FxLink's effect factory, with EntityLink's things wearing what the test controls set.
class WornStandIns : public DerivedQueries {
protected:
    void SetUp() override {
        DerivedQueries::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before it builds on a scratch directory or scope that may not be there.
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(demogen::WriteGoodsScripts("", &error)) << error;
        ASSERT_EQ(m_manager->m_ConfigGoods.Create(), 1);
        m_worn.reset(new configtest::WornEquipmentScope);
        ASSERT_TRUE(m_worn->Ok());
        m_worn->Dress();
    }
    void TearDown() override {
        // The scope is ended first, while the base fixture that it was set up on is still in
        // place.
        m_worn.reset();
        DerivedQueries::TearDown();
    }
    // The graded averages of the sword (grade 1) and the armour (grade 0).
    std::vector<int> GradedSums() const {
        // Computed from the loaded table and not written as numbers, so changed demo goods need no
        // change here. Grade 1 of the sword and grade 0 of the armour must match what Dress puts
        // on.
        std::vector<int> out(44, 0);
        for (auto piece : {std::make_pair(demogen::kDemoSwordId, 1), std::make_pair(demogen::kDemoArmourId, 0)}) {
            const EquipmentGradeEntry* e = m_manager->GetEquipment(piece.first, piece.second);
            out[6] += (e->Column(35) + e->Column(34)) / 2;
            out[16] += (e->Column(39) + e->Column(38)) / 2;
            out[24] += (e->Column(37) + e->Column(36)) / 2;
            out[26] += (e->Column(41) + e->Column(40)) / 2;
        }
        return out;
    }
    int Sum(const void* owner, int* out) { return m_manager->SumEquipAttributes(owner, out, 0); }

    std::unique_ptr<CConfigManager> m_manager{new CConfigManager};
    std::unique_ptr<configtest::WornEquipmentScope> m_worn;
};

TEST_F(WornStandIns, TheWornPiecesAndTheirAcceptedAttributesAdd) {
    OwnerRecord owner({11, 22, 33, 44});
    std::vector<int> out(44, -9);
    ASSERT_EQ(Sum(owner.bytes, out.data()), 1);
    std::vector<int> expected = GradedSums();
    // Guards against demo goods whose graded values are 0, with which the comparison would prove
    // nothing about them.
    ASSERT_NE(expected[6], 0);
    expected[2] += 7 + 7;  // extras 0 and 9; extra 3's property 7 is refused
    expected[43] += -3;    // the own attribute
    EXPECT_EQ(out, expected);
}

TEST_F(WornStandIns, NothingWornAnswersOneAndZeros) {
    // Taking the containers away drops the pieces in them, so the next call brings back a
    // container with nothing inside.
    m_worn->setEquipment(0, nullptr);
    m_worn->setEquipment(1, configtest::WornEquipmentScope::kOwner);  // the container again, now empty
    OwnerRecord owner({11, 22, 33, 44});
    std::vector<int> out(44, -9);
    ASSERT_EQ(Sum(owner.bytes, out.data()), 1);
    EXPECT_EQ(out, std::vector<int>(44, 0));
}

TEST_F(WornStandIns, EachMissingPieceAnswersZeroAndLeavesTheArray) {
    OwnerRecord owner({11, 22, 33, 44});
    OwnerRecord otherOwner({11, 22, 33, 45});
    struct Case {
        const char* name;
        const void* owner;
        // Run just before the call to take one source away. The first and fourth cases leave the
        // world alone, because there the owner record passed in is what fails.
        std::function<void()> spoil;
    } cases[] = {
        {"no owner record", nullptr, [] {}},
        {"no local player", owner.bytes, [] { g_Global.m_pLocalPlayer = nullptr; }},
        {"a local player without containers", owner.bytes, [this] { m_worn->setEquipment(0, nullptr); }},
        {"no container of the owner's identifier", otherOwner.bytes, [] {}},
        {"no effect factory", owner.bytes, [] { g_EffectFactoryHelper.Release(); }},
    };
    for (const Case& c : cases) {
        c.spoil();
        std::vector<int> out(44, -9);
        EXPECT_EQ(Sum(c.owner, out.data()), 0) << c.name;
        EXPECT_EQ(out, std::vector<int>(44, -9)) << c.name;
        // Put everything back for the next case.
        g_Global.m_pLocalPlayer = m_worn->Player();
        // The container returns without its pieces, which is enough here: the cases left still
        // have to answer 0 and not 1.
        m_worn->setEquipment(1, configtest::WornEquipmentScope::kOwner);
        // Created again only if a case released it.
        if (!g_EffectFactoryHelper.Get()) {
            ASSERT_TRUE(g_EffectFactoryHelper.Create(&g_Global, 0));
        }
    }
    EXPECT_EQ(Sum(owner.bytes, nullptr), 0);  // no array
}

TEST_F(WornStandIns, RefusedPropertyIdsAddNothing) {
    OwnerRecord owner({11, 22, 33, 44});
    // Ten zeros name no extra attributes, so the sword is left with its own attribute 600 as the
    // only one that could add.
    const int ownOnly[10] = {};
    m_worn->setGoods(100, 5, demogen::kDemoSwordId, 1, ownOnly, 600);
    m_worn->setWornItem(12, 999, 5);  // names no thing of the world: skipped
    const EquipmentGradeEntry* e = m_manager->GetEquipment(demogen::kDemoSwordId, 1);
    // The neighbours of the accepted ranges, such as 7, 15, 17, 19, 28, 41 and 44, and the two
    // extremes, which would reach far outside the array if used as an index.
    for (int property : {-1, 0, 7, 15, 17, 19, 28, 41, 44, 45, INT_MAX, INT_MIN}) {
        m_worn->setProperty(600, property, 5);
        std::vector<int> out(44, -9);
        ASSERT_EQ(Sum(owner.bytes, out.data()), 1) << property;
        std::vector<int> expected(44, 0);
        // Only the sword's graded averages are expected, as the armour's position now names a
        // thing that does not exist. They also show that a refused attribute does not stop the
        // rest of its piece.
        expected[6] = (e->Column(35) + e->Column(34)) / 2;
        expected[16] = (e->Column(39) + e->Column(38)) / 2;
        expected[24] = (e->Column(37) + e->Column(36)) / 2;
        expected[26] = (e->Column(41) + e->Column(40)) / 2;
        EXPECT_EQ(out, expected) << property;
    }
}

// ---- goods given back by MS items ---------------------------------------------------------

class RevertGoods : public DerivedQueries {
protected:
    void SetUp() override {
        DerivedQueries::SetUp();
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", demogen::kMSEffectLevelPath, demogen::DemoMSEffectLevel(), &error)) << error;
        // The effect levels turn an item's id into a group and a level: 205 is group 2, level 5.
        // The tests of the sum need this table besides the three maps.
        ASSERT_EQ(m_manager->m_ConfigMSEffectLevel.Create(), 1);
    }
    // Rows (map, key, value) from row 0.
    void SaveMaps(const std::vector<std::vector<int>>& rows) {
        std::vector<CseRow> cse;
        int n = 0;
        // The first column is only a running number from 1; map, key and value follow it. Map 0
        // gives a base count by number of items, map 1 a count by group, and map 2 an extra
        // percent by level.
        for (const std::vector<int>& r : rows) cse.push_back({++n, r[0], r[1], r[2]});
        Save(demogen::kMSRevertGoodsNumPath, demogen::TableOf(cse));
    }

    std::unique_ptr<CConfigManager> m_manager{new CConfigManager};
};

TEST_F(RevertGoods, CountsFromTheBaseGroupAndLevelMaps) {
    // Base counts of 1 and 3 items; group counts of groups 1 to 4; extra percents of levels 1, 2
    // and 5 (the demo effect ids: group x 100 + level).
    SaveMaps({{0, 1, 0}, {0, 3, 7}, {1, 1, 10}, {1, 2, 25}, {1, 3, -30}, {1, 4, INT_MAX}, {2, 1, 50}, {2, 2, 33},
              {2, 5, -50}, {2, 0, 100}});
    ASSERT_EQ(m_manager->m_ConfigMSRevertGoodsNum.Create(), 1);
    // The sum reaches the effect levels through the host's manager, so the pointer must be set
    // even though the call is made on the same object.
    g_Global.m_pConfigManager = m_manager.get();
    struct Case {
        const char* name;
        std::vector<unsigned short> ids;
        // The base count for the number of ids, plus for each id its group's count x (100 + its
        // level's percent) / 100, cut toward zero one by one. Where the product wraps, INT_MAX x
        // 200 leaves -200, so the answer is -2. A missing base count answers -1, while a missing
        // group adds nothing.
        int expected;
    } cases[] = {
        // 7 + 10 x 150 / 100 + 25 x 50 / 100 (12.5 halved toward zero) + nothing for group 9
        {"three items", {101, 205, 999}, 7 + 15 + 12},
        // -30 x 133 / 100 = -39.9: signed, toward zero
        {"a negative group count", {302}, -39},
        // an id in no effect level: level 0, whose percent is 100 + 100
        {"INT_MAX x 200 wraps", {401}, static_cast<int>(static_cast<uint32_t>(INT_MAX) * 200u) / 100},
        {"a count the base map lacks", {101, 102}, -1},
    };
    for (const Case& c : cases) {
        std::vector<unsigned short> ids = c.ids;
        EXPECT_EQ(m_manager->GetRevertGoodsNum(ids.data(), static_cast<int>(ids.size())), c.expected) << c.name;
        EXPECT_EQ(ids, c.ids) << c.name;  // the conversion is handed copies
    }
    unsigned short one = 101;
    // No items give 0 although the base map has no key 0, so the count is looked at before the
    // map; a null array gives -1 even with a count of 0.
    EXPECT_EQ(m_manager->GetRevertGoodsNum(&one, 0), 0);
    EXPECT_EQ(m_manager->GetRevertGoodsNum(nullptr, 0), -1);
    EXPECT_EQ(m_manager->GetRevertGoodsNum(nullptr, 3), -1);
    EXPECT_EQ(m_manager->GetRevertGoodsNum(&one, -1), -1);
    g_Global.m_pConfigManager = nullptr;
    EXPECT_EQ(m_manager->GetRevertGoodsNum(&one, 1), -1);  // no manager in the host yet
}

// A manager whose effect-level conversion also writes the id it is handed (as the conversion
// does for an id of 0).
class IdWritingManager : public CConfigManager {
public:
    bool ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) override {
        // The real conversion runs first with the id intact, so group and level are right and only
        // the write that follows is added.
        bool converted = CConfigManager::ConvertMSEffectLevel(group, id, level);
        *id = 0xFFFF;
        return converted;
    }
};

TEST_F(RevertGoods, TheCallersIdsStayWhenTheConversionWritesItsId) {
    SaveMaps({{0, 2, 7}, {1, 1, 10}, {1, 2, 25}, {2, 1, 50}, {2, 5, -50}});
    std::unique_ptr<IdWritingManager> m(new IdWritingManager);
    ASSERT_EQ(m->m_ConfigMSEffectLevel.Create(), 1);
    ASSERT_EQ(m->m_ConfigMSRevertGoodsNum.Create(), 1);
    // The conversion is called on the host's manager, so it is this pointer that brings the
    // overriding method into play.
    g_Global.m_pConfigManager = m.get();
    unsigned short ids[] = {101, 205};
    // 7 + 10 x 150 / 100 + 25 x 50 / 100: the levels of 101 and 205 (1 and 5) are read before
    // the conversion writes.
    EXPECT_EQ(m->GetRevertGoodsNum(ids, 2), 7 + 15 + 12);
    // If the conversion were handed the array's own entries, both ids would read 0xFFFF here.
    EXPECT_EQ(ids[0], 101);
    EXPECT_EQ(ids[1], 205);
    // m is local to this test and is destroyed before TearDown clears the host's pointer.
    g_Global.m_pConfigManager = nullptr;
}

TEST_F(RevertGoods, WithoutGroupCountsTheBaseCountAlone) {
    SaveMaps({{0, 3, 7}, {2, 1, 50}});
    ASSERT_EQ(m_manager->m_ConfigMSRevertGoodsNum.Create(), 1);
    g_Global.m_pConfigManager = m_manager.get();
    unsigned short ids[] = {101, 205, 301};
    // The percents of map 2 only scale group counts; with map 1 empty there is nothing to scale,
    // and the base count of 7 for three items is the answer.
    EXPECT_EQ(m_manager->GetRevertGoodsNum(ids, 3), 7);
}

TEST_F(RevertGoods, TheTablesRowsAndItsBadRows) {
    Save(demogen::kMSRevertGoodsNumPath,
         demogen::TableOf({{1, 0, 3, 7},          // row 0 is data
                           {2, 1, 4, 8},
                           {3, 1, 4, 9},          // a later row overwrites
                           {4, 2},                // a short row: key 0, value 0
                           {5, "x", 6, 10},       // a text map number reads 0
                           {6, 1, "12", "13"},    // texts of digits read as numbers
                           {7}}));                // map 0, key 0
    CConfigMSRevertGoodsNum table;
    ASSERT_EQ(table.Create(), 1);
    // The key 0 entry comes from the row that holds only its number: the missing columns read as
    // 0, which makes it map 0, key 0, value 0.
    EXPECT_EQ(table.Map(0), (std::map<int, int>{{3, 7}, {6, 10}, {0, 0}}));
    EXPECT_EQ(table.Map(1), (std::map<int, int>{{4, 9}, {12, 13}}));
    // This row does name map 2, and only its key and value are missing.
    EXPECT_EQ(table.Map(2), (std::map<int, int>{{0, 0}}));
    EXPECT_TRUE(table.Map(3).empty());
    // A number outside the three maps answers an empty map, so a caller needs no range check of
    // its own.
    EXPECT_TRUE(table.Map(-1).empty());
    // Short rows and texts in place of numbers are read as zeros without a trace line; only a bad
    // map number stops the table.
    EXPECT_EQ(m_trace.Text(), "");

    // Reload reads again from empty maps.
    Save(demogen::kMSRevertGoodsNumPath, demogen::TableOf({{1, 1, 5, 5}}));
    EXPECT_EQ(m_scope.Reload(demogen::kMSRevertGoodsNumPath), 1);
    // The new file has no rows for map 0, so entries left over from the first load would show
    // here.
    EXPECT_TRUE(table.Map(0).empty());
    EXPECT_EQ(table.Map(1), (std::map<int, int>{{5, 5}}));
}

TEST_F(RevertGoods, AMapNumberOutsideZeroToTwoStopsTheParse) {
    for (int bad : {3, -1, INT_MAX}) {
        // The bad row stands between two good ones, which shows both what is kept before it and
        // that nothing after it is read.
        Save(demogen::kMSRevertGoodsNumPath, demogen::TableOf({{1, 0, 3, 7}, {2, bad, 4, 8}, {3, 1, 5, 9}}));
        m_trace.Clear();
        CConfigMSRevertGoodsNum table;
        EXPECT_EQ(table.Create(), 0) << bad;
        EXPECT_TRUE(m_trace.Contains("加载Data\\scp\\MSRevertGoodsNum.cse脚本不成功！")) << bad << m_trace.Text();
        // Failure does not empty the table, so a caller that ignores the result of Create works
        // with the rows read up to that point.
        EXPECT_EQ(table.Map(0), (std::map<int, int>{{3, 7}})) << bad;  // the row before it stays
        EXPECT_TRUE(table.Map(1).empty()) << bad;
    }
}

TEST_F(RevertGoods, MissingAndMalformedScriptsFailWithTheTraceLine) {
    CConfigMSRevertGoodsNum missing;
    // The fixture writes no file at this path, so the failure comes from loading and not from a
    // row.
    EXPECT_EQ(missing.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("加载Data\\scp\\MSRevertGoodsNum.cse脚本不成功！"));
    ExpectRefusesMalformed<CConfigMSRevertGoodsNum>(demogen::kMSRevertGoodsNumPath, true);
}

}  // namespace
