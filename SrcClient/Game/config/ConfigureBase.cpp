/*
 * Gives the configuration loaders their common base: loading a script by name, a parse step that
 * accepts everything by default, and random numbers. Create hands the object itself to the script
 * manager, while Parse and Reload both lead to DoParse, so a first load and a reload take the same
 * path. The random source is one pointer shared by all objects, but each object counts its own
 * calls.
 */
#include "ConfigureBase.h"

#include "ConfigEnv.h"
#include "win32.h"

namespace {

int DefaultRand() { return CrtRand(); }
void DefaultSrand(unsigned int seed) { CrtSrand(seed); }
unsigned int DefaultTick() { return static_cast<unsigned int>(GetTickCount()); }

const ConfigRandomSource kDefaultSource = {DefaultRand, DefaultSrand, DefaultTick};
const ConfigRandomSource* g_randomSource = &kDefaultSource;

}  // namespace

ConfigureBase::~ConfigureBase() {}

int ConfigureBase::Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    return DoParse(table, document, fileName);
}

int ConfigureBase::Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    return DoParse(table, document, fileName);
}

int ConfigureBase::DoParse(IScriptTable*, IScriptDocument*, const char*) { return 1; }

int ConfigureBase::Create(const char* szScriptFileName) {
    if (!szScriptFileName) {
        ConfigTrace("ConfigureBase::Create(NULL==szScriptFileName)");
        return 0;
    }
    IScriptManager* scripts = ConfigScriptManager();
    if (!scripts) {
        ConfigTrace("ConfigureBase::Create(NULL==pScript)");
        return 0;
    }
    if (!scripts->LoadScript(szScriptFileName, this)) {
        ConfigTrace("ConfigureBase::Create(%s)", szScriptFileName);
        return 0;
    }
    return 1;
}

int ConfigureBase::Random(int max, int min) {
    // The 10001st call reseeds from the tick before drawing, and the count restarts at 0.
    if (++m_nRandomCalls > 10000) {
        g_randomSource->srand(g_randomSource->tick());
        m_nRandomCalls = 0;
    }
    // The range is taken as a float, the product and quotient in double precision. The
    // difference is formed in 64 bits so that no range overflows.
    float range = static_cast<float>(static_cast<long long>(max) - static_cast<long long>(min));
    // A draw of 16384 with min 10 and max 20 gives 16384 * 10 / 32768 = 5, so 15. The largest
    // 15-bit draw, 32767, gives 19: max itself is not reached.
    double scaled = static_cast<double>(g_randomSource->rand()) * static_cast<double>(range) / 32768.0;
    return static_cast<int>(static_cast<long long>(min) + static_cast<long long>(scaled));
}

void ConfigureBase::SetRandomSource(const ConfigRandomSource* source) {
    // Only the pointer is kept, so the source must outlive its use; null restores the default.
    g_randomSource = source ? source : &kDefaultSource;
}
