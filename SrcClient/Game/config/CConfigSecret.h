// The refining recipes ("Data\Scp\secret.res", the children of the first top-level node) by
// secret id, a later recipe replacing an earlier one. Material k (1 up to the material total,
// at most 20) is read from "stuffgoodsid<k>", "stuffnum<k>" and "stuffsource<k>" into entry
// k - 1; the entries past the total stay zero. Reload reads the document again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSECRET_H
#define CLIENT_GAME_CONFIG_CCONFIGSECRET_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigSecret : public CKeyedLoader<int, SecretRecord> {
public:
    CConfigSecret();

    const SecretRecord* GetSecret(int secretId) const { return Find(secretId); }

protected:
    Fill FillNode(IScriptNode* node, const char* fileName, int* key, SecretRecord* record) override;
};

#endif
