// The library's one export: CreateItemClassFactory (version, out factory, global).
//
// It keeps the host's context, builds the library's objects in a fixed order and hands out
// the item class factory. The factory goes to *out as soon as it exists and stays there when
// a later step fails; the host then releases it, and its Release takes down whatever the
// start-up had built. A start-up that fails before the factory exists takes down what it
// built itself, since no Release will follow.
#include "CActionConfig.h"
#include "CAniLoader.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CViewResources.h"
#include "CVehicleView.h"
#include "LogPrintf.h"
#include "Particles.h"
#include "ViewCoreState.h"

#include <new>

namespace {

// A start-up that stops before the factory exists: nothing of it stays behind.
BOOL StopBeforeFactory() {
    ViewCoreShutDown();
    LogAttachTrace(nullptr);
    return FALSE;
}

BOOL StartViewCore(int version, IItemClassFactory** out, CGlobal* global) {
    // 1. Nothing to start without a context or a place for the factory.
    if (!global || !out) return FALSE;

    // 2. The context; ViewCore logs through the host's trace object.
    ViewCoreSetGlobal(global);
    LogAttachTrace(global->m_TraceHelper.GetTrace());

    // 3.
    LogPrintf("Start create ViewCore");

    // 4.
    if (version != ITEM_CLASS_FACTORY_VERSION) {
        LogPrintf("ERROR: Create ViewCore, version error!");
        return StopBeforeFactory();
    }

    // 5. The resource object.
    if (!g_ViewResources.Init(global)) {
        LogPrintf("ERROR: Create ViewCore, init file system error!");
        return StopBeforeFactory();
    }

    // 6. The factory, with the library's state as it is at load.
    ViewCoreResetState();
    CItemClassFactory* factory = new (std::nothrow) CItemClassFactory();
    if (!factory) return StopBeforeFactory();
    *out = factory;
    // Body-part frames drawn with an emitter draw its particles from now on.
    ViewCoreInstallParticles();

    // 7.
    CrtSrand(GetTickCount());

    // 8. The glyph sprites of the floating texts.
    BuildGlyphSprites(g_GlyphSprites, true);

    // 9-10. The two background loaders.
    // A failure answers 0 without a log line.
    if (!ViewCoreStartLoaders()) return FALSE;

    // 11. The arc of the floating texts.
    if (!BuildFlowArc()) return FALSE;

    // 12. The monster occupant table, through the host's script manager.
    if (!CMonsterOccupantTable::Instance().Load(ViewCoreScriptManager())) {
        LogPrintf("ERROR: Create ViewCore, create multiply occupant script error!");
        return FALSE;
    }

    // 13. The vehicle views' table, made and read.
    if (!VehicleViewTable::Create() || !LoadVehicleView()) return FALSE;

    // 14.
    LogPrintf("Create ViewCore......OK");
    return *out != nullptr;
}

}  // namespace

MODULE_EXPORT BOOL CreateItemClassFactory(int version, IItemClassFactory** out, CGlobal* global) {
    try {
        return StartViewCore(version, out, global);
    } catch (...) {
        return FALSE;
    }
}
