// The storage of the host's process-wide CGlobal and map view helper for the client world's
// fuzz target. The world reads only members of them; their constructors belong to the whole
// host, which this target does not link, so they are zeroed bytes here (checked against the
// real sizes in clientworld_fuzz.cpp) that the target fills before every input.
#include <stddef.h>

extern const size_t kClientWorldStorageBytes = 1 << 16;
alignas(64) unsigned char g_Global[1 << 16];
alignas(64) unsigned char g_MapViewHelper[1 << 16];
