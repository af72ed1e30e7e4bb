/*
 * Loads gems by id and answers questions the key cannot: which gem belongs to an item, which gem
 * follows in its group, and how high the group goes. Those lookups walk the table; the last two
 * first find the given gem to learn its group and level.
 */
#include "CConfigEquipDiamond.h"

#include "ConfigEnv.h"

namespace {
const char* const kEquipDiamondFiles[] = {"Data\\scp\\WorkSkillScp\\EquipDiamond.cse"};

LoaderSpec EquipDiamondSpec() {
    LoaderSpec spec = MakeLoaderSpec(kEquipDiamondFiles, 1, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigEquipDiamond::CConfigEquipDiamond() : CKeyedLoader<int, EquipDiamondRecord>(EquipDiamondSpec()) {}

Fill CConfigEquipDiamond::FillRow(CScriptValue& row, int, const char*, int* key, EquipDiamondRecord* r) {
    r->gemId = row.Element(0).ToInt();
    // Level and group keep only the low byte, so a cell of 257 is stored as 1.
    r->level = static_cast<unsigned char>(row.Element(2).ToInt() & 0xFF);
    r->group = static_cast<unsigned char>(row.Element(3).ToInt() & 0xFF);
    r->itemId = row.Element(4).ToInt();
    for (int c = 5; c <= 16; ++c) r->values[c - 5] = row.Element(c).ToInt();
    *key = r->gemId;
    return Fill::Store;
}

Duplicate CConfigEquipDiamond::OnDuplicate(const int& key, int, const char*) {
    ConfigTrace("配置文件 %s 宝石ID= %d, 重复", GetFileName(), key);
    return Duplicate::Fail;
}

const EquipDiamondRecord* CConfigEquipDiamond::FindEquipDiamondByItem(int itemId) const {
    for (const auto& entry : m_records)
        if (entry.second.itemId == itemId) return &entry.second;
    return nullptr;
}

const EquipDiamondRecord* CConfigEquipDiamond::GetNextEquipDiamond(int gemId) const {
    const EquipDiamondRecord* gem = Find(gemId);
    if (!gem) return nullptr;
    for (const auto& entry : m_records) {
        const EquipDiamondRecord& r = entry.second;
        // The sum is an int, so level 255 looks for 256 and finds nothing instead of wrapping to
        // 0.
        if (r.group == gem->group && r.level == gem->level + 1) return &r;
    }
    return nullptr;
}

int CConfigEquipDiamond::GetEquipDiamondMaxLevel(int gemId) const {
    const EquipDiamondRecord* gem = Find(gemId);
    if (!gem) return -1;
    // Starting from the gem's own level, a gem alone in its group answers that level.
    int best = gem->level;
    for (const auto& entry : m_records)
        if (entry.second.group == gem->group && entry.second.level > best) best = entry.second.level;
    return best;
}
