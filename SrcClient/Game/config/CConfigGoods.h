// The goods table: five table scripts (equipment, medicaments, warrants, valuables and the
// fifth class) merged into one map by goods id. Each record keeps the shape of the file it
// came from: an equipment has 22 grade entries (grade 0 is its row, 1 to 21 are derived), a
// medicament or fifth-class goods is a 1184-byte record, a warrant or valuables the 652-byte
// common part. An id already in the map (from any file) is warned about and skipped; the
// table is loaded once and never replaced.
//
// Storage: each file's records of one shape lie in one block, sized by the rows the file
// keeps, and the map (a hash by id) holds pointers into the blocks; a block never moves or
// grows, so a record handed out stays where it is as long as the table. An equipment record
// is handed out as one block of its 22 grade entries, grade 0 first, since the modules that
// read it step from one grade to the next: the row's block stores its grade 0 as read, and
// the first lookup of the row (goods, equipment, warrant or valuables) makes its 22 entries
// at once, grade 0 copied and the others derived, and publishes them; every later lookup on
// any thread answers from that block. So a row nobody asks for holds 1 KB instead of 22 KB.
// A lookup that cannot allocate the block answers the default record.
#ifndef CLIENT_GAME_CONFIG_CCONFIGGOODS_H
#define CLIENT_GAME_CONFIG_CCONFIGGOODS_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// The file a goods record was read from, in load order.
enum class GoodsShape { Equipment, Medicament, Warrant, Valuables, Xiuyan };

class CConfigGoods : public CConfigLoader {
public:
    CConfigGoods();

    static const int kGrades = 22;

    // slot 7: the record of any class, or the zeroed default goods record; never null.
    const GoodsRecord* GetGoods(int goodsId) const;
    // slot 8: a 1184-byte record (medicament or fifth class) whose class code is 2, else the
    // zeroed default medicament record.
    const MedicamentRecord* GetMedicament(int goodsId) const;
    // slot 9: grade entry 0..21 of a record read from the equipment script whose class code
    // is 1, else the zeroed default entry.
    const EquipmentGradeEntry* GetEquipment(int goodsId, int grade) const;
    // slots 10 and 11: the record when its class code is 3 (4), else the default goods record.
    const GoodsRecord* GetWarrant(int goodsId) const;
    const GoodsRecord* GetValuables(int goodsId) const;
    // slot 81: the grade rate A of grades 1..21, else 0.
    static double GetGoodsRate(int grade);

    // The shape of a stored goods id (false when the map lacks it).
    bool FindShape(int goodsId, GoodsShape* shape) const;
    int Count() const { return static_cast<int>(m_goods.size()); }

    // Derives grades 1 to 21 of entries[] from entries[0].
    static void DeriveGrades(EquipmentGradeEntry* entries);

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    // An equipment row: grade 0 as read, and the 22 grade entries made from it by the first
    // lookup of the row (null before; set once, by whichever lookup came first).
    struct EquipmentRow {
        EquipmentRow() : grades(nullptr) {}
        ~EquipmentRow() { delete[] grades.load(); }
        // The 22 entries, made on the first call; null when they cannot be allocated.
        const EquipmentGradeEntry* Grades() const;

        EquipmentGradeEntry grade0;
        mutable std::atomic<EquipmentGradeEntry*> grades;
    };
    // A stored goods id: its shape and its record in one of the blocks.
    struct Stored {
        GoodsShape shape;
        const EquipmentRow* equipment;         // Equipment
        const MedicamentRecord* medicament;    // Medicament, Xiuyan
        const GoodsRecord* goods;              // Warrant, Valuables
        // The common part of the record as handed out; null when an equipment's grade
        // entries cannot be allocated.
        const GoodsRecord* Common() const;
    };
    const Stored* Find(int goodsId) const;

    std::unordered_map<int, Stored> m_goods;
    std::vector<std::unique_ptr<EquipmentRow[]>> m_equipmentBlocks;
    std::vector<std::unique_ptr<MedicamentRecord[]>> m_medicamentBlocks;
    std::vector<std::unique_ptr<GoodsRecord[]>> m_goodsBlocks;
    GoodsRecord m_defaultGoods;
    EquipmentGradeEntry m_defaultEntry;
    MedicamentRecord m_defaultMedicament;
};

#endif
