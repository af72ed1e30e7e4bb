// The guardian spirit's properties ("data\scp\NewDemonPropertys.cse"), keyed by property id.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONPROPERTYS_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONPROPERTYS_H

#include "ConfigureBase.h"
#include "INewDemonConfig.h"

#include <map>

// Keeps the property records by id; a parse fills the map and lookups read from it, so a lookup
// finds nothing before the first load.
class CConfigNewDemonPropertys : public ConfigureBase {
public:
    static const char* const kPath;

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // Null for an unknown id; do not keep the pointer across a parse.
    const DemonPropertyRecord* GetDemonProperty(int propertyId) const;
    int Count() const { return static_cast<int>(m_properties.size()); }

private:
    std::map<int, DemonPropertyRecord> m_properties;
};

#endif
