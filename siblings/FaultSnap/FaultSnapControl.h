// Test control of the crash-dump stand-in (looked up by name in FaultSnap.dll):
//     FaultSnapSimulateFault(module, offset, build)
// runs the fault path as for a fault at offset inside module (build: the module's build
// number) on the calling thread, without ending the process. Answers -1 when no sink is
// installed, else the sink's StartSender result.
#ifndef SIBLINGS_FAULTSNAP_CONTROL_H
#define SIBLINGS_FAULTSNAP_CONTROL_H

#include "win32.h"

typedef int (*PFN_FaultSnapSimulateFault)(const char* module, DWORD offset, WORD build);

#endif
