// The map records ("Data\Scp\mapinfor.res"): one record per child of the document's first
// top-level node, in file order; records with the same map id are all kept. Loaded once.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMAPINFO_H
#define CLIENT_GAME_CONFIG_CCONFIGMAPINFO_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigMapInfo : public CListLoader<MapInfo> {
public:
    CConfigMapInfo();

    // The first record with that map id, or null.
    const MapInfo* GetMapInfo(int mapId) const;
    // See IConfigManager::GetMapInfoList.
    int GetMapInfoList(MapInfo* list, int* count) const;
    int GetMapInfoCount() const { return Count(); }

protected:
    Fill FillNode(IScriptNode* node, const char* fileName, MapInfo* record) override;
};

#endif
