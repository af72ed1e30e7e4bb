// The library's one export.
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "LogPrintf.h"

#include <new>

MODULE_EXPORT BOOL CreateItemClassFactory(int version, IItemClassFactory** out, CGlobal* global) {
    if (!global) return FALSE;
    ViewCoreSetGlobal(global);
    LogAttachTrace(global->m_TraceHelper.GetTrace());
    LogPrintf("Start create ViewCore");
    if (version != ITEM_CLASS_FACTORY_VERSION) {
        LogPrintf("ERROR: Create ViewCore, version error!");
        return FALSE;
    }
    if (!out) return FALSE;
    CItemClassFactory* factory = new (std::nothrow) CItemClassFactory();
    if (!factory) return FALSE;
    *out = factory;
    LogPrintf("Create ViewCore......OK");
    return *out != nullptr;
}
