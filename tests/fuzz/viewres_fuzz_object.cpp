// What the view library's own files define for the targets that link parts of ViewCore without
// them (ViewCoreObjects.cpp, ViewCorePicHost.cpp): the process's resource object, with no
// files open, and its picture host, the pictures targets' checked host.
#include "CViewResources.h"
#include "IPicHost.h"
#include "pictures_fuzz_support.h"

CViewResources g_ViewResources;

IPicHost* ViewCorePicHost() { return picfuzz::Host(); }
