/*
 * Turns the nodes of the map document into MapInfo records and answers lookups by scanning them.
 * The base loader reads the file as the spec describes and passes nodes to FillNode; the lookups
 * then work on m_records, which keeps file order.
 */
#include "CConfigMapInfo.h"

namespace {
const char* const kMapInfoFiles[] = {"Data\\Scp\\mapinfor.res"};

// Starts from the common document spec and changes just the record root, because the records sit
// one level down, under the first top-level node.
LoaderSpec MapInfoSpec() {
    LoaderSpec spec = MakeLoaderSpec(kMapInfoFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Refuse);
    spec.root = RecordRoot::Index1;
    return spec;
}
}  // namespace

CConfigMapInfo::CConfigMapInfo() : CListLoader<MapInfo>(MapInfoSpec()) {}

// Stores every node it is given, with no check of mapid, so duplicate ids and nodes with id 0 end
// up in the list too.
Fill CConfigMapInfo::FillNode(IScriptNode* node, const char*, MapInfo* r) {
    r->applyserver = NodeInt(node, "applyserver", 1);
    r->open = NodeInt(node, "open", 1);
    r->mapid = NodeInt(node, "mapid", 0);
    NodeText(node, "mapname", r->mapname);
    NodeText(node, "mapfile", r->mapfile);
    NodeText(node, "maifile", r->maifile);
    NodeText(node, "minimapfile", r->minimapfile);
    NodeText(node, "worldmapfile", r->worldmapfile);
    r->usedynamic = NodeInt(node, "usedynamic", 1);
    r->minimaprate = NodeInt(node, "minimaprate", 20);
    NodeIntArray(node, "staticrelivepoint", r->staticrelivepoint);
    NodeIntArray(node, "dynamicrelivepoint", r->dynamicrelivepoint);
    NodeIntArray(node, "redstaticrelivepoint", r->redstaticrelivepoint);
    NodeIntArray(node, "reddynamicrelivepoint", r->reddynamicrelivepoint);
    NodeText(node, "monstercreater", r->monstercreater);
    NodeText(node, "chunnelcreater", r->chunnelcreater);
    NodeText(node, "boxcreater", r->boxcreater);
    r->backgroundmusic = NodeInt(node, "backgroundmusic", 0);
    NodeIntArray(node, "mapsizetile", r->mapsizetile);
    NodeIntArray(node, "landfallpoint", r->landfallpoint);
    r->banmappoint = NodeInt(node, "banmappoint", 0);
    return Fill::Store;
}

const MapInfo* CConfigMapInfo::GetMapInfo(int mapId) const {
    for (const MapInfo& info : m_records) {
        if (info.mapid == mapId) return &info;
    }
    return nullptr;
}

// Since *count becomes the running number of copies, the capacity has to be saved before it is
// reset.
int CConfigMapInfo::GetMapInfoList(MapInfo* list, int* count) const {
    // A capacity of 0 or less (or no array) copies nothing and leaves the count.
    if (!list || !count || *count <= 0) return 0;
    int capacity = *count;
    *count = 0;
    for (const MapInfo& info : m_records) {
        list[*count] = info;
        ++*count;
        // Tested after each copy, so the array cannot be overrun, and filling the last slot gives
        // 0 even if no record is left.
        if (*count >= capacity) return 0;
    }
    return 1;
}
