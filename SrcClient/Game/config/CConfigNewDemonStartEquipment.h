// The guardian spirit's star ring items ("data\scp\NewDemonStartEquipment.cse"), keyed by item id.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONSTARTEQUIPMENT_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONSTARTEQUIPMENT_H

#include "ConfigureBase.h"
#include "INewDemonConfig.h"

#include <map>

// Keeps the star ring items by item id; a parse rebuilds the map that the lookup and the count
// read, so both describe the latest table.
class CConfigNewDemonStartEquipment : public ConfigureBase {
public:
    static const char* const kPath;

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // Null for an unknown id; the pointer ends with the next parse.
    const StarRingItemRecord* GetStarRingItem(int itemId) const;
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::map<int, StarRingItemRecord> m_items;
};

#endif
