// Head resources ("Data\Scp\actorheadres.cse", rows from 1): every row in file order, nine
// ints: key A, key B, the head key and six fields.
#ifndef CLIENT_GAME_CONFIG_CCONFIGACTORHEADRES_H
#define CLIENT_GAME_CONFIG_CCONFIGACTORHEADRES_H

#include "CConfigLoader.h"

#include <vector>

struct ActorHeadResRow {
    int keyA;       // column 0
    int keyB;       // column 1
    int headKey;    // column 2
    int fields[6];  // columns 3 to 8
};

class CConfigActorHeadRes : public CListLoader<ActorHeadResRow> {
public:
    CConfigActorHeadRes();

    // Field 0..5 of the first row with that head key; 0 for another field or no such row.
    int GetActorHeadRes(int headKey, int field) const;
    // The head keys of every row with keys A and B, in file order.
    std::vector<int> GetActorHeadResList(int keyA, int keyB) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, ActorHeadResRow* record) override;
};

#endif
