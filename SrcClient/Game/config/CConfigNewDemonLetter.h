// The guardian spirit's five letters ("data\scp\NewDemonLetter.cse"): fixed entries 1 to 5 that
// a parse overwrites row by row and never empties.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONLETTER_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONLETTER_H

#include "ConfigureBase.h"
#include "INewDemonConfig.h"

class CConfigNewDemonLetter : public ConfigureBase {
public:
    static const char* const kPath;

    CConfigNewDemonLetter();

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // Letter 1..5, or null.
    const DemonLetterEntry* Letter(int letter) const;
    // A quality 1..5: the first whose running sum of weights (the flagged ones when flag is
    // set) exceeds the draw; 1 when none does, for a letter outside 1..5 or an entry whose id
    // differs. A draw of 0 or below becomes Random (10000, 1).
    int RollLetterQuality(int letter, int flag, int draw);
    // Columns 2, 3 and 14 of letter 1..5; -1 for another id.
    int GetLetterValueA(int letter) const;
    int GetLetterValueB(int letter) const;
    int GetLetterValueC(int letter) const;

private:
    DemonLetterEntry m_letters[5];
};

#endif
