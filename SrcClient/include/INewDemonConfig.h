// The guardian spirit's tables: their records and the interface the configuration manager
// hands out for them (IConfigManager::GetNewDemonConfig).
//
// Records are pointers into the tables; they stay valid until that table's next reload. The
// property and skill records are byte-packed (each field directly follows the previous one);
// the others have the natural layout. Texts are cut on a character boundary and terminated,
// the rest of their field is zero.
#ifndef CLIENT_INCLUDE_INEWDEMONCONFIG_H
#define CLIENT_INCLUDE_INEWDEMONCONFIG_H

#include <stddef.h>

// One level of the guardian spirit ("data\scp\NewDemonInfo.cse").
struct DemonInfoRecord {
    int level;       // column 0
    int level2;      // column 0 again
    int values[3];   // columns 2, 3, 4
    int value1;      // column 1
    int value5;      // column 5
};
static_assert(sizeof(DemonInfoRecord) == 28, "DemonInfoRecord is read by layout");

#pragma pack(push, 1)
// One property ("data\scp\NewDemonPropertys.cse").
struct DemonPropertyRecord {
    int propertyId;      // column 0
    int value3;          // column 3
    int value4;          // column 4
    char name[33];       // column 1, kept to 31 bytes
    char desc[257];      // column 2, kept to 255 bytes
    int flag;            // 1 when column 5 is not 1, else 0
    int value6;          // column 6
    int bounds[6];       // columns 7 to 12
    int values13[5];     // columns 13 to 17
    int values18[5];     // columns 18 to 22
    int values23[6];     // columns 23 to 28
};

// One skill ("data\scp\NewDemonSkills.cse").
struct DemonSkillRecord {
    int skillId;         // column 0
    int quality;         // column 3, 1..5
    char name[33];       // column 1, kept to 31 bytes
    char desc[257];      // column 2, kept to 255 bytes
    int values4[3];      // columns 4, 5, 6
    int values11[6];     // columns 11 to 16
    int values22[6];     // 0, then columns 22 to 26
    int values7[4];      // columns 7 to 10
    int values17[5];     // columns 17 to 21
    int value27;         // column 27
    int weights[5];      // columns 28 to 32: the weight in roll lists 1 to 5
    int values33[5];     // 0, then columns 33 to 36
    int values37[5];     // 0, then columns 37 to 40
    int value41;         // column 41
    int value42;         // column 42
};
#pragma pack(pop)
static_assert(sizeof(DemonPropertyRecord) == 398, "DemonPropertyRecord is read by layout");
static_assert(offsetof(DemonPropertyRecord, name) == 12, "DemonPropertyRecord layout");
static_assert(offsetof(DemonPropertyRecord, desc) == 45, "DemonPropertyRecord layout");
static_assert(offsetof(DemonPropertyRecord, flag) == 302, "DemonPropertyRecord layout");
static_assert(offsetof(DemonPropertyRecord, bounds) == 310, "DemonPropertyRecord layout");
static_assert(offsetof(DemonPropertyRecord, values23) == 374, "DemonPropertyRecord layout");
static_assert(sizeof(DemonSkillRecord) == 466, "DemonSkillRecord is read by layout");
static_assert(offsetof(DemonSkillRecord, name) == 8, "DemonSkillRecord layout");
static_assert(offsetof(DemonSkillRecord, desc) == 41, "DemonSkillRecord layout");
static_assert(offsetof(DemonSkillRecord, values4) == 298, "DemonSkillRecord layout");
static_assert(offsetof(DemonSkillRecord, value27) == 394, "DemonSkillRecord layout");
static_assert(offsetof(DemonSkillRecord, weights) == 398, "DemonSkillRecord layout");
static_assert(offsetof(DemonSkillRecord, value42) == 462, "DemonSkillRecord layout");

// One star ring item ("data\scp\NewDemonStartEquipment.cse").
struct StarRingItemRecord {
    int itemId;          // column 0
    int quality;         // column 1 (1 when the column is outside 1..5)
    int values[2];       // columns 2 and 3
    int even[5];         // columns 4, 6, 8, 10, 12
    int odd[5];          // columns 5, 7, 9, 11, 13
    int extra[5];        // no column fills them
    char name[32];       // column 14, kept to 31 bytes
    char text[256];      // column 15, kept to 255 bytes
};
static_assert(sizeof(StarRingItemRecord) == 364, "StarRingItemRecord is read by layout");
static_assert(offsetof(StarRingItemRecord, name) == 76, "StarRingItemRecord layout");

// One of the five letters ("data\scp\NewDemonLetter.cse").
struct DemonLetterEntry {
    int id;              // 1..5, fixed
    char name[33];       // column 1, kept to 31 bytes
    int valueA;          // column 2
    int valueB;          // column 3
    int normal[5];       // columns 4 to 8: weights of qualities 1 to 5
    int flagged[5];      // columns 9 to 13: the same with the flag set
    int valueC;          // column 14
};

// 16 operations, in slot order.
struct INewDemonConfig {
    // slot 0: the property, or null
    virtual const DemonPropertyRecord* GetDemonProperty(int propertyId) = 0;
    // slot 1: the skill, or null
    virtual const DemonSkillRecord* GetDemonSkill(int skillId) = 0;
    // slot 2: a skill rolled from roll list 1..5 (another number is list 1) with draw (0 or
    // below: a draw of 1..9999); the list's first skill of its quality when nothing is hit
    virtual const DemonSkillRecord* RollDemonSkill(int list, int draw) = 0;
    // slot 3: the level's record, or null
    virtual const DemonInfoRecord* GetDemonInfo(int level) = 0;
    // slot 4: the star ring item, or null
    virtual const StarRingItemRecord* GetStarRingItem(int itemId) = 0;
    // slot 5: a quality 1..5 rolled from the letter's weights (flagged ones when flag is set)
    virtual int RollLetterQuality(int letter, int flag, int draw) = 0;
    // slots 6 to 8: columns 2, 3 and 14 of letter 1..5, -1 for another id
    virtual int GetLetterValueA(int letter) = 0;
    virtual int GetLetterValueB(int letter) = 0;
    virtual int GetLetterValueC(int letter) = 0;
    // slot 9: always 0
    virtual int GetLetterExtra(int value) = 0;
    // slot 10: always 0
    virtual int GetStarRingExtra(int value) = 0;
    // slot 11: interval 1..5 of quality 1..5 (out of range taken as 1)
    virtual int GetQualityIntervalValue(int quality, int interval) = 0;
    // slot 12: an interval 1..5 rolled over the summed intervals of the qualities
    virtual int SumQualityIntervals(const int* qualities, int count) = 0;
    // slot 13: a skill id rolled from the quality's list, else its first skill (0 without one)
    virtual int RollQualitySkill(int quality) = 0;
    // slot 14: always 0
    virtual int GetDemonExtra(int value) = 0;
    // slot 15
    virtual ~INewDemonConfig() {}
};

#endif
