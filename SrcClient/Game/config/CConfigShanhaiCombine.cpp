/*
 * Loads card combinations into records and, in the same pass over each row, files the combination
 * id under its cards and its second key. The list getters return ids, which GetShanhaiCombine
 * turns into records.
 */
#include "CConfigShanhaiCombine.h"

namespace {
const char* const kShanhaiCombineFiles[] = {"data\\scp\\ShanhaiCommbinate.cse"};

LoaderSpec ShanhaiCombineSpec() {
    LoaderSpec spec = MakeLoaderSpec(kShanhaiCombineFiles, 1, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}

const int* ListOf(const std::map<int, std::vector<int>>& lists, int key, int* count) {
    if (!count) return nullptr;
    std::map<int, std::vector<int>>::const_iterator it = lists.find(key);
    if (it == lists.end() || it->second.empty()) return nullptr;
    *count = static_cast<int>(it->second.size());
    // Points into the vector's own storage, so it holds only until the lists are emptied or grow.
    return it->second.data();
}
}  // namespace

// Parallel to the value columns: entry i types column 9 + i, so the order matters.
const int CConfigShanhaiCombine::kAttributeTypes[kValueCount] = {
    1029, 1031, 1032, 1033, 1030, 42, 43, 54, 55, 44, 45, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1034, 1035,
};

CConfigShanhaiCombine::CConfigShanhaiCombine() : CKeyedLoader<int, ShanhaiCombineRecord>(ShanhaiCombineSpec()) {}

// FillRow only appends to these lists, so they must be emptied along with the records, or a second
// read would list each id twice.
void CConfigShanhaiCombine::OnEmptied() {
    m_byCard.clear();
    m_bySecondKey.clear();
}

Fill CConfigShanhaiCombine::FillRow(CScriptValue& row, int, const char*, int* key, ShanhaiCombineRecord* r) {
    // The record is byte-packed: its fields are written one by one, never through a pointer
    // to an int inside it.
    int id = row.Element(0).ToInt();
    r->combinationId = id;
    CopyConfigText(r->name, sizeof r->name, row.Element(1).ToString());
    // Keeps the low byte as signed: 200 is filed under -56.
    signed char second = static_cast<signed char>(static_cast<unsigned char>(row.Element(2).ToInt() & 0xFF));
    r->secondKey = second;
    for (int i = 0; i < 6; ++i) {
        int card = row.Element(3 + i).ToInt();
        r->cards[i] = card;
        m_byCard[card].push_back(id);
    }
    int packed = 0;
    for (int i = 0; i < kValueCount; ++i) {
        int value = row.Element(kFirstValueColumn + i).ToInt();
        r->values[i] = value;
        // Non-zero values are packed to the front with their types: columns 9 to 12 holding 0, 5,
        // 0, 7 give attributes {1031, 5} and {1033, 7}, while values keeps all positions.
        if (value != 0) {
            r->attributes[packed].type = kAttributeTypes[i];
            r->attributes[packed].value = value;
            ++packed;
        }
    }
    m_bySecondKey[second].push_back(id);
    *key = id;
    return Fill::Store;
}

const int* CConfigShanhaiCombine::GetShanhaiCombinesBy2nd(int key, int* count) const {
    return ListOf(m_bySecondKey, key, count);
}

const int* CConfigShanhaiCombine::GetShanhaiCombinesByCard(int cardId, int* count) const {
    return ListOf(m_byCard, cardId, count);
}
