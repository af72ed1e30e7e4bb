// What the fuzz targets of ViewCore's picture and animation readers share: the input as a file
// system of one file, a picture host whose run-length bitmaps are checked copies of the bytes
// they are loaded from (through the canvas module's reader), and, since these targets are
// built without the platform library, the few platform functions the readers call.
#ifndef TESTS_FUZZ_PICTURES_FUZZ_SUPPORT_H
#define TESTS_FUZZ_PICTURES_FUZZ_SUPPORT_H

#include "win32.h"

#include "IFileSystem.h"
#include "IPicHost.h"

#include <stddef.h>
#include <stdint.h>

namespace picfuzz {

// A file system holding one file, "f", with the given bytes (not copied: they must outlive it).
IFileSystem* NewFileSystem(const uint8_t* data, size_t size);
// The same bytes under every name.
IFileSystem* NewFileSystemOfEveryName(const uint8_t* data, size_t size);
// The host: bitmaps that copy exactly the bytes given to LoadFromMemory and check them with the
// canvas module's reader; plenty of memory.
IPicHost* Host();
// Run-length bitmaps made by Host and not yet released (0 at the end of every input).
int LiveBitmaps();

}  // namespace picfuzz

#endif
