/*
 * Reads the helper skill document into owned objects and hands out lists of pointers to them.
 * ParseScript picks a reader by each type node's HelperType, and ReadType runs that reader over
 * two levels of children, sorting the results into the normal and update maps of the type. A
 * failure at any level travels up as false and becomes a 0 from ParseScript. The getters share one
 * lookup, TypeMaps::Copy, and what they return points into the maps, so it lives only as long as
 * the stored objects.
 */
#include "CConfigHelperSkill.h"

#include "ConfigEnv.h"

#include <string.h>

namespace {
const char* const kHelperSkillFiles[] = {"Data\\Scp\\HelperSkill.res"};

// Bytes of text without the terminator: NodeText adds one, so 31 asks for 32 bytes of the field,
// and a smaller field lowers the limit to its own size minus one.
const size_t kSkillNameKept = 31;
const size_t kGroupNameKept = 15;

// The "Status" list, every integer of it in order.
std::vector<int> ReadStatus(IScriptNode* node) {
    std::vector<int> status;
    // The first call passes no buffer and is used only for the count; the second fills a vector of
    // that size.
    int count = node->GetIntArray("Status", nullptr, 0);
    if (count <= 0) return status;
    status.resize(static_cast<size_t>(count));
    int read = node->GetIntArray("Status", status.data(), count);
    // Cuts the list to what the second call reports: with count 5 and read 3, three values stay.
    // An answer of 0, below 0 or above count gives an empty list.
    status.resize(read > 0 && read <= count ? static_cast<size_t>(read) : 0u);
    return status;
}

// Calls read (child) for every child of node; a null child or a false read answers false.
template <class Fn>
bool EachChildStrict(IScriptNode* node, Fn&& read) {
    int count = node->GetChildCount();
    for (int i = 0; i < count; ++i) {
        IScriptNode* child = node->GetChild(i);
        // ForEachChild passes over a null child; here one is a failure, so a list with a gap in it
        // is not accepted.
        if (!child || !read(child)) return false;
    }
    return true;
}

// The object is built in a local unique_ptr and moved to *out only at the end, so an early return
// frees it and leaves *out untouched. The other three readers follow the same pattern, which
// ReadType relies on when it moves the object into a list.
bool ReadOccupationSkill(IScriptNode* node, std::unique_ptr<HelperOccupationSkill>* out, int* isUpdate) {
    std::unique_ptr<HelperOccupationSkill> s(new HelperOccupationSkill());
    if (!NodeRequiredInt(node, "SkillID", &s->SkillID)) return false;
    NodeText(node, "SkillName", s->SkillName, kSkillNameKept);
    *isUpdate = NodeInt(node, "IsUpdate", 0);
    *out = std::move(s);
    return true;
}

bool ReadChopSkill(IScriptNode* node, std::unique_ptr<HelperChopSkill>* out, int* isUpdate) {
    std::unique_ptr<HelperChopSkill> s(new HelperChopSkill());
    if (!NodeRequiredInt(node, "SkillID", &s->SkillID)) return false;
    NodeText(node, "SkillName", s->SkillName, kSkillNameKept);
    s->ChopSkill = NodeInt(node, "ChopSkill", 0);
    *isUpdate = NodeInt(node, "IsUpdate", 0);
    *out = std::move(s);
    return true;
}

bool ReadSkillGroup(IScriptNode* node, std::unique_ptr<HelperSkillGroup>* out, int* isUpdate) {
    std::unique_ptr<HelperSkillGroup> g(new HelperSkillGroup());
    if (!NodeRequiredInt(node, "ID", &g->ID)) return false;
    NodeText(node, "Name", g->Name, kGroupNameKept);
    g->IsRadio = NodeInt(node, "IsRadio", 0);
    *isUpdate = NodeInt(node, "IsUpdate", 0);
    // One entry without a valid SkillID fails the whole group, and through ReadType the parse,
    // rather than being left out.
    bool ok = EachChildStrict(node, [&](IScriptNode* child) {
        HelperSkillGroupEntry e = HelperSkillGroupEntry();
        e.Status = ReadStatus(child);
        if (!NodeRequiredInt(child, "SkillID", &e.SkillID)) return false;
        NodeText(child, "SkillName", e.SkillName, kSkillNameKept);
        int shield = NodeInt(child, "Shield", 0);
        // Only 0, 1 and 2 are kept; a Shield of 3 or -1 is stored as 0.
        e.Shield = (shield >= 0 && shield <= 2) ? shield : 0;
        e.CheckPawn = NodeInt(child, "CheckPawn", 0);
        e.CheckTarget = NodeInt(child, "CheckTarget", 0);
        e.IsArea = NodeInt(child, "IsArea", 0);
        g->Entries.push_back(std::move(e));
        return true;
    });
    if (!ok) return false;
    *out = std::move(g);
    return true;
}

bool ReadTypeGroup(IScriptNode* node, std::unique_ptr<HelperTypeGroup>* out, int* isUpdate) {
    std::unique_ptr<HelperTypeGroup> g(new HelperTypeGroup());
    if (!NodeRequiredInt(node, "ID", &g->ID)) return false;
    NodeText(node, "Name", g->Name, kGroupNameKept);
    *isUpdate = NodeInt(node, "IsUpdate", 0);
    bool ok = EachChildStrict(node, [&](IScriptNode* child) {
        HelperTypeGroupEntry e = HelperTypeGroupEntry();
        e.Status = ReadStatus(child);
        e.CheckHP = NodeInt(child, "CheckHP", 0);
        // Status and CheckHP are already read here, but the entry joins the group only at the
        // push_back, so a failure leaves nothing of it behind.
        if (!NodeRequiredInt(child, "SkillID", &e.SkillID)) return false;
        NodeText(child, "SkillName", e.SkillName, kSkillNameKept);
        e.AutoClear = NodeInt(child, "AutoClear", 0);
        g->Entries.push_back(std::move(e));
        return true;
    });
    if (!ok) return false;
    *out = std::move(g);
    return true;
}
}  // namespace

// Copies the pointers, not the objects: the caller owns the vector, while the table still owns
// what it points to. Using find rather than operator[] keeps a lookup of an unknown key from
// adding an empty list.
template <class T>
std::vector<const T*> CConfigHelperSkill::TypeMaps<T>::Copy(int key, int updateFlag) const {
    std::vector<const T*> list;
    const std::map<int, List>& map = updateFlag ? update : normal;
    auto it = map.find(key);
    if (it == map.end()) return list;
    list.reserve(it->second.size());
    for (const std::unique_ptr<T>& p : it->second) list.push_back(p.get());
    return list;
}

template <class T>
int CConfigHelperSkill::TypeMaps<T>::Count() const {
    size_t n = 0;
    for (const auto& entry : normal) n += entry.second.size();
    for (const auto& entry : update) n += entry.second.size();
    return static_cast<int>(n);
}

// Replaces one type's maps from its type node. firstKey names the integer that each first-level
// child must carry, and read turns each second-level child into an object plus its IsUpdate value.
template <class T, class ReadFn>
bool CConfigHelperSkill::ReadType(IScriptNode* typeNode, const char* firstKey, TypeMaps<T>& maps, ReadFn&& read) {
    maps.Clear();
    return EachChildStrict(typeNode, [&](IScriptNode* first) {
        int key = 0;
        if (!NodeRequiredInt(first, firstKey, &key)) return false;
        // Collected outside the maps so that a key is stored only once all its children have been
        // read.
        typename TypeMaps<T>::List normal, update;
        bool ok = EachChildStrict(first, [&](IScriptNode* second) {
            std::unique_ptr<T> object;
            int isUpdate = 0;
            if (!read(second, &object, &isUpdate)) return false;
            (isUpdate > 0 ? update : normal).push_back(std::move(object));
            return true;
        });
        if (!ok) return false;  // the lists being built are freed here
        // Both lists are assigned even when one is empty, so a key that appears twice under a type
        // node keeps only its later lists: a second node with no update objects also clears the
        // first one's.
        maps.normal[key] = std::move(normal);
        maps.update[key] = std::move(update);
        return true;
    });
}

CConfigHelperSkill::CConfigHelperSkill()
    : CConfigLoader(MakeLoaderSpec(kHelperSkillFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Refuse)) {}

CConfigHelperSkill::~CConfigHelperSkill() {}

int CConfigHelperSkill::ParseScript(IScriptTable*, IScriptDocument* document, const char* fileName) {
    IScriptNode* root = RecordNode(document);
    if (!root) {
        ConfigTrace("脚本%s的根节点对象为空", fileName ? fileName : "");
        return 0;
    }
    int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        IScriptNode* typeNode = root->GetChild(i);
        // A null child directly under the root is passed over, whereas one deeper down ends the
        // parse.
        if (!typeNode) continue;
        int type = 0;
        if (!NodeRequiredInt(typeNode, "HelperType", &type)) {
            ConfigTrace("读取HelperType失败");
            return 0;
        }
        // Stays false for a HelperType outside 1 to 4, so such a node ends the parse just as a
        // failed read does.
        bool ok = false;
        switch (type) {
        case 1:
            ok = ReadType(typeNode, "Occupation", m_occupationSkills, ReadOccupationSkill);
            break;
        case 2:
            ok = ReadType(typeNode, "Occupation", m_skillGroups, ReadSkillGroup);
            break;
        case 3:
            ok = ReadType(typeNode, "GroupType", m_typeGroups, ReadTypeGroup);
            break;
        case 4:
            ok = ReadType(typeNode, "Occupation", m_chopSkills, ReadChopSkill);
            break;
        default:
            break;
        }
        // Types read before this node keep their lists, and type nodes after it are not read.
        if (!ok) return 0;
    }
    return 1;
}

std::vector<const HelperOccupationSkill*> CConfigHelperSkill::GetHelperOccupationSkills(int occupation,
                                                                                     int update) const {
    return m_occupationSkills.Copy(occupation, update);
}

std::vector<const HelperSkillGroup*> CConfigHelperSkill::GetHelperSkillGroups(int occupation, int update) const {
    return m_skillGroups.Copy(occupation, update);
}

std::vector<const HelperTypeGroup*> CConfigHelperSkill::GetHelperTypeGroups(int groupType, int update) const {
    return m_typeGroups.Copy(groupType, update);
}

std::vector<const HelperChopSkill*> CConfigHelperSkill::GetHelperChopSkills(int occupation, int update) const {
    return m_chopSkills.Copy(occupation, update);
}

// Counts skills and groups; the entries inside a group are not added.
int CConfigHelperSkill::ObjectCount() const {
    return m_occupationSkills.Count() + m_skillGroups.Count() + m_typeGroups.Count() + m_chopSkills.Count();
}
