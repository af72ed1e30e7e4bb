/*
 * Parses blood lines into records by id and, beside them, a list of ids per group. FillRow uses
 * the two static text helpers and appends to the group list, while the base stores the record.
 * OnEmptied drops the groups, so that a reload does not list the ids twice. Group members are ids,
 * to be looked up with GetBloodLine.
 */
#include "CConfigBloodLine.h"

#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

#include <string>

namespace {
const char* const kBloodLineFiles[] = {"Data\\Scp\\BloodLine.cse"};

LoaderSpec BloodLineSpec() {
    LoaderSpec spec = MakeLoaderSpec(kBloodLineFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}

// 32-bit sums and negation that wrap instead of overflowing.
int Wrap(unsigned int value) { return static_cast<int>(value); }
}  // namespace

CConfigBloodLine::CConfigBloodLine() : CKeyedLoader<int, BloodLineRecord>(BloodLineSpec()) {}

void CConfigBloodLine::OnEmptied() {
    m_groups.clear();
}

bool CConfigBloodLine::ReadRect(const char* text, ConfigRect* rect) {
    memset(rect, 0, sizeof *rect);
    // The pieces between ";" separators, empty ones included; the text after the last
    // separator only when it is not empty.
    std::vector<int> x;
    const char* p = text ? text : "";
    for (;;) {
        const char* sep = strchr(p, ';');
        if (!sep) {
            if (*p) x.push_back(ConfigReadInt(p));
            break;
        }
        // The piece is copied so that it ends at the separator for ConfigReadInt.
        x.push_back(ConfigReadInt(std::string(p, static_cast<size_t>(sep - p)).c_str()));
        p = sep + 1;
    }
    // "10;20;30;40" gives four numbers, but "10;20;30;" only three, as nothing follows its last
    // separator. Numbers after the fourth are ignored.
    if (!CONFIG_CHECK(x.size() >= 4)) return false;
    rect->left = x[0];
    rect->top = x[1];
    // "10;20;30;40" becomes right 40 and bottom 60.
    rect->right = Wrap(static_cast<unsigned int>(x[0]) + static_cast<unsigned int>(x[2]));
    rect->bottom = Wrap(static_cast<unsigned int>(x[1]) + static_cast<unsigned int>(x[3]));
    return true;
}

void CConfigBloodLine::ReadDescription(const char* text, char* field, size_t size) {
    std::string description = text ? text : "";
    const char* at = FindConfigText(description.c_str(), "@@");
    // Two characters replace two, so the length stays the same, and the change is made in a copy
    // of the text.
    if (at) description.replace(static_cast<size_t>(at - description.c_str()), 2, "\r\n");
    CopyConfigText(field, size, description.c_str());
}

Fill CConfigBloodLine::FillRow(CScriptValue& row, int, const char*, int* key, BloodLineRecord* r) {
    r->id = row.Element(0).ToInt();
    r->groupKey = row.Element(1).ToInt();
    CopyConfigText(r->name, row.Element(2).ToString());
    ReadRect(row.Element(3).ToString(), &r->rect);
    int sign = row.Element(4).ToInt();
    int value = row.Element(5).ToInt();
    // With 0 in column 4, a 5 in column 5 is stored as -5. Any other sign value, even a negative
    // one, keeps the 5.
    r->value = sign == 0 ? Wrap(0u - static_cast<unsigned int>(value)) : value;
    for (int c = 6; c <= 8; ++c) r->values[c - 6] = row.Element(c).ToInt();
    ReadDescription(row.Element(9).ToString(), r->description, sizeof r->description);
    CopyConfigText(r->text, row.Element(10).ToString());
    // An id repeated under another group is listed in both, though its record names only the later
    // group.
    m_groups[r->groupKey].push_back(r->id);
    *key = r->id;
    return Fill::Store;
}

int CConfigBloodLine::GetBloodLineGroupSize(int groupKey) const {
    std::map<int, std::vector<int>>::const_iterator it = m_groups.find(groupKey);
    return it == m_groups.end() ? 0 : static_cast<int>(it->second.size());
}

// A listed id may itself be 0, so bound a loop by GetBloodLineGroupSize and not by a 0 answer.
int CConfigBloodLine::GetBloodLineGroupMember(int groupKey, int index) const {
    std::map<int, std::vector<int>>::const_iterator it = m_groups.find(groupKey);
    if (it == m_groups.end() || static_cast<unsigned int>(index) >= it->second.size()) return 0;
    return it->second[static_cast<size_t>(index)];
}
