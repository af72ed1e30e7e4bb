// Rows cut short before each column, and text in every column: every table of the equipment
// work, card, blood-line, pet, character, mount, MS and guardian spirit loaders reads what is
// there, reads the missing and the non-numeric cells as 0 or "", and never reads past a row
// (under AddressSanitizer); over-long texts are cut inside their fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CConfigActorExp.h"
#include "CConfigActorHeadRes.h"
#include "CConfigAutoRevive.h"
#include "CConfigAvatarTransfer.h"
#include "CConfigBaseInfo.h"
#include "CConfigBloodAppearance.h"
#include "CConfigBloodConflictStateLight.h"
#include "CConfigBloodLine.h"
#include "CConfigChopEquipJingLian.h"
#include "CConfigChopEquipXiangQian.h"
#include "CConfigChopRepair.h"
#include "CConfigChopSkillItemMerge.h"
#include "CConfigChopSmetAttr.h"
#include "CConfigClanPos.h"
#include "CConfigEquipCraveLuck.h"
#include "CConfigEquipDiamond.h"
#include "CConfigExpDegression.h"
#include "CConfigFragmentExchange.h"
#include "CConfigHorse.h"
#include "CConfigHorseAvatar.h"
#include "CConfigMSBaseProp.h"
#include "CConfigMSEffectLevel.h"
#include "CConfigMSExtraSkillProp.h"
#include "CConfigMSQuadrant.h"
#include "CConfigMSRevertGoodsNum.h"
#include "CConfigMSUpgradeProp.h"
#include "CConfigNeiDanBase.h"
#include "CConfigNewDemonInfo.h"
#include "CConfigNewDemonLetter.h"
#include "CConfigNewDemonPropertys.h"
#include "CConfigNewDemonQuanlityInterval.h"
#include "CConfigNewDemonQuanlitySkill.h"
#include "CConfigNewDemonStartEquipment.h"
#include "CConfigOccpPetBookInterval.h"
#include "CConfigPetAddProp.h"
#include "CConfigPetBaseProp.h"
#include "CConfigPetDirection.h"
#include "CConfigPetEquipCuiLian.h"
#include "CConfigPetOccpExp.h"
#include "CConfigPetTitle.h"
#include "CConfigPoweSysInfo.h"
#include "CConfigQichengMergeSkill.h"
#include "CConfigQichengTable.h"
#include "CConfigSamsaraLightEffect.h"
#include "CConfigShanhaiCardInfo.h"
#include "CConfigShanhaiCombine.h"
#include "CConfigTrainAddProp.h"
#include "CConfigUpdateActorExp.h"
#include "CConfigWeaponSoul.h"
#include "ConfigTestSupport.h"
#include "DemoCharacterTables.h"
#include "DemoEquipWork.h"
#include "DemoMSTables.h"
#include "DemoNewDemon.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// What a load found of the row: whether its record is there and, for records without padding
// bytes, the record's bytes (empty otherwise).
struct Loaded {
    // Tests expect this from keyCells; it is set through Keep or, in cases whose table offers no
    // single record to copy, by the load itself.
    bool found = false;
    // Stays empty when no record was found, when the record type has padding or floating-point
    // members, and when a load sets found by hand. Two empty strings compare equal, so such cases
    // are checked by Create's result and found alone.
    std::string bytes;

    // Copies the record's bytes instead of keeping the pointer, because each load builds its table
    // as a local object and the record must outlive it. The record type is deduced from the
    // lookup's return type, so one Loaded serves all tables.
    template <typename Record>
    void Keep(const Record* record) {
        found = record != nullptr;
        bytes.clear();
        // Only types whose equal values have equal bytes may be compared as raw memory. With
        // padding, two records with the same fields could still differ in the unused bytes and
        // fail the test without cause.
        if constexpr (std::has_unique_object_representations_v<Record>) {
            if (record) bytes.assign(reinterpret_cast<const char*>(record), sizeof(Record));
        }
    }
};

// A whole row of the table, its header rows, and a load that answers Create's result and what
// it found of the row's record under key 7.
struct TableCase {
    // Printed in failure messages; the tests run all tables in one loop, so this is what tells
    // which one failed.
    const char* name;
    const char* path;
    // Filler rows written above the data row. It must match what the loader skips: too few and the
    // data row itself is skipped, too many and a filler row is read as data.
    int headerRows;
    // The kind of each cell matters as much as its value: Zeroed and the text test take a column
    // for text or number by looking at the cell here, so a text column must hold a text cell.
    scriptwriter::CseRow row;
    // Builds a fresh table on each call, so no record of an earlier cut can be found by a later
    // one.
    std::function<int(Loaded* out)> load;
    // A cut to fewer cells than this must not find the record, and a cut to this many or more
    // must. The default 1 suits a key in column 0, since no cut is shorter than one cell.
    int keyCells = 1;  // the leading cells the record needs to be found under its key
};

// The first cell is the key and every later column i holds 100 + i: Ints(7, 5) gives 7, 101, 102,
// 103, 104. The differing values make a cell read from the wrong column show up in the record's
// bytes.
scriptwriter::CseRow Ints(int first, int count) {
    scriptwriter::CseRow row;
    row.push_back(first);
    for (int i = 1; i < count; ++i) row.push_back(100 + i);
    return row;
}

// A row of the given cells followed by ints 101, 102, ... up to count cells.
scriptwriter::CseRow Row(scriptwriter::CseRow head, int count) {
    // The fill value follows the column index, so Row({7, 1, "名"}, 5) gives 7, 1, "名", 103, 104. A
    // head that already has count cells or more comes back unchanged, which lets calls be chained
    // around text cells.
    for (int i = static_cast<int>(head.size()); i < count; ++i) head.push_back(100 + i);
    return head;
}

// The tables of the pet, character, mount and MS loaders (a key of 7 where the key is one
// column; the columns a table checks hold values in range).
void AddPetCharacterMountAndMSCases(std::vector<TableCase>* cases) {
    namespace dg = demogen;
    cases->push_back({"pet base properties", dg::kPetBasePropPath, 2, Row({7, 1, "名"}, 15), [](Loaded* out) {
                          CConfigPetBaseProp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // The key 7 sits in column 1, so a row cut to one cell cannot be found under it; hence the 2
    // at the end. The other tables with a key in column 1 are set up the same way.
    cases->push_back({"pet added properties", dg::kPetAddPropPath, 1, Row({1, 7}, 10),
                      [](Loaded* out) {
                          CConfigPetAddProp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    cases->push_back({"pet titles", dg::kPetTitlePath, 1, {7, "称号"}, [](Loaded* out) {
                          CConfigPetTitle t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // Columns 0 to 17 come from Row, the text then lands in column 18 and the last number in
    // column 19. The long-text case for this table relies on the same positions.
    scriptwriter::CseRow direction = Row({7, "方向"}, 18);
    direction.push_back("文");
    direction.push_back(1);
    cases->push_back({"pet directions", dg::kPetDirectionPath, 0, direction, [](Loaded* out) {
                          CConfigPetDirection t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    cases->push_back({"pet experience", dg::kPetOccpExpPath, 0, {1, 7, 70},
                      [](Loaded* out) {
                          CConfigPetOccpExp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    cases->push_back({"book intervals", dg::kOccpPetBookIntervalPath, 1, Row({7}, 25), [](Loaded* out) {
                          CConfigOccpPetBookInterval t;
                          int ok = t.Create();
                          out->Keep(t.GetOccpPetBookInterval(7));
                          return ok;
                      }});
    // The lookup goes through the record map, and count is asked first so that find is
    // dereferenced only when the key is there.
    cases->push_back({"pet refining", dg::kPetEquipCuiLianPath, 0, Row({7, "淬炼"}, 67), [](Loaded* out) {
                          CConfigPetEquipCuiLian t;
                          int ok = t.Create();
                          out->Keep(t.Records().count(7) == 1 ? &t.Records().find(7)->second : nullptr);
                          return ok;
                      }});
    cases->push_back({"actor experience", dg::kActorExpPath, 1, {0, 7, 700},
                      [](Loaded* out) {
                          CConfigActorExp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    // The record is taken by position, not by key, so it is expected from the first cell on
    // although the 7 stands in column 2. Asking for a count of exactly 1 also catches a filler row
    // stored as a record.
    cases->push_back({"head resources", dg::kActorHeadResPath, 1, Row({1, 2, 7}, 9), [](Loaded* out) {
                          CConfigActorHeadRes t;
                          int ok = t.Create();
                          out->Keep(t.Count() == 1 ? t.At(0) : nullptr);
                          return ok;
                      }});
    // Counts the revives stored under 1, the value of column 0, and does not keep a record. The
    // bytes stay empty, so this case checks the result and the presence only.
    cases->push_back({"automatic revives", dg::kAutoRevivePath, 0, {1, 7, "复活"}, [](Loaded* out) {
                          CConfigAutoRevive t;
                          int ok = t.Create();
                          out->found = t.GetAutoReviveCount(1) == 1;
                          return ok;
                      }});
    cases->push_back({"avatar transfers", dg::kAvatarTransferPath, 0, Row({0, 7}, 9),
                      [](Loaded* out) {
                          CConfigAvatarTransfer t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    cases->push_back({"experience degression", dg::kExpDegressionPath, 1, Row({0, 7}, 19),
                      [](Loaded* out) {
                          CConfigExpDegression t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    // Three leading cells and ten groups of 15 cells, 14 numbers and a name, make 153 cells. The
    // first name is in column 3 + 14 = 17, the next in column 32.
    scriptwriter::CseRow train = {7, 1, 2};
    for (int g = 0; g < 10; ++g) {
        // Numbers differ between groups as well as inside one: group 2 holds 200 to 213. Mixing up
        // two groups while reading therefore changes the record.
        for (int i = 0; i < 14; ++i) train.push_back(g * 100 + i);
        train.push_back("修炼");
    }
    cases->push_back({"training bonuses", dg::kTrainAddPropPath, 1, train, [](Loaded* out) {
                          CConfigTrainAddProp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    cases->push_back({"update experience", dg::kUpdateActorExpPath, 1, {0, 7, 700},
                      [](Loaded* out) {
                          CConfigUpdateActorExp t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    // The only record is taken by position, so it is expected at every cut, however few cells are
    // left.
    cases->push_back({"samsara light effects", dg::kSamsaraLightEffectPath, 0, Row({7}, 6), [](Loaded* out) {
                          CConfigSamsaraLightEffect t;
                          int ok = t.Create();
                          out->Keep(t.Count() == 1 ? t.At(0) : nullptr);
                          return ok;
                      }});
    // Takes the first record of the map whatever its key is; the count of 1 guards the dereference
    // of begin.
    cases->push_back({"clan positions", dg::kClanPosPath, 0, Row({7, 2}, 7), [](Loaded* out) {
                          CConfigClanPos t;
                          int ok = t.Create();
                          out->Keep(t.Count() == 1 ? &t.Records().begin()->second : nullptr);
                          return ok;
                      }});
    // Text cells stand in columns 1, 3, 4, 7 and 8 and numbers in the rest, so cuts fall before,
    // between and after the texts. The long-text cases use the same row.
    cases->push_back({"base information", dg::kBaseInfoPath, 0,
                      {7, "元宝", 2, "文", "文", 5, 6, "甲", "乙", 9, 10, 11, 12}, [](Loaded* out) {
                          CConfigBaseInfo t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // Ten cells from Row and then the text in column 10, the last of the row.
    scriptwriter::CseRow horse = Row({7, "骏马"}, 10);
    horse.push_back("文");
    cases->push_back({"horses", dg::kHorsePath, 0, horse, [](Loaded* out) {
                          CConfigHorse t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    cases->push_back({"horse avatars", dg::kHorseAvatarPath, 0, Row({0, 7}, 14),
                      [](Loaded* out) {
                          CConfigHorseAvatar t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      },
                      2});
    cases->push_back({"qicheng records", dg::kQichengTablePath, 0, Row({7, "黑虎"}, 8), [](Loaded* out) {
                          CConfigQichengTable t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // Row is called again after each text to go on filling: numbers in 3 to 17, a text in 18,
    // numbers in 19 to 21, a text in 22 and numbers in 23 to 39. Adding a cell anywhere shifts
    // every column behind it.
    scriptwriter::CseRow neidan = Row({1, "内丹", 7}, 18);
    neidan.push_back("文");
    neidan = Row(neidan, 22);
    neidan.push_back("文");
    neidan = Row(neidan, 40);
    // The lookup takes both the 1 of column 0 and the 7 of column 2, so two cells are not enough
    // to find the record.
    cases->push_back({"neidan records", dg::kNeiDanBasePath, 0, neidan,
                      [](Loaded* out) {
                          CConfigNeiDanBase t;
                          int ok = t.Create();
                          out->Keep(t.GetNeiDanBase(1, 7, nullptr));
                          return ok;
                      },
                      3});  // the level key is column 2
    scriptwriter::CseRow merge = {7, "精炼符", 2, "文"};
    cases->push_back({"item merges", dg::kChopSkillItemMergePath, 0, Row(merge, 15), [](Loaded* out) {
                          CConfigChopSkillItemMerge t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // The record is expected at every cut, also at one or two cells, where column 2 is gone and
    // reads 0. The lookup with 5 has to succeed there too, which is why keyCells stays 1.
    cases->push_back({"qicheng merge skills", dg::kQichengMergeSkillPath, 0, Row({7, 0, 5}, 56), [](Loaded* out) {
                          CConfigQichengMergeSkill t;
                          int ok = t.Create();
                          out->Keep(t.GetQichengMergeSkill(7, 5));  // key 5, or key 0 when cut short
                          return ok;
                      }});
    cases->push_back({"MS effect levels", dg::kMSEffectLevelPath, 1, Row({7, "强化"}, 92), [](Loaded* out) {
                          CConfigMSEffectLevel t;
                          int ok = t.Create();
                          out->Keep(t.Find(7));
                          return ok;
                      }});
    // All three arguments of the lookup are cells of the row, in column order. A row cut to two
    // cells reads the last one as 0 and is not found under 7.
    cases->push_back({"MS upgrades", dg::kMSUpgradePath, 1, Row({1, 3, 7}, 14),
                      [](Loaded* out) {
                          CConfigMSUpgradeProp t;
                          int ok = t.Create();
                          out->Keep(t.GetMSUpgradeProp(1, 3, 7));
                          return ok;
                      },
                      3});  // stage, level and id
    // No lookup is made and no bytes are kept; the case checks that Create answers 1 for each cut
    // without reading past the row.
    cases->push_back({"MS quadrants", dg::kMSQuadrantPath, 0, Row({1, "乾"}, 13), [](Loaded* out) {
                          CConfigMSQuadrant t;
                          out->found = true;  // every cut names quadrant 1
                          return t.Create();
                      }});
    // The key is a pair made of columns 0 and 1, so both must be there. With 203 cells this row
    // gives the largest number of cuts.
    cases->push_back({"MS base properties", dg::kMSBasePropPath, 2, Row({1, 7, 0}, 203),
                      [](Loaded* out) {
                          CConfigMSBaseProp t;
                          int ok = t.Create();
                          out->Keep(t.Find(std::make_pair(1, 7)));
                          return ok;
                      },
                      2});
    // The null check comes before the test for an empty list. Cut to one or two cells, column 2
    // reads 0 and no entry is expected; from three cells on, its 102 makes one.
    cases->push_back({"MS special skills", dg::kMSSpecialSkillPropPath, 0, Row({7}, 137),
                      [](Loaded* out) {
                          CConfigMSSpecialSkillProp t;
                          int ok = t.Create();
                          out->found = t.Entries(7, 1) != nullptr && !t.Entries(7, 1)->empty();
                          return ok;
                      },
                      3});  // the first group's id is column 2
    // Map(1) is chosen by a leading cell and 7 is the key inside it, from column 2. Only the key's
    // presence is checked, not the 70 stored with it.
    cases->push_back({"MS goods given back", dg::kMSRevertGoodsNumPath, 0, {1, 1, 7, 70},
                      [](Loaded* out) {
                          CConfigMSRevertGoodsNum t;
                          int ok = t.Create();
                          out->found = t.Map(1).count(7) == 1;
                          return ok;
                      },
                      3});

    // The guardian spirit's tables from row 1 (their skill table ends its parse at a quality
    // outside 1..5, so a cut skill row is a refused load: its own suite covers it).
    cases->push_back({"guardian levels", dg::kNewDemonInfoPath, 1, Row({7}, 6), [](Loaded* out) {
                          CConfigNewDemonInfo t;
                          int ok = t.Create(dg::kNewDemonInfoPath);
                          out->Keep(t.GetDemonInfo(7));
                          return ok;
                      }});
    scriptwriter::CseRow property = {7, "力量", "说明"};
    cases->push_back({"guardian properties", dg::kNewDemonPropertysPath, 1, Row(property, 29), [](Loaded* out) {
                          CConfigNewDemonPropertys t;
                          int ok = t.Create(dg::kNewDemonPropertysPath);
                          out->Keep(t.GetDemonProperty(7));
                          return ok;
                      }});
    // Numbers fill columns 0 to 13 and the two texts take 14 and 15, so the last two cuts each
    // take away one text.
    scriptwriter::CseRow ring = Row({7, 2}, 14);
    ring.push_back("星环");
    ring.push_back("文");
    cases->push_back({"guardian star rings", dg::kNewDemonStartEquipmentPath, 1, ring, [](Loaded* out) {
                          CConfigNewDemonStartEquipment t;
                          int ok = t.Create(dg::kNewDemonStartEquipmentPath);
                          out->Keep(t.GetStarRingItem(7));
                          return ok;
                      }});
    cases->push_back({"guardian letters", dg::kNewDemonLetterPath, 1, Row({5, "书简"}, 15), [](Loaded* out) {
                          CConfigNewDemonLetter t;
                          out->found = true;  // the five letters are always there
                          return t.Create(dg::kNewDemonLetterPath);
                      }});
    // Found is set by hand because the grid exists whether or not a row was read; Create's result
    // is what this case checks.
    cases->push_back({"guardian quality intervals", dg::kNewDemonQuanlityIntervalPath, 1, Row({5}, 6),
                      [](Loaded* out) {
                          CConfigNewDemonQuanlityInterval t;
                          out->found = true;  // a fixed grid
                          return t.Create(dg::kNewDemonQuanlityIntervalPath);
                      }});
    // Cut to 3 cells there are (3 - 2) / 2 = 0 pairs and the list is empty; 4 and 5 cells give one
    // pair, 6 give two. The record therefore counts as found from 4 cells on.
    cases->push_back({"guardian quality skills", dg::kNewDemonQuanlitySkillPath, 1, {5, 2, 51, 60, 52, 40},
                      [](Loaded* out) {
                          CConfigNewDemonQuanlitySkill t;
                          int ok = t.Create(dg::kNewDemonQuanlitySkillPath);
                          out->found = !t.List(5)->empty();
                          return ok;
                      },
                      4});  // only whole pairs are read: (cells - 2) / 2
}

// Builds the whole list anew for each test. The loads capture nothing, so a case can be copied and
// run in any order.
std::vector<TableCase> Cases() {
    std::vector<TableCase> cases;
    // The first cell is 1 and the key 7 comes third, after a text, so cuts to one and two cells
    // must not find the record.
    cases.push_back({"fragment exchange", demogen::kFragmentExchangePath, 2, {1, "名", 7, 1, 2, 3, 4, 5, 6, 7},
                     [](Loaded* out) {
                         CConfigFragmentExchange t;
                         int ok = t.Create();
                         out->Keep(t.GetFragmentExchange(7));
                         return ok;
                     },
                     3});  // the sale id is column 2
    cases.push_back({"gems", demogen::kEquipDiamondPath, 0, Ints(7, 17), [](Loaded* out) {
                         CConfigEquipDiamond t;
                         int ok = t.Create();
                         out->Keep(t.GetEquipDiamond(7));
                         return ok;
                     }});
    cases.push_back({"smelting attributes", demogen::kChopSmetAttrPath, 0, Ints(7, 12), [](Loaded* out) {
                         CConfigChopSmetAttr t;
                         int ok = t.Create();
                         out->Keep(t.Records().count(7) == 1 ? &t.Records().find(7)->second : nullptr);
                         return ok;
                     }});
    // Seven numbers in columns 0 to 6 and the text in column 7. The 1 passed to the lookup is not
    // read from the row, whose column 1 holds 101, so a row of a single cell is still found.
    scriptwriter::CseRow inlay = Ints(7, 7);
    inlay.push_back("镶嵌");
    cases.push_back({"inlays", demogen::kChopEquipXiangQianPath, 0, inlay, [](Loaded* out) {
                         CConfigChopEquipXiangQian t;
                         int ok = t.Create();
                         out->Keep(t.GetChopEquipXiangQian(1, 7));
                         return ok;
                     }});
    cases.push_back({"refining", demogen::kChopEquipJingLianPath, 0, Ints(7, 59), [](Loaded* out) {
                         CConfigChopEquipJingLian t;
                         int ok = t.Create();
                         out->Keep(t.Records().count(7) == 1 ? &t.Records().find(7)->second : nullptr);
                         return ok;
                     }});
    cases.push_back({"repair", demogen::kChopRepairPath, 0, Ints(7, 2), [](Loaded* out) {
                         CConfigChopRepair t;
                         int ok = t.Create();
                         out->Keep(t.GetChopRepair(7));
                         return ok;
                     }});
    cases.push_back({"power system", demogen::kPoweSysInfoPath, 0, {7, 1, 2, "神力"}, [](Loaded* out) {
                         CConfigPoweSysInfo t;
                         int ok = t.Create();
                         out->Keep(t.GetPoweSysInfo(7));
                         return ok;
                     }});
    // At(0) is read only after Count has shown that there is one record. The check of values[0]
    // stands in for a lookup by key, since the record is taken by position.
    cases.push_back({"carving luck", demogen::kEquipCraveLuckPath, 0, Ints(7, 5), [](Loaded* out) {
                         CConfigEquipCraveLuck t;
                         int ok = t.Create();
                         out->Keep(t.Count() == 1 && t.At(0)->values[0] == 7 ? t.At(0) : nullptr);
                         return ok;
                     }});
    // The fill loop starts at 3 because the head already takes columns 0 to 2; each later column
    // up to 29 holds its own index, 30 cells in all.
    scriptwriter::CseRow combine = {7, "组合", 1};
    for (int c = 3; c < 30; ++c) combine.push_back(c);
    cases.push_back({"card combinations", demogen::kShanhaiCombinePath, 0, combine, [](Loaded* out) {
                         CConfigShanhaiCombine t;
                         int ok = t.Create();
                         out->Keep(t.GetShanhaiCombine(7));
                         return ok;
                     }});
    cases.push_back({"cards", demogen::kShanhaiCardPath, 0, {7, "卡", 1, 2, 3, 4, 5, 6, "甲", "乙"}, [](Loaded* out) {
                         CConfigShanhaiCardInfo t;
                         int ok = t.Create();
                         out->Keep(t.GetShanhaiCard(7));
                         return ok;
                     }});
    // The semicolon list is one text cell in column 3. Cuts take away whole cells, so the loader
    // sees either the full list or none, which Zeroed writes as "".
    cases.push_back({"blood lines", demogen::kBloodLinePath, 0, {7, 1, "血", "1;2;3;4", 0, 5, 6, 7, 8, "说@@明", "文"},
                     [](Loaded* out) {
                         CConfigBloodLine t;
                         int ok = t.Create();
                         out->Keep(t.GetBloodLine(7));
                         return ok;
                     }});
    cases.push_back({"appearances", demogen::kBloodAppearancePath, 0, Ints(7, 15), [](Loaded* out) {
                         CConfigBloodAppearance t;
                         int ok = t.Create();
                         out->Keep(t.GetBloodAppearance(7));
                         return ok;
                     }});
    cases.push_back({"conflict lights", demogen::kBloodConflictLightPath, 0, {7, 70}, [](Loaded* out) {
                         CConfigBloodConflictStateLight t;
                         int ok = t.Create();
                         out->Keep(t.Find(7));
                         return ok;
                     }});
    // The experience table: the souls come from the demo, the row is soul 30101's.
    scriptwriter::CseRow exp = {"魂", 30101};
    // Sixty levels after the two leading cells make 62 cells. The lookup reads level 0, whose cell
    // is column 2.
    for (int level = 0; level < 60; ++level) exp.push_back(level);
    cases.push_back({"soul experience", demogen::kWeaponSoulExpPath, 1, exp, [](Loaded* out) {
                         CConfigWeaponSoul t;
                         int ok = t.Create();
                         out->Keep(t.GetWeaponSoulDev(30101, 0));
                         return ok;
                     }});
    AddPetCharacterMountAndMSCases(&cases);
    return cases;
}

// Each test gets a scratch directory, a script manager and a full set of demo scripts. A case then
// overwrites only the script of its own table, so tables that depend on others still load.
class ShortRows : public ::testing::Test {
protected:
    ShortRows() : m_dir("short_rows") {}
    // The demo scripts are written before any case runs, because the soul experience case needs
    // the souls they hold. A failure here is fatal, so gtest skips the test body.
    void SetUp() override {
        ASSERT_NE(m_scope.Manager(), nullptr);
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
    }
    // The scope is released explicitly while the other members still exist. gtest calls this also
    // after a fatal failure in SetUp.
    void TearDown() override { m_scope.Release(); }

    // Replaces the table's script with the filler rows and this one data row, so a load can find
    // at most that row's record. It returns void because the fatal ASSERT macros require it.
    void Write(const TableCase& c, const scriptwriter::CseRow& row) {
        scriptwriter::CseWriter table;
        for (int h = 0; h < c.headerRows; ++h) table.AddRow({"header", "x"});
        table.AddRow(row);
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", c.path, table, &error)) << c.name << ": " << error;
    }

    // Declared first, so it is built before the script manager's scope and the trace capture and
    // destroyed after them.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// The same row with the cells from `from` on written out as 0, or "" where the row holds text.
scriptwriter::CseRow Zeroed(const scriptwriter::CseRow& row, size_t from) {
    // Works on a copy with the same number of cells, which is the point of the comparison: the
    // loader sees every column, only emptied. For {7, 70} and from = 1 the result is {7, 0}; a
    // from equal to the size changes nothing.
    scriptwriter::CseRow out = row;
    for (size_t i = from; i < out.size(); ++i)
        out[i] = out[i].GetKind() == scriptwriter::CseCell::Text ? scriptwriter::CseCell("") : scriptwriter::CseCell(0);
    return out;
}

// Each cut is loaded twice, as a short row and as a full-length row with the same cells emptied,
// and the two records must agree. This needs no knowledge of the record's layout or of which
// column fills which field.
TEST_F(ShortRows, EveryCutReadsWhatIsThere) {
    for (const TableCase& c : Cases()) {
        // Starts at 1, so column 0 is always there, and ends at the full size. In that last round
        // Zeroed changes nothing and both loads read the complete row.
        for (size_t cut = 1; cut <= c.row.size(); ++cut) {
            // Takes the first cut cells as a new row, so the script itself has fewer columns
            // instead of empty ones.
            scriptwriter::CseRow row(c.row.begin(), c.row.begin() + static_cast<long>(cut));
            Write(c, row);
            Loaded cutShort;
            // A short row must not fail the load: Create answers 1 even where the record cannot be
            // found under its key.
            EXPECT_EQ(c.load(&cutShort), 1) << c.name << " cut to " << cut;
            // A shorter row than the key's cells is stored under another key (or skipped); the
            // experience table's soul is the demo's.
            EXPECT_EQ(cutShort.found, static_cast<int>(cut) >= c.keyCells) << c.name << " cut to " << cut;
            // The record holds the cells that are there, and 0 or "" for those cut off: the same
            // record as the whole row with those cells written as 0 or "".
            Write(c, Zeroed(c.row, cut));
            // The second load reads the same path, which the Write above has just overwritten;
            // swapping these steps would compare a load with itself.
            Loaded whole;
            EXPECT_EQ(c.load(&whole), 1) << c.name << " zeroed from " << cut;
            // With {1, 7, ...} cut to one cell, the zeroed row has key 0 and the lookup for 7 says
            // nothing about it. Only the results of the two loads are checked for such cuts.
            if (static_cast<int>(cut) < c.keyCells) continue;  // zeroed key cells name a record
            EXPECT_EQ(cutShort.found, whole.found) << c.name << " cut to " << cut;
            // Compared inside EXPECT_TRUE so that a failure prints the table and the cut instead
            // of raw record bytes.
            EXPECT_TRUE(cutShort.bytes == whole.bytes) << c.name << " cut to " << cut;
        }
    }
}

// Loads a row of texts and then a row that holds what those texts should read as, and compares the
// two. Found is compared between the loads, not with true, because a key outside column 0 becomes
// 0 in both.
TEST_F(ShortRows, TextInEveryColumnReadsZero) {
    for (const TableCase& c : Cases()) {
        scriptwriter::CseRow row = c.row;
        // Column 0 keeps its value, so tables keyed by it still find their record and have bytes
        // to compare.
        for (size_t i = 1; i < row.size(); ++i) row[i] = scriptwriter::CseCell("文字");
        Write(c, row);
        Loaded text;
        EXPECT_EQ(c.load(&text), 1) << c.name;
        // A numeric column reads 0 from the text; a text column keeps it.
        scriptwriter::CseRow expected = c.row;
        // The kind comes from the original cell: {7, 1, 2, "神力"} is expected to read as {7, 0, 0,
        // "文字"}.
        for (size_t i = 1; i < expected.size(); ++i)
            expected[i] = expected[i].GetKind() == scriptwriter::CseCell::Text ? scriptwriter::CseCell("文字")
                                                                               : scriptwriter::CseCell(0);
        Write(c, expected);
        Loaded zeros;
        EXPECT_EQ(c.load(&zeros), 1) << c.name;
        EXPECT_EQ(text.found, zeros.found) << c.name;
        EXPECT_TRUE(text.bytes == zeros.bytes) << c.name;
    }
}

// The comparisons above see the records' bytes: most records take part.
TEST_F(ShortRows, MostRecordsAreComparedByTheirBytes) {
    int compared = 0, all = 0;
    // Names the tables without bytes, so a failure shows which ones dropped out of the comparison.
    std::string others;
    for (const TableCase& c : Cases()) {
        Write(c, c.row);
        Loaded l;
        EXPECT_EQ(c.load(&l), 1) << c.name;
        ++all;
        if (!l.bytes.empty()) ++compared;
        else others += std::string(" ") + c.name + ";";
    }
    // At least two thirds, written without a division to avoid rounding. With the 49 cases listed
    // above, 33 compared records pass (99 against 98) and 32 do not (96).
    EXPECT_GE(compared * 3, all * 2) << compared << " of " << all << ", not:" << others;
}

// ---- over-long texts ---------------------------------------------------------------------

// A text of one ASCII byte and 300 two-byte GBK characters (601 bytes), in one column of a row.
struct LongTextCase {
    const char* name;
    const char* path;
    int headerRows;
    // May hold "" or a short text in that column; the test overwrites the cell before writing the
    // script.
    scriptwriter::CseRow row;  // the long text goes into column
    // Zero-based. It is also printed on failure, since several cases of one table share a name.
    int column;
    // An upper bound, not the exact length: a character that would straddle it is dropped whole.
    // The field itself must be larger than this, which leaves room for the terminator.
    int kept;                  // the bytes the field keeps at most
    // Loads the table and copies the whole field (all its bytes) of the row's record.
    std::function<int(std::string* field)> load;
};

// N is deduced from the array, so the copy covers the whole field. Building the string from the
// pointer alone would stop at the first zero and hide leftover bytes behind the terminator.
template <size_t N>
std::string FieldBytes(const char (&field)[N]) {
    return std::string(field, N);
}

std::vector<LongTextCase> LongTextCases() {
    namespace dg = demogen;
    std::vector<LongTextCase> cases;
    auto petBase = [](std::string* f) {
        CConfigPetBaseProp t;
        int ok = t.Create();
        // When the record is not found the output stays empty, and the test's size check then
        // stops there. The other loads below work the same way.
        if (const PetBasePropEntry* e = t.GetPetBaseProp(7, 1)) *f = FieldBytes(e->name);
        return ok;
    };
    cases.push_back({"pet base name", dg::kPetBasePropPath, 2, {7, 1, ""}, 2, 31, petBase});
    // Nine bytes are "a" and four whole characters, 1 + 4 * 2.
    cases.push_back({"pet title, 9 in 12", dg::kPetTitlePath, 1, {7, ""}, 1, 9, [](std::string* f) {
                         CConfigPetTitle t;
                         int ok = t.Create();
                         if (const PetTitleRecord* r = t.GetPetTitle(7)) *f = FieldBytes(r->title);
                         return ok;
                     }});
    scriptwriter::CseRow direction = Row({7, "方向"}, 18);
    direction.push_back("文");
    direction.push_back(1);
    cases.push_back({"pet direction name", dg::kPetDirectionPath, 0, direction, 1, 31, [](std::string* f) {
                         CConfigPetDirection t;
                         int ok = t.Create();
                         if (const PetDirectionRecord* r = t.GetPetDirection(7)) *f = FieldBytes(r->name);
                         return ok;
                     }});
    // The same row as the name case above, but the long text goes into column 18, the text behind
    // the 18 cells from Row. Only one column is over-long at a time.
    cases.push_back({"pet direction text", dg::kPetDirectionPath, 0, direction, 18, 511, [](std::string* f) {
                         CConfigPetDirection t;
                         int ok = t.Create();
                         if (const PetDirectionRecord* r = t.GetPetDirection(7)) *f = FieldBytes(r->text);
                         return ok;
                     }});
    cases.push_back({"pet refining name", dg::kPetEquipCuiLianPath, 0, Row({7, ""}, 67), 1, 63, [](std::string* f) {
                         CConfigPetEquipCuiLian t;
                         int ok = t.Create();
                         auto it = t.Records().find(7);
                         if (it != t.Records().end()) *f = FieldBytes(it->second.name);
                         return ok;
                     }});
    // The first argument is the value of column 0, the second the position among the entries
    // stored under it, here the first.
    cases.push_back({"automatic revive text", dg::kAutoRevivePath, 0, {1, 7, ""}, 2, 31, [](std::string* f) {
                         CConfigAutoRevive t;
                         int ok = t.Create();
                         if (const AutoReviveEntry* e = t.GetAutoRevive(1, 0)) *f = FieldBytes(e->text);
                         return ok;
                     }});
    scriptwriter::CseRow train = {7, 1, 2};
    for (int g = 0; g < 10; ++g) {
        for (int i = 0; i < 14; ++i) train.push_back(g * 100 + i);
        train.push_back("修炼");
    }
    // Column 17 is the name of the first group: three leading cells and 14 numbers come before it.
    cases.push_back({"training bonus name", dg::kTrainAddPropPath, 1, train, 17, 31, [](std::string* f) {
                         CConfigTrainAddProp t;
                         int ok = t.Create();
                         if (const TrainAddPropEntry* e = t.GetTrainAddProp(7, 1)) *f = FieldBytes(e->name);
                         return ok;
                     }});
    const scriptwriter::CseRow baseInfo = {7, "元宝", 2, "文", "文", 5, 6, "甲", "乙", 9, 10, 11, 12};
    // One entry for each text column of the row, with a function that picks the matching field.
    // Lambdas without captures convert to these plain function pointers.
    struct BaseText {
        int column, kept;
        std::string (*field)(const BaseInfoRecord& r);
    } baseTexts[] = {
        {1, 31, [](const BaseInfoRecord& r) { return FieldBytes(r.text1); }},
        {3, 127, [](const BaseInfoRecord& r) { return FieldBytes(r.text3); }},
        {4, 127, [](const BaseInfoRecord& r) { return FieldBytes(r.text4); }},
        {7, 31, [](const BaseInfoRecord& r) { return FieldBytes(r.text7); }},
        {8, 31, [](const BaseInfoRecord& r) { return FieldBytes(r.text8); }},
    };
    for (const BaseText& b : baseTexts) {
        // Copied into a local so that the load captures the pointer by value. The table of fields
        // is local to this function and is gone by the time the test runs the load.
        std::string (*field)(const BaseInfoRecord&) = b.field;
        cases.push_back({"base information text", dg::kBaseInfoPath, 0, baseInfo, b.column, b.kept, [field](std::string* f) {
                             CConfigBaseInfo t;
                             int ok = t.Create();
                             if (const BaseInfoRecord* r = t.GetBaseInfo(7)) *f = field(*r);
                             return ok;
                         }});
    }
    scriptwriter::CseRow horse = Row({7, "骏马"}, 10);
    horse.push_back("文");
    cases.push_back({"horse name", dg::kHorsePath, 0, horse, 1, 31, [](std::string* f) {
                         CConfigHorse t;
                         int ok = t.Create();
                         if (const HorseRecord* r = t.GetHorse(7)) *f = FieldBytes(r->name);
                         return ok;
                     }});
    cases.push_back({"horse text", dg::kHorsePath, 0, horse, 10, 255, [](std::string* f) {
                         CConfigHorse t;
                         int ok = t.Create();
                         if (const HorseRecord* r = t.GetHorse(7)) *f = FieldBytes(r->text);
                         return ok;
                     }});
    cases.push_back({"qicheng name", dg::kQichengTablePath, 0, Row({7, ""}, 8), 1, 31, [](std::string* f) {
                         CConfigQichengTable t;
                         int ok = t.Create();
                         if (const QichengRecord* r = t.GetQicheng(7)) *f = FieldBytes(r->name);
                         return ok;
                     }});
    scriptwriter::CseRow neidan = Row({1, "内丹", 7}, 18);
    neidan.push_back("文");
    neidan = Row(neidan, 22);
    neidan.push_back("文");
    neidan = Row(neidan, 40);
    // The same arrangement as for the base information texts. The columns 1, 18 and 22 must match
    // where the row built above puts its texts.
    struct NeiDanText {
        int column, kept;
        std::string (*field)(const NeiDanBaseRecord& r);
    } neidanTexts[] = {
        {1, 16, [](const NeiDanBaseRecord& r) { return std::string(r.name, sizeof r.name); }},
        {18, 127, [](const NeiDanBaseRecord& r) { return std::string(r.text1, sizeof r.text1); }},
        {22, 127, [](const NeiDanBaseRecord& r) { return std::string(r.text2, sizeof r.text2); }},
    };
    // Makes one case for each field, each with the full row, so the fields not under test keep
    // their short texts.
    for (const NeiDanText& n : neidanTexts) {
        std::string (*field)(const NeiDanBaseRecord&) = n.field;
        cases.push_back({"neidan text", dg::kNeiDanBasePath, 0, neidan, n.column, n.kept, [field](std::string* f) {
                             CConfigNeiDanBase t;
                             int ok = t.Create();
                             if (const NeiDanBaseRecord* r = t.GetNeiDanBase(1, 7, nullptr)) *f = field(*r);
                             return ok;
                         }});
    }
    const scriptwriter::CseRow merge = Row({7, "精炼符", 2, "文"}, 15);
    cases.push_back({"item merge name", dg::kChopSkillItemMergePath, 0, merge, 1, 31, [](std::string* f) {
                         CConfigChopSkillItemMerge t;
                         int ok = t.Create();
                         if (const ChopSkillItemMergeRecord* r = t.GetChopSkillItemMerge(7)) *f = FieldBytes(r->name);
                         return ok;
                     }});
    cases.push_back({"item merge text", dg::kChopSkillItemMergePath, 0, merge, 3, 31, [](std::string* f) {
                         CConfigChopSkillItemMerge t;
                         int ok = t.Create();
                         if (const ChopSkillItemMergeRecord* r = t.GetChopSkillItemMerge(7)) *f = FieldBytes(r->text3);
                         return ok;
                     }});
    cases.push_back({"MS effect level text", dg::kMSEffectLevelPath, 1, Row({7, ""}, 92), 1, 127, [](std::string* f) {
                         CConfigMSEffectLevel t;
                         int ok = t.Create();
                         // Find is asked first because the result of the getter is dereferenced
                         // without a check of its own.
                         if (t.Find(7)) *f = FieldBytes(t.GetMSEffectLevel(7)->text);
                         return ok;
                     }});
    return cases;
}

// Each text kept to n bytes: cut on a character boundary, terminated, the rest of its field zero.
TEST_F(ShortRows, OverLongTextsAreCutOnACharacterInsideTheirFields) {
    // The single leading byte puts every character on an odd offset, so a cut at an even length
    // would split one. Without it, even limits would never test the character boundary.
    std::string text = "a";
    for (int i = 0; i < 300; ++i) text += "长";
    for (const LongTextCase& c : LongTextCases()) {
        scriptwriter::CseRow row = c.row;
        // Only this cell changes; the other columns keep valid values, so the record is still
        // found under its key.
        row[static_cast<size_t>(c.column)] = scriptwriter::CseCell(text);
        scriptwriter::CseWriter table;
        for (int h = 0; h < c.headerRows; ++h) table.AddRow({"header", "x"});
        table.AddRow(row);
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", c.path, table, &error)) << c.name << ": " << error;
        std::string field;
        EXPECT_EQ(c.load(&field), 1) << c.name << " " << c.column;
        // Fatal, because a record that was not found leaves the field empty and the substr calls
        // below would throw. It also shows that the field has at least one byte beyond the kept
        // ones.
        ASSERT_GT(field.size(), static_cast<size_t>(c.kept)) << c.name << " " << c.column;
        // "a" and whole two-byte characters: the longest such prefix of at most kept bytes
        size_t keep = static_cast<size_t>(c.kept % 2 ? c.kept : c.kept - 1);
        EXPECT_EQ(field.substr(0, keep), text.substr(0, keep)) << c.name << " " << c.column;
        // Covers the terminator and every byte behind it, so neither half a character nor old
        // contents may remain in the field.
        EXPECT_EQ(field.substr(keep), std::string(field.size() - keep, '\0')) << c.name << " " << c.column;
    }
}

}  // namespace
