// The animation files' read locks are process-wide objects of the view library, defined with
// its others (ViewCoreObjects.cpp). Builds that compile the picture files without the library
// link this file instead.
#include "CAni.h"
#include "CAniGroup.h"
#include "CCritSec.h"

CCritSec CAni::m_FileLock;
CCritSec CAniGroup::m_FileLock;
