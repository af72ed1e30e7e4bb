/*
 * Keeps five letters in a fixed array and rolls a quality from 1 to 5 by their weights. The letter
 * id is the index plus one throughout, and ids outside 1 to 5 are turned away before the array is
 * touched.
 */
#include "CConfigNewDemonLetter.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

const char* const CConfigNewDemonLetter::kPath = "data\\scp\\NewDemonLetter.cse";

// Sets the ids up front because DoParse compares them with the row's id and never writes them. A
// letter without a row keeps zero values and weights.
CConfigNewDemonLetter::CConfigNewDemonLetter() {
    memset(m_letters, 0, sizeof m_letters);
    for (int k = 0; k < 5; ++k) m_letters[k].id = k + 1;
}

int CConfigNewDemonLetter::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int id = row.Element(0).ToInt();
        if (id < 1 || id > 5) {
            ConfigTrace("书简ID(%d)配置错误", id);
            continue;
        }
        DemonLetterEntry& entry = m_letters[id - 1];
        if (entry.id != id) {
            ConfigTrace("书简ID(%d-%d)配置错误", entry.id, id);
            continue;
        }
        memset(entry.name, 0, sizeof entry.name);
        CopyConfigText(entry.name, 32, row.Element(1).ToString());
        entry.valueA = row.Element(2).ToInt();
        entry.valueB = row.Element(3).ToInt();
        // The two weight sets lie side by side: columns 4 to 8 are the normal ones, 9 to 13 the
        // flagged ones.
        for (int k = 0; k < 5; ++k) {
            entry.normal[k] = row.Element(4 + k).ToInt();
            entry.flagged[k] = row.Element(9 + k).ToInt();
        }
        entry.valueC = row.Element(14).ToInt();
    }
    return 1;
}

const DemonLetterEntry* CConfigNewDemonLetter::Letter(int letter) const {
    return (letter >= 1 && letter <= 5) ? &m_letters[letter - 1] : nullptr;
}

// Adds up the weights until the sum exceeds the draw. With weights 5000, 3000, 2000, 0, 0 a draw
// of 4999 gives 1, while 5000 gives 2, since 5000 is not above 5000 but 8000 is. A draw that the
// total does not exceed falls back to quality 1.
int CConfigNewDemonLetter::RollLetterQuality(int letter, int flag, int draw) {
    if (letter < 1 || letter > 5) return 1;
    if (draw <= 0) draw = Random(10000, 1);
    const DemonLetterEntry& entry = m_letters[letter - 1];
    if (entry.id != letter) return 1;
    const int* weights = flag ? entry.flagged : entry.normal;
    // Wider than int, so five large weights cannot overflow the sum.
    long long sum = 0;
    for (int k = 0; k < 5; ++k) {
        sum += weights[k];
        if (sum > draw) return k + 1;
    }
    return 1;
}

// Gives -1 for a letter outside 1 to 5, but 0 for a valid letter that had no row.
int CConfigNewDemonLetter::GetLetterValueA(int letter) const {
    const DemonLetterEntry* e = Letter(letter);
    return e ? e->valueA : -1;
}
int CConfigNewDemonLetter::GetLetterValueB(int letter) const {
    const DemonLetterEntry* e = Letter(letter);
    return e ? e->valueB : -1;
}
int CConfigNewDemonLetter::GetLetterValueC(int letter) const {
    const DemonLetterEntry* e = Letter(letter);
    return e ? e->valueC : -1;
}
