/*
 * Turns a tree of occupation nodes with part nodes below them into two fixed arrays, which the
 * lookups then index directly. ParseScript checks the occupation and part numbers before it
 * writes, and the lookups check theirs before they read. A parse that returns 0 leaves the entries
 * written up to then in place.
 */
#include "CConfigCreatureNude.h"

#include <string.h>

namespace {
const char* const kCreatureNudeFiles[] = {"Data\\Scp\\CreatureNude.res"};
}

CConfigCreatureNude::CConfigCreatureNude()
    : CConfigLoader(MakeLoaderSpec(kCreatureNudeFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Refuse)) {
    // Lookups made before a load answer 0 thanks to this.
    memset(m_parts, 0, sizeof m_parts);
    memset(m_sounds, 0, sizeof m_sounds);
}

int CConfigCreatureNude::ParseScript(IScriptTable*, IScriptDocument* document, const char*) {
    memset(m_parts, 0, sizeof m_parts);
    memset(m_sounds, 0, sizeof m_sounds);
    IScriptNode* root = RecordNode(document);
    if (!root) return 0;
    int occupations = root->GetChildCount();
    for (int i = 0; i < occupations; ++i) {
        IScriptNode* node = root->GetChild(i);
        if (!node) return 1;  // a missing occupation node ends the table
        int occupation = 0, attack = 0, hit = 0;
        // The occupation and both sounds are required: one failed read ends the parse with 0.
        if (!node->GetInt("occupation", &occupation, 0) || !node->GetInt("freeweaponattacksoundid", &attack, 0) ||
            !node->GetInt("freeweaponbehitsoundid", &hit, 0))
            return 0;
        if (occupation < 0 || occupation >= kOccupations) return 0;
        m_sounds[occupation][0] = attack;
        m_sounds[occupation][1] = hit;
        int parts = node->GetChildCount();
        for (int j = 0; j < parts; ++j) {
            IScriptNode* part = node->GetChild(j);
            if (!part) return 0;
            // All four ids are read first, so a part with a failed read never gets half a row.
            int partId = 0, ids[4] = {0, 0, 0, 0};
            if (!part->GetInt("partid", &partId, 0) || !part->GetInt("manpartresid", &ids[0], 0) ||
                !part->GetInt("womanpartresid", &ids[1], 0) || !part->GetInt("manpartresidshow", &ids[2], 0) ||
                !part->GetInt("womanpartresidshow", &ids[3], 0))
                return 0;
            if (partId < 0 || partId >= kParts) return 0;
            memcpy(m_parts[occupation][partId], ids, sizeof ids);
        }
    }
    return 1;
}

// The last index is the sex, shifted by 2 for the show set: sex 2 with show gives 2 + 1 = 3, the
// woman show id.
int CConfigCreatureNude::Lookup(int occupation, int partId, int sex, bool show) const {
    if (occupation < 0 || occupation >= kOccupations || partId < 0 || partId >= kParts) return 0;
    if (sex != 1 && sex != 2) return 0;
    return m_parts[occupation][partId][(show ? 2 : 0) + (sex - 1)];
}

int CConfigCreatureNude::GetNudePartResId(int occupation, int partId, int sex) const {
    return Lookup(occupation, partId, sex, false);
}

int CConfigCreatureNude::GetNudePartResIdShow(int occupation, int partId, int sex) const {
    return Lookup(occupation, partId, sex, true);
}

// Either pointer may be null when only one sound is wanted.
void CConfigCreatureNude::GetFreeWeaponSound(int occupation, int* attackSound, int* hitSound) const {
    if (occupation < 0 || occupation >= kOccupations) return;
    if (attackSound) *attackSound = m_sounds[occupation][0];
    if (hitSound) *hitSound = m_sounds[occupation][1];
}
