/*
 * Fills the view data with the demo's skill displays: magic records that describe effect sprites,
 * and view records that name those magics by id. Two small builders shape the records, and one
 * function appends them table by table to the caller's lists. A view record and its magics are
 * tied only by equal numbers, so an id changed on one side must be changed on the other.
 */
#include "DemoSkillViews.h"

#include "DemoMagic.h"

namespace demogen {

namespace {

// A magic.res record with the keys of every effect reader.
KeyedDef SkillMagic(int id, int life, int dirs, int framesPerDir) {
    // Only life, directions and frames per direction vary; the other keys are the same for every
    // caller. Keys that only some magics need, such as LoopNum, are appended by the caller.
    return KeyedDef{"magic", id,
                    {{"Anchor", {32, 48}},
                     {"Offset", {0, -16}},
                     {"Delay", {50}},
                     {"LayerValue", {1}},
                     {"Life", {life}},
                     {"LoopStartIndex", {1}},
                     {"LoopEndIndex", {2}},
                     {"nDir", {dirs}},
                     {"FramesPerDir", {framesPerDir}},
                     {"StepOffset", {0, 4}}}};
}

// Table 0 keeps its keys per level, so the record's own key list stays empty. Tables 1 to 3 do the
// reverse: own keys, no levels.
SkillViewDef Skill(int id, std::vector<KeyList> levels) { return SkillViewDef{0, id, KeyList(), std::move(levels)}; }

}  // namespace

// Appends without clearing or looking for duplicates, so a second call on the same data would add
// every record again.
void AddDemoSkillViews(ViewDataDef* data) {
    ViewDataDef& d = *data;
    for (int id : {2301, 2302, 2304, 2307, 2310, 2311, 2312, 2313, 2315})
        d.magics.push_back(SkillMagic(id, 0, 1, 1));
    d.magics.push_back(SkillMagic(2303, 0, 8, 1));   // projectile: 8 directions of a frame (the 8-frame effect)
    d.magics.push_back(SkillMagic(2306, 8, 8, 1));   // circle sprite: 8 directions of a frame
    d.magics.push_back(SkillMagic(2314, 20, 1, 8));  // footprint

    // Table 0: the skills.
    d.skillViews.push_back(Skill(0, {KeyList()}));
    d.skillViews.push_back(Skill(4, {{{"Ex_MagicIDRun", {2301}},
                                      {"Ex_MagicIDExplode", {2302}},
                                      {"Ex_nLoopTime", {0}},
                                      {"Base_MagicIDBeHit", {2307}}}}));
    // One empty key list still counts as a level: the skill has a record that names no magic.
    d.skillViews.push_back(Skill(7, {KeyList()}));
    d.skillViews.push_back(Skill(69, {KeyList()}));
    // Levels count from 1, so a cast at level 2 takes the second list, the one with Ex_FlyTileTime
    // 40.
    d.skillViews.push_back(Skill(8, {{{"Ex_MagicIDRun", {kDemoMagicDart8}}, {"Ex_MagicIDExplode", {kDemoMagicBurst}}},
                                     {{"Ex_MagicIDRun", {kDemoMagicDart8}},
                                      {"Ex_MagicIDExplode", {kDemoMagicBurst}},
                                      {"Ex_FlyTileTime", {40}}}}));
    d.skillViews.push_back(Skill(30, {{{"Ex_MagicIDRun", {kDemoMagicRain}},
                                       {"Ex_Width", {3}},
                                       {"Ex_Delay", {100}},
                                       {"Ex_nLoopTime", {1500}},
                                       {"Base_MagicIDBeHit", {2307}}}}));
    d.skillViews.push_back(Skill(23, {{{"Ex_MagicIDRun", {kDemoMagicRain}}, {"Ex_Delay", {150}}, {"Ex_Time", {4}}}}));
    d.skillViews.push_back(Skill(92, {{{"Ex_Delay", {80}}, {"Ex_nLoopTime", {1200}}}}));
    d.skillViews.push_back(Skill(94, {{{"Ex_MagicIDRun", {kDemoMagicDart8}},
                                       {"Ex_MagicIDExplode", {kDemoMagicBurst}},
                                       {"Ex_Width", {3}},
                                       {"Ex_Delay", {60}}}}));
    for (int id : {1, 83}) d.skillViews.push_back(Skill(id, {{{"Ex_MagicIDRun", {kDemoMagicFan8}}}}));
    d.skillViews.push_back(Skill(1376, {{{"Ex_MagicIDRun", {kDemoMagicFan32}}}}));
    d.skillViews.push_back(Skill(6, {{{"Ex_MagicIDRun", {kDemoMagicFan8}}, {"Ex_bRunMagicRealTime", {1}}}}));
    d.skillViews.push_back(Skill(225, {{{"Ex_CheckStatus", {kDemoStatusA, kDemoStatusB}},
                                        {"CheckStatusMagicRun", {kDemoMagicFan8, 2306}},
                                        {"Ex_MagicIDRun", {2306}}}}));
    // The three lists pair up by position: status 501 goes with the 32-direction dart and the
    // burst, 502 with 2303 and explosion 0. The last two keys serve a caster with neither status.
    d.skillViews.push_back(Skill(222, {{{"Ex_CheckStatus", {kDemoStatusA, kDemoStatusB}},
                                        {"Ex_CheckStatusMagicRun", {kDemoMagicDart32, 2303}},
                                        {"Ex_CheckStatusMagicExplode", {kDemoMagicBurst, 0}},
                                        {"Ex_MagicIDRun", {2303}},
                                        {"Ex_MagicIDExplode", {2304}}}}));
    // Skill 5 goes into this list alone, so a lookup in the ordinary skill views does not find it.
    d.samsaraSkillViews.push_back(Skill(5, {{{"Ex_MagicIDRun", {2315}}}}));

    // Table 1: view effects (0 revive).
    d.skillViews.push_back(SkillViewDef{1, 0, {{"MagicID", {2311}}}, {}});
    d.skillViews.push_back(SkillViewDef{1, 1, {{"MagicID", {2312, 2302}}}, {}});
    d.skillViews.push_back(SkillViewDef{1, 6, {{"MagicID", {2313}}, {"Ex_nLoopTime", {2000}}}, {}});

    // Table 2: status appearances: two auras and the four footprints.
    // Status A's aura shows three phase-shifted copies: the copies are its magic's own
    // (LoopNum of the magic.res record, beside its loop frames).
    KeyedDef aura = SkillMagic(kDemoAuraCopiesMagic, 0, 1, 1);
    // The key must be added before the push below, which stores a copy.
    aura.keys.push_back({"LoopNum", {3}});
    d.magics.push_back(aura);
    d.skillViews.push_back(SkillViewDef{2, kDemoStatusA, {{"MagicID", {kDemoAuraCopiesMagic}}}, {}});
    d.skillViews.push_back(SkillViewDef{2, kDemoStatusB, {{"MagicID", {2310}}, {"ChangePal", {2}}}, {}});
    // Each number in one list is the negative of its partner in the other, so the legs mirror each
    // other; edit both together.
    const std::vector<int> left = {-6, 2, -4, 4, -2, 6, 0, 8, 2, 6, 4, 4, 6, 2, 0, 0};
    const std::vector<int> right = {6, -2, 4, -4, 2, -6, 0, -8, -2, -6, -4, -4, -6, -2, 0, 0};
    for (int id = 721; id <= 724; ++id)
        d.skillViews.push_back(SkillViewDef{2, id, {{"MagicID", {2314}}, {"LLegOffset", left}, {"RLegOffset", right}}, {}});

    // Table 3: monster marks. A second mark n shows record n - 1 (marks 1..4: records 0..3), a
    // first mark n record n + 3 (marks 1..3: records 4..6); each its own looping magic.
    for (int record = 0; record < kDemoMarkRecords; ++record) {
        // Magics run from 2316 to 2322 for records 0 to 6. First mark 1, for example, is record 4
        // and shows magic 2320. An eighth record would take 2323, which is already status A's
        // aura.
        KeyedDef magic = SkillMagic(kDemoMarkMagic + record, 0, 1, 1);
        magic.keys.push_back({"LoopTime", {0}});
        d.magics.push_back(magic);
        d.skillViews.push_back(SkillViewDef{3, record, {{"MagicID", {kDemoMarkMagic + record}}}, {}});
    }
}

}  // namespace demogen
