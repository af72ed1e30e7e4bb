/*
 * Merges five goods scripts into one map by goods id and answers lookups by id, class and grade.
 * ParseScript takes the record shape from the file's index, claims map places for the new ids
 * first and then fills a block of records that the places point to. Equipment is stored at grade 0
 * alone; the other grades are derived at the first lookup that needs them and published
 * atomically, so concurrent lookups settle on one array. The record getters answer a zeroed
 * default, not null, for an unknown id or another class.
 */
#include "CConfigGoods.h"

#include "ConfigEnv.h"

#include <string.h>

#include <new>

namespace {

// In load order; the index is the GoodsShape.
const char* const kGoodsFiles[] = {"Data\\Scp\\Equipment.cse", "Data\\Scp\\Medicament.cse", "Data\\Scp\\Warrant.cse",
                                   "Data\\Scp\\Valuables.cse", "Data\\Scp\\XiuyanDuties.cse"};

// The column of the extra value per file (-1: none, the value is 0).
const int kExtraColumn[] = {94, 33, 27, -1, 30};

LoaderSpec GoodsSpec() {
    LoaderSpec spec = MakeLoaderSpec(kGoodsFiles, 5, ScriptKind::Table, LoadReport::Trace, ReloadRule::Refuse);
    spec.clearOnParse = false;  // the five files fill one map
    spec.duplicate = Duplicate::KeepFirst;
    return spec;
}

// Grade rates of grades 1 to 21 (index 0 unused).
const double kRateA[22] = {0,    0.05, 0.06, 0.07,  0.08, 0.09, 0.1,  0.12, 0.05, 0.05, 0.05,
                           0.05, 0.05, 0.05, 0.065, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.065};
const double kRateB[22] = {0, 1, 1, 2, 2, 3, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

int Cell(CScriptValue& row, int column) { return row.Element(column).ToInt(); }

void ReadInts(CScriptValue& row, int firstColumn, int* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = Cell(row, firstColumn + i);
}

void ReadCommon(CScriptValue& row, GoodsShape shape, GoodsRecord* g) {
    g->goodsId = Cell(row, 0);
    CopyConfigText(g->name, row.Element(1).ToString());
    int extra = kExtraColumn[static_cast<int>(shape)];
    g->extra = extra >= 0 ? Cell(row, extra) : 0;
    ReadInts(row, 2, g->values, 15);
    CopyConfigText(g->description, row.Element(17).ToString());
    ReadInts(row, 18, g->values2, 9);
    g->reserved = shape == GoodsShape::Medicament ? Cell(row, 32) : 0;
}

// Pair 0 of x and y sits at columns 44 and 45, between values (27 to 43) and values2 (46 to 69);
// pairs 1 to 9 follow from column 70.
void ReadEquipment(CScriptValue& row, EquipmentGradeEntry* e) {
    ReadCommon(row, GoodsShape::Equipment, &e->goods);
    ReadInts(row, 27, e->values, 17);
    ReadInts(row, 46, e->values2, 24);
    e->x[0] = Cell(row, 44);
    e->y[0] = Cell(row, 45);
    for (int i = 1; i <= 9; ++i) {
        e->x[i] = Cell(row, 70 + 2 * (i - 1));
        e->y[i] = Cell(row, 71 + 2 * (i - 1));
    }
    // The row gives ten pairs, so entries 10 to 21 repeat entry 9.
    for (int i = 10; i < 22; ++i) {
        e->x[i] = e->x[9];  // column 86
        e->y[i] = e->y[9];  // column 87
    }
    ReadInts(row, 88, e->values3, 6);
    e->value95 = Cell(row, 95);
}

// A new block (kept in blocks) of a record for each kept row; fill (row, record, k) writes
// record k from the row keptRows[k].
template <class Record, class Fn>
void FillBlock(std::vector<std::unique_ptr<Record[]>>& blocks, const CScriptValue& script,
               const std::vector<int>& keptRows, Fn&& fill) {
    // A record's address stays fixed when blocks grows, because just the owning pointer moves; the
    // map can therefore point into the block.
    Record* block = new Record[keptRows.size()];
    blocks.emplace_back(block);
    for (size_t k = 0; k < keptRows.size(); ++k) {
        CScriptValue row = script.Element(keptRows[k]);
        fill(row, &block[k], k);
    }
}

}  // namespace

CConfigGoods::CConfigGoods() : CConfigLoader(GoodsSpec()) {
    memset(&m_defaultGoods, 0, sizeof m_defaultGoods);
    memset(&m_defaultEntry, 0, sizeof m_defaultEntry);
    memset(&m_defaultMedicament, 0, sizeof m_defaultMedicament);
}

const GoodsRecord* CConfigGoods::Stored::Common() const {
    switch (shape) {
    // Going through Grades means that even a common lookup of equipment builds the grade array;
    // the result is null when that allocation fails.
    case GoodsShape::Equipment: {
        const EquipmentGradeEntry* grades = equipment->Grades();
        return grades ? &grades[0].goods : nullptr;
    }
    case GoodsShape::Medicament:
    case GoodsShape::Xiuyan:
        return &medicament->goods;
    default:
        return goods;
    }
}

// Builds the grade array on first use and returns the published one afterwards. The acquire load
// pairs with the exchange below, so a thread that sees the pointer also sees the filled entries.
const EquipmentGradeEntry* CConfigGoods::EquipmentRow::Grades() const {
    EquipmentGradeEntry* all = grades.load(std::memory_order_acquire);
    if (all) return all;
    // Every entry after the first is written whole by DeriveGrades.
    std::unique_ptr<EquipmentGradeEntry[]> derived(new (std::nothrow) EquipmentGradeEntry[kGrades]);
    if (!derived) return nullptr;
    derived[0] = grade0;
    DeriveGrades(derived.get());
    EquipmentGradeEntry* first = nullptr;
    // At most one thread swaps the null for its array, and release then gives up ownership of it;
    // a loser finds the winner's pointer in first.
    if (grades.compare_exchange_strong(first, derived.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
        return derived.release();
    }
    return first;  // another lookup published the same entries first; ours are dropped
}

double CConfigGoods::GetGoodsRate(int grade) { return (grade >= 1 && grade <= 21) ? kRateA[grade] : 0.0; }

// Entry 0 must be filled beforehand. Each step is worked out from grade 0 but added to the grade
// before, so truncation carries on: a value of 100 gives 100 + 5 + 1 + 0.5, cut to 106, at grade
// 1, then 106 + 6 + 1 + 0.5, cut to 113, at grade 2. kGrades must not exceed 22, the length of the
// rate tables.
void CConfigGoods::DeriveGrades(EquipmentGradeEntry* entries) {
    const int kFirst = 34 - 27, kLast = 41 - 27;  // the graded values within values[]
    for (int g = 1; g < kGrades; ++g) {
        entries[g] = entries[g - 1];
        for (int i = kFirst; i <= kLast; ++i) {
            int previous = entries[g - 1].values[i];
            if (previous > 0) {
                double step = entries[0].values[i] * kRateA[g] + kRateB[g] + 0.5;
                entries[g].values[i] = ConfigTruncateToInt(previous + step);
            } else {
                // A value of 0 or less at grade 0 is 0 in all higher grades.
                entries[g].values[i] = 0;
            }
        }
    }
}

// Goes over the rows twice: ids first, which tells how many records the block needs, then the
// records. A path that FindPath does not know returns 0.
int CConfigGoods::ParseScript(IScriptTable* table, IScriptDocument*, const char* fileName) {
    int file = FindPath(fileName);
    if (file < 0) return 0;
    GoodsShape shape = static_cast<GoodsShape>(file);
    // First the ids: a row whose id is already stored (from any file, or earlier in this one)
    // is warned about and skipped; the rows kept take their place in the map.
    std::vector<int> keptRows;
    // Runs parallel to keptRows. The pointers survive later insertions, since an unordered_map
    // does not move its elements when it rehashes.
    std::vector<Stored*> keptPlaces;
    CScriptValue script(table);
    int rows = script.Count() - m_spec.firstRow;
    if (rows > 0) {
        keptRows.reserve(static_cast<size_t>(rows));
        keptPlaces.reserve(static_cast<size_t>(rows));
        m_goods.reserve(m_goods.size() + static_cast<size_t>(rows));
    }
    int result = ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int index) {
        int id = Cell(row, 0);
        std::pair<std::unordered_map<int, Stored>::iterator, bool> placed = m_goods.emplace(id, Stored{});
        if (!placed.second) {
            ConfigTrace("警告：物品ID出现重复！[%d]", id);
            return true;
        }
        placed.first->second.shape = shape;
        keptRows.push_back(index);
        keptPlaces.push_back(&placed.first->second);
        return true;
    });
    // Then the records, in one block for the rows kept.
    if (keptRows.empty()) return result;
    switch (shape) {
    case GoodsShape::Equipment:
        FillBlock(m_equipmentBlocks, script, keptRows, [&](CScriptValue& row, EquipmentRow* r, size_t k) {
            // new may leave plain fields unset, so the entry is zeroed first; the whole row cannot
            // be assigned because it holds an atomic.
            r->grade0 = EquipmentGradeEntry{};
            ReadEquipment(row, &r->grade0);
            keptPlaces[k]->equipment = r;
        });
        break;
    case GoodsShape::Medicament:
    case GoodsShape::Xiuyan:
        FillBlock(m_medicamentBlocks, script, keptRows, [&](CScriptValue& row, MedicamentRecord* m, size_t k) {
            *m = MedicamentRecord{};
            ReadCommon(row, shape, &m->goods);
            if (shape == GoodsShape::Medicament) {
                ReadInts(row, 27, m->values, 5);
                CopyConfigText(m->text, row.Element(34).ToString());
            } else {
                // Column 30 is the extra value here, so three ints are read and the text stays
                // empty.
                ReadInts(row, 27, m->values, 3);
            }
            keptPlaces[k]->medicament = m;
        });
        break;
    case GoodsShape::Warrant:
    case GoodsShape::Valuables:
        FillBlock(m_goodsBlocks, script, keptRows, [&](CScriptValue& row, GoodsRecord* g, size_t k) {
            *g = GoodsRecord{};
            ReadCommon(row, shape, g);
            keptPlaces[k]->goods = g;
        });
        break;
    }
    return result;
}

const CConfigGoods::Stored* CConfigGoods::Find(int goodsId) const {
    std::unordered_map<int, Stored>::const_iterator it = m_goods.find(goodsId);
    return it == m_goods.end() ? nullptr : &it->second;
}

// shape may be null for a mere existence test and is untouched when the id is unknown.
bool CConfigGoods::FindShape(int goodsId, GoodsShape* shape) const {
    const Stored* s = Find(goodsId);
    if (s && shape) *shape = s->shape;
    return s != nullptr;
}

const GoodsRecord* CConfigGoods::GetGoods(int goodsId) const {
    const Stored* s = Find(goodsId);
    const GoodsRecord* g = s ? s->Common() : nullptr;
    return g ? g : &m_defaultGoods;
}

const MedicamentRecord* CConfigGoods::GetMedicament(int goodsId) const {
    const Stored* s = Find(goodsId);
    // Xiuyan rows fill the medicament pointer too, so the class code has the last word.
    if (!s || !s->medicament || s->medicament->goods.ClassCode() != GOODS_MEDICAMENT) return &m_defaultMedicament;
    return s->medicament;
}

const EquipmentGradeEntry* CConfigGoods::GetEquipment(int goodsId, int grade) const {
    if (grade < 0 || grade >= kGrades) return &m_defaultEntry;
    const Stored* s = Find(goodsId);
    // The class is read from grade0, so a mismatch is answered without building the grades.
    if (!s || !s->equipment || s->equipment->grade0.goods.ClassCode() != GOODS_EQUIPMENT) return &m_defaultEntry;
    const EquipmentGradeEntry* grades = s->equipment->Grades();
    return grades ? &grades[grade] : &m_defaultEntry;
}

const GoodsRecord* CConfigGoods::GetWarrant(int goodsId) const {
    const GoodsRecord* g = GetGoods(goodsId);
    // An unknown id already comes back as the default record, so both branches then give the
    // default.
    return g->ClassCode() == GOODS_WARRANT ? g : &m_defaultGoods;
}

const GoodsRecord* CConfigGoods::GetValuables(int goodsId) const {
    const GoodsRecord* g = GetGoods(goodsId);
    return g->ClassCode() == GOODS_VALUABLES ? g : &m_defaultGoods;
}
