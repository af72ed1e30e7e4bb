/*
 * Defines the cursor thread's running flag, set before any thread starts.
 */
#include "RenderLock.h"

volatile LONG g_nCursorThreadRunning = 1;
