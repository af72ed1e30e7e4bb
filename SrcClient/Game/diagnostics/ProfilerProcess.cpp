// The process-wide profile operations, on the host's profiler.
#include "Profiler.h"

void ProfileResetAll() { g_Profiler.ResetAll(); }
int32_t ProfileIncrementFrame() { return g_Profiler.IncrementFrame(); }
float ProfileTimeSinceReset() { return g_Profiler.TimeSinceReset(); }
int32_t ProfileFrameCount() { return g_Profiler.FrameCount(); }
CProfileNode* ProfileRoot() { return g_Profiler.Root(); }
