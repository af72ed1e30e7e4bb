#define STANDIN_HUB_BUILD
#include "StandInHub.h"

#include <atomic>
#include <string.h>

// Plain static storage with no destructors, so the hub stays usable while other objects are
// destroyed at exit.
namespace {

const int kMaxModes = 64;
const int kMaxEntries = 8192;
const int kMaxObjects = 4096;

struct ModeSlot {
    char module[STANDIN_NAME_CAP];
    int mode;
};

struct Entry {
    char module[STANDIN_NAME_CAP];
    char operation[STANDIN_NAME_CAP];
    char detail[STANDIN_DETAIL_CAP];
};

struct ObjectSlot {
    void* object;
    char module[STANDIN_NAME_CAP];
};

ModeSlot g_modes[kMaxModes];
int g_modeCount = 0;
Entry g_entries[kMaxEntries];
int g_entryCount = 0;
ObjectSlot g_objects[kMaxObjects];
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

// The flag is not recursive: an exported function that called another one while its Guard lives
// would spin forever.
struct Guard {
    Guard() {
        while (g_lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { g_lock.clear(std::memory_order_release); }
};

// Cuts text to cap - 1 bytes and terminates it, so a 40-character name in a 32-byte field keeps
// 31. A null out is skipped, which lets StandInJournalGet leave out parts.
void CopyText(char* out, int cap, const char* text) {
    if (!out || cap <= 0) return;
    if (!text) text = "";
    int n = int(strlen(text));
    if (n > cap - 1) n = cap - 1;
    memcpy(out, text, size_t(n));
    out[n] = '\0';
}

bool Same(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

}  // namespace

void StandInReset(void) {
    Guard guard;
    g_modeCount = 0;
    g_entryCount = 0;
}

void StandInSetMode(const char* module, int mode) {
    if (!module) return;
    Guard guard;
    for (int i = 0; i < g_modeCount; ++i) {
        if (Same(g_modes[i].module, module)) {
            g_modes[i].mode = mode;
            return;
        }
    }
    // With the table full the module stays unlisted, and StandInGetMode goes on answering
    // STANDIN_OK for it.
    if (g_modeCount == kMaxModes) return;
    CopyText(g_modes[g_modeCount].module, STANDIN_NAME_CAP, module);
    g_modes[g_modeCount].mode = mode;
    ++g_modeCount;
}

int StandInGetMode(const char* module) {
    Guard guard;
    for (int i = 0; i < g_modeCount; ++i)
        if (Same(g_modes[i].module, module)) return g_modes[i].mode;
    return STANDIN_OK;
}

void StandInRecord(const char* module, const char* operation, const char* detail) {
    Guard guard;
    if (g_entryCount == kMaxEntries) return;
    Entry& e = g_entries[g_entryCount++];
    CopyText(e.module, STANDIN_NAME_CAP, module);
    CopyText(e.operation, STANDIN_NAME_CAP, operation);
    CopyText(e.detail, STANDIN_DETAIL_CAP, detail);
}

int StandInJournalCount(void) {
    Guard guard;
    return g_entryCount;
}

int StandInJournalGet(int i, char* module, int moduleCap, char* operation, int operationCap, char* detail,
                      int detailCap) {
    Guard guard;
    if (i < 0 || i >= g_entryCount) return 0;
    CopyText(module, moduleCap, g_entries[i].module);
    CopyText(operation, operationCap, g_entries[i].operation);
    CopyText(detail, detailCap, g_entries[i].detail);
    return 1;
}

int StandInCallCount(const char* module, const char* operation) {
    Guard guard;
    int n = 0;
    for (int i = 0; i < g_entryCount; ++i)
        if (Same(g_entries[i].module, module) && (!operation || Same(g_entries[i].operation, operation))) ++n;
    return n;
}

void StandInTrack(const char* module, void* object) {
    if (!object) return;
    Guard guard;
    for (int i = 0; i < kMaxObjects; ++i) {
        if (!g_objects[i].object) {
            g_objects[i].object = object;
            CopyText(g_objects[i].module, STANDIN_NAME_CAP, module);
            return;
        }
    }
}

// Clearing the pointer can leave a hole between used slots, which StandInTrack fills first;
// searches and counts therefore run over the whole table instead of stopping at an empty slot.
void StandInUntrack(void* object) {
    if (!object) return;
    Guard guard;
    for (int i = 0; i < kMaxObjects; ++i) {
        if (g_objects[i].object == object) {
            g_objects[i].object = nullptr;
            return;
        }
    }
}

int StandInLiveCount(const char* module) {
    Guard guard;
    int n = 0;
    for (int i = 0; i < kMaxObjects; ++i)
        if (g_objects[i].object && (!module || Same(g_objects[i].module, module))) ++n;
    return n;
}
