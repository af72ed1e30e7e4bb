// Work-skill item merges ("Data\Scp\workskillscp\ChopSkillItemMerge.cse", rows from 0), by id
// (column 0).
#ifndef CLIENT_GAME_CONFIG_CCONFIGCHOPSKILLITEMMERGE_H
#define CLIENT_GAME_CONFIG_CCONFIGCHOPSKILLITEMMERGE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

// Keeps one record per id; the loader base runs the parse and calls FillRow, which supplies both.
class CConfigChopSkillItemMerge : public CKeyedLoader<int, ChopSkillItemMergeRecord> {
public:
    CConfigChopSkillItemMerge();

    // Null when the id has no row; virtual, so a subclass may answer differently.
    virtual const ChopSkillItemMergeRecord* GetChopSkillItemMerge(int id) const { return Find(id); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key,
                 ChopSkillItemMergeRecord* record) override;
};

#endif
