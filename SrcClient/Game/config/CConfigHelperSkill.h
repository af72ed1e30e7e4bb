// The helper's skill lists ("Data\Scp\HelperSkill.res"). Each child of the root is a type
// node with HelperType 1 to 4:
//   1  Occupation -> skills {SkillID, SkillName, IsUpdate}
//   2  Occupation -> groups {ID, Name, IsRadio, IsUpdate} -> entries {Status, SkillID,
//      SkillName, Shield, CheckPawn, CheckTarget, IsArea}
//   3  GroupType  -> groups {ID, Name, IsUpdate} -> entries {Status, CheckHP, SkillID,
//      SkillName, AutoClear}
//   4  Occupation -> skills {SkillID, SkillName, ChopSkill, IsUpdate}
// Per type, two maps from the first-level key to its objects in document order: the normal
// map (IsUpdate <= 0) and the update map (IsUpdate > 0). A type node empties its type's maps
// first. A missing or non-integer HelperType or required key (Occupation, GroupType, ID,
// SkillID), or a null node, ends the parse with 0; the lists stored before stay, the lists
// being built are dropped. The table owns every object. Loaded once: Reload keeps the first
// load.
#ifndef CLIENT_GAME_CONFIG_CCONFIGHELPERSKILL_H
#define CLIENT_GAME_CONFIG_CCONFIGHELPERSKILL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>
#include <memory>
#include <vector>

class CConfigHelperSkill : public CConfigLoader {
public:
    CConfigHelperSkill();
    ~CConfigHelperSkill() override;

    // Copies of the lists of a key from the update map (update non-zero) or the normal map;
    // empty when the key is absent. The elements stay valid until the table is emptied.
    std::vector<const HelperOccupationSkill*> GetHelperOccupationSkills(int occupation, int update) const;
    std::vector<const HelperSkillGroup*> GetHelperSkillGroups(int occupation, int update) const;
    std::vector<const HelperTypeGroup*> GetHelperTypeGroups(int groupType, int update) const;
    std::vector<const HelperChopSkill*> GetHelperChopSkills(int occupation, int update) const;

    // The number of objects the table holds, over every type and map.
    int ObjectCount() const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    template <class T>
    struct TypeMaps {
        typedef std::vector<std::unique_ptr<T>> List;
        std::map<int, List> normal;
        std::map<int, List> update;

        void Clear() {
            normal.clear();
            update.clear();
        }
        std::vector<const T*> Copy(int key, int updateFlag) const;
        int Count() const;
    };

    template <class T, class ReadFn>
    static bool ReadType(IScriptNode* typeNode, const char* firstKey, TypeMaps<T>& maps, ReadFn&& read);

    TypeMaps<HelperOccupationSkill> m_occupationSkills;  // type 1
    TypeMaps<HelperSkillGroup> m_skillGroups;            // type 2
    TypeMaps<HelperTypeGroup> m_typeGroups;              // type 3
    TypeMaps<HelperChopSkill> m_chopSkills;              // type 4
};

#endif
