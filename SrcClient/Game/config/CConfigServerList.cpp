/*
 * Flattens a nested document of providers, groups and servers into one map of records keyed by the
 * server's shortened description. ParseScript replaces the base loader's record filling because
 * each record needs text from three levels of nodes.
 */
#include "CConfigServerList.h"

#include "ConfigText.h"

#include <string.h>

namespace {
const char* const kServerListFiles[] = {"Data\\Update\\Servers.scp"};

LoaderSpec ServerListSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kServerListFiles, 1, ScriptKind::Document, LoadReport::Always, ReloadRule::Reparse);
    spec.root = RecordRoot::Index0;
    return spec;
}
}  // namespace

CConfigServerList::CConfigServerList() : CKeyedLoader<std::string, ServerDescription>(ServerListSpec()) {}

int CConfigServerList::ParseScript(IScriptTable*, IScriptDocument* document, const char*) {
    IScriptNode* root = RecordNode(document);
    // Leaves before the clear, so a document without a root node does not empty the records here.
    if (!root) return 0;
    m_records.clear();
    ForEachChild(root, [&](IScriptNode* isps) {
        const char* name = isps->GetName();
        if (!name || strcmp(name, "ISPS") != 0) return true;
        ForEachChild(isps, [&](IScriptNode* isp) {
            ForEachChild(isp, [&](IScriptNode* group) {
                ForEachChild(group, [&](IScriptNode* server) {
                    ServerDescription record;
                    memset(&record, 0, sizeof record);
                    CopyConfigText(record.isp, isp->GetString("desc"));
                    CopyConfigText(record.group, group->GetString("desc"));
                    // "North(new)" becomes "North"; the isp text is not cut.
                    CutConfigTextAt(record.group, '(');
                    CopyConfigText(record.server, server->GetString("desc"));
                    CutConfigTextAt(record.server, '(');
                    // The key is the text after the cut, so "North(1)" and "North(2)" share one
                    // entry and the later server keeps it.
                    m_records[std::string(record.server)] = record;
                    return true;
                });
                return true;
            });
            return true;
        });
        return true;
    });
    return 1;
}

const ServerDescription* CConfigServerList::GetServerDescription(const char* serverName) const {
    // Building a std::string from null is undefined, so null is answered first. The name must be
    // given without its bracketed part to match.
    if (!serverName) return nullptr;
    return Find(std::string(serverName));
}
