/*
 * Loads three tables into three maps and answers lookups by equipment id, effect type or effect
 * value. ParseScript picks the parser from the file name. The development table creates the soul
 * records, and the experience table only fills in records that already exist, so it must come
 * second. Those two parsers either apply their table whole or leave the records unchanged. The
 * saint table stands apart and fills both effect maps in one pass.
 */
#include "CConfigWeaponSoul.h"

#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {
// The order must match the enum below, whose values index this array and are the cases in
// ParseScript.
const char* const kWeaponSoulFiles[] = {"Data\\Scp\\WeaponSoulDev.cse", "Data\\Scp\\WeaponSoulExp.cse",
                                        "Data\\Scp\\SaintWeaponSoulETable.cse"};
enum { kDev = 0, kExp = 1, kSaint = 2 };

// "%d|%d|%d|%d" as sscanf reads it: each number may follow white space, each '|' must follow
// its number at once. Answers how many numbers were read.
int ScanFourNumbers(const char* text, int out[4]) {
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // The separator must directly follow the number, since p stands just past its last
            // digit: "1 |2|3|4" stops here with 1 read, while "1| 2|3|4" reads all four.
            if (*p != '|') return i;
            ++p;
        }
        if (!ScanConfigInt(p, &out[i], &p)) return i;
    }
    return 4;
}
}  // namespace

CConfigWeaponSoul::CConfigWeaponSoul()
    : CConfigLoader(MakeLoaderSpec(kWeaponSoulFiles, 3, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse)) {}

int CConfigWeaponSoul::ParseScript(IScriptTable* table, IScriptDocument*, const char* fileName) {
    switch (FindPath(fileName)) {
    case kDev:
        return ParseDev(table);
    case kExp:
        return ParseExp(table);
    case kSaint:
        return ParseSaint(table);
    default:
        return 0;
    }
}

int CConfigWeaponSoul::ParseDev(IScriptTable* table) {
    const char* path = kWeaponSoulFiles[kDev];
    // Rows go into a local map that replaces m_souls only once all of them have passed, so a bad
    // row costs nothing but the new data.
    std::map<int, WeaponSoulRecord> souls;
    int ok = ForEachRow(table, 1, [&](CScriptValue& row, int) {
        int id = row.Element(1).ToInt();
        std::map<int, WeaponSoulRecord>::iterator at = FindOrPlace(souls, id);
        // FindOrPlace answers either the entry of this id or the place where it belongs. An entry
        // there that is not greater than id is therefore the id itself, a duplicate.
        if (at != souls.end() && !(id < at->first)) {
            ConfigTrace("配置文件 %s 装备ID= %d重复", path, id);
            return false;
        }
        // Read straight into its place: a row that fails discards the whole new table.
        WeaponSoulRecord& record =
            souls.emplace_hint(at, std::piecewise_construct, std::forward_as_tuple(id), std::tuple<>())->second;
        memset(&record, 0, sizeof record);
        record.equipmentId = id;
        int a = row.Element(2).ToInt();
        int b = row.Element(3).ToInt();
        for (int level = 0; level < kLevelCount; ++level) {
            WeaponSoulLevelEntry& e = record.levels[level];
            // Level 0 reads column 4 and level 59 reads column 63. Fewer than four numbers in a
            // single cell fails the table; text after the fourth number is ignored.
            if (ScanFourNumbers(row.Element(level + 4).ToString(), e.values) < 4) {
                ConfigTrace("配置文件 %s 装备ID= %d 数据有误", path, id);
                return false;
            }
            // Columns 2 and 3 hold one pair per equipment, copied into all its levels so that a
            // level entry can be used alone.
            e.valueA = a;
            e.valueB = b;
            // -1 marks a level whose experience has not been loaded; ParseExp overwrites it.
            e.experience = -1;
        }
        return true;
    });
    if (!ok) return 0;
    // The old records are destroyed with the local map on return, so pointers from
    // GetWeaponSoulDev end here.
    m_souls.swap(souls);
    return 1;
}

int CConfigWeaponSoul::ParseExp(IScriptTable* table) {
    const char* path = kWeaponSoulFiles[kExp];
    // The experiences are written into the records in place; each row first keeps the values it
    // overwrites, and a failed parse puts them back (last row first), so that the records stay
    // as they were, as if the parse had never started.
    struct Overwritten {
        WeaponSoulRecord* record;
        int experience[kLevelCount];
    };
    std::vector<Overwritten> overwritten;
    int ok = ForEachRow(table, 1, [&](CScriptValue& row, int) {
        int id = row.Element(1).ToInt();
        std::map<int, WeaponSoulRecord>::iterator it = m_souls.find(id);
        if (it == m_souls.end()) {
            ConfigTrace("配置文件 %s 装备ID= %d  无法找到，与%s文件不匹配", path, id, kWeaponSoulFiles[kDev]);
            // An id without a soul record is logged and skipped; it does not fail the table.
            return true;
        }
        overwritten.emplace_back();
        Overwritten& kept = overwritten.back();
        // The pointer stays valid for the whole parse because nothing is inserted into or erased
        // from m_souls here, and map entries do not move.
        kept.record = &it->second;
        // All old values are saved before the first write, because the limit check below can fail
        // in mid-row with earlier levels already changed.
        for (int level = 0; level < kLevelCount; ++level) kept.experience[level] = it->second.levels[level].experience;
        for (int level = 0; level < kLevelCount; ++level) {
            int experience = row.Element(level + 2).ToInt();
            // 30000 itself passes and 30001 fails. There is no lower bound, so negative values are
            // stored as they are.
            if (experience > kMaxExperience) {
                ConfigTrace("配置文件 %s 装备ID= %d  经验大于30000", path, id);
                return false;
            }
            it->second.levels[level].experience = experience;
        }
        return true;
    });
    if (!ok) {
        // Reverse order matters when an id has two rows. If a level went from -1 to 100 and then
        // to 200, the undo writes 100 and then -1; forward order would end at 100.
        for (std::vector<Overwritten>::reverse_iterator kept = overwritten.rbegin(); kept != overwritten.rend(); ++kept) {
            for (int level = 0; level < kLevelCount; ++level) kept->record->levels[level].experience = kept->experience[level];
        }
        return 0;
    }
    return 1;
}

int CConfigWeaponSoul::ParseSaint(IScriptTable* table) {
    const char* path = kWeaponSoulFiles[kSaint];
    m_types.clear();
    m_values.clear();
    return ForEachRow(table, 1, [&](CScriptValue& row, int) {
        int type = row.Element(0).ToInt();
        if (m_types.count(type)) {
            ConfigTrace("配置文件 %s 效果类型重复,效果类型ID:%d", path, type);
            // The first row of a type wins; later ones are logged and skipped without failing the
            // table.
            return true;
        }
        SaintEffectType& record = m_types[type];
        record.effectTypeId = type;
        record.valueCount = row.Element(2).ToInt();
        // The values the row really holds, never more than its count says.
        int cells = row.Count() - 3;
        // A row of 5 cells with a count of 3 yields two values, while valueCount still says 3.
        // Walk the list by the size of values, not by valueCount.
        for (int b = 0; b < cells && b < record.valueCount; ++b) {
            int value = row.Element(b + 3).ToInt();
            record.values.push_back(value);
            // The index is keyed by the value alone, so a value listed again, by this type or a
            // later one, takes over the entry.
            SaintEffectValue& v = m_values[value];
            v.effectTypeId = type;
            // Positions count from 1.
            v.position = b + 1;
            v.valueCount = record.valueCount;
        }
        return true;
    });
}

const WeaponSoulLevelEntry* CConfigWeaponSoul::GetWeaponSoulDev(int equipmentId, int level) const {
    if (level < 0 || level >= kLevelCount) return nullptr;
    std::map<int, WeaponSoulRecord>::const_iterator it = m_souls.find(equipmentId);
    return it == m_souls.end() ? nullptr : &it->second.levels[level];
}

const SaintEffectType* CConfigWeaponSoul::GetSaintWeaponSoulType(int effectTypeId) const {
    std::map<int, SaintEffectType>::const_iterator it = m_types.find(effectTypeId);
    return it == m_types.end() ? nullptr : &it->second;
}

const SaintEffectValue* CConfigWeaponSoul::GetSaintWeaponSoulEffect(int effectValue) const {
    std::map<int, SaintEffectValue>::const_iterator it = m_values.find(effectValue);
    return it == m_values.end() ? nullptr : &it->second;
}
