#include "PicLog.h"

#include <atomic>

namespace {
// Brace-initialised so that it is constant data, set up before any code of the library runs.
std::atomic<bool> g_logged[PICLOG_SITE_COUNT] = {};
}

bool PicLogFirstTime(PicLogSite site) {
    if (unsigned(site) >= unsigned(PICLOG_SITE_COUNT)) return false;
    return !g_logged[site].exchange(true, std::memory_order_relaxed);
}

void PicLogResetOnce() {
    for (std::atomic<bool>& flag : g_logged) flag.store(false, std::memory_order_relaxed);
}
