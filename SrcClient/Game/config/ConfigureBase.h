// ConfigureBase: the base of the guardian-spirit tables. Parse and Reload both hand the whole
// delivery to DoParse; Create loads one script; Random draws from the C-runtime generator and
// reseeds it with the tick count after every 10000 of this object's own draws.
#ifndef CLIENT_GAME_CONFIG_CONFIGUREBASE_H
#define CLIENT_GAME_CONFIG_CONFIGUREBASE_H

#include "IScriptManager.h"

// Where Random draws from. The default is CrtRand, CrtSrand and GetTickCount; tests put
// their own in place.
struct ConfigRandomSource {
    int (*rand)();
    void (*srand)(unsigned int seed);
    unsigned int (*tick)();
};

class ConfigureBase : public IScriptSink {
public:
    ConfigureBase() : m_nRandomCalls(0) {}
    virtual ~ConfigureBase();

    int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    virtual int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName);

    // Loads the script at path with this object as the sink; 1 when it loaded.
    int Create(const char* szScriptFileName);

    // min + trunc(rand () x (max - min) / 32768): min..max-1 when max > min, min when equal.
    int Random(int max, int min);

    unsigned int RandomCalls() const { return m_nRandomCalls; }

    // Replaces the random source of every ConfigureBase (null restores the default).
    static void SetRandomSource(const ConfigRandomSource* source);

private:
    unsigned int m_nRandomCalls;
};

#endif
