// The server list ("Data\Update\Servers.scp"): the "ISPS" nodes of the document hold ISP
// nodes, which hold group nodes, which hold server nodes. Each server gives a record of its
// ISP, group and server descriptions, stored under the server description (cut at its first
// "("). Create succeeds whatever the load gives; Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSERVERLIST_H
#define CLIENT_GAME_CONFIG_CCONFIGSERVERLIST_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <string>

class CConfigServerList : public CKeyedLoader<std::string, ServerDescription> {
public:
    CConfigServerList();

    const ServerDescription* GetServerDescription(const char* serverName) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
};

#endif
