// The storage of the host's process-wide CGlobal and map view helper for the fuzz targets of
// the client world and the configuration tables. Those read only members of them; their
// constructors belong to the whole host, which the targets do not link, so they are zeroed
// bytes here (checked against the real sizes by the targets) that the targets fill.
#include <stddef.h>

extern const size_t kClientWorldStorageBytes = 1 << 16;
alignas(64) unsigned char g_Global[1 << 16];
alignas(64) unsigned char g_MapViewHelper[1 << 16];
