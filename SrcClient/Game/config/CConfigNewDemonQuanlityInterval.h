// The guardian spirit's quality intervals ("data\scp\NewDemonQuanlityInterval.cse"): a 5 x 5 grid,
// row = quality 1..5, column = interval 1..5.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONQUANLITYINTERVAL_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONQUANLITYINTERVAL_H

#include "ConfigureBase.h"

class CConfigNewDemonQuanlityInterval : public ConfigureBase {
public:
    static const char* const kPath;

    CConfigNewDemonQuanlityInterval();

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // The grid value; a quality or interval outside 1..5 is taken as 1.
    int GetQualityIntervalValue(int quality, int interval) const;
    // Sums each interval's values over the given qualities (a repeated quality counts again)
    // and answers the first interval whose running sum exceeds a draw of Random (total, 1).
    // A quality outside 1..5 answers 1; a null array or a negative count counts as none; a
    // total of 0 or below answers 1 without a draw.
    int SumQualityIntervals(const int* qualities, int count);

private:
    int m_grid[5][5];
};

#endif
