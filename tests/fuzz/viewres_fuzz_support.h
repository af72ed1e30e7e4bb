// What the fuzz targets of ViewCore's resource object share: the input as the one file that
// the platform's file functions open, and a host context that names a root folder and holds
// no services (ViewCore sees the host's CGlobal only through its members, so a zeroed one
// with a root folder is all the resource object reads of it). viewres_fuzz_object.cpp defines
// the process's resource object and its picture host for targets without the whole library.
#ifndef TESTS_FUZZ_VIEWRES_FUZZ_SUPPORT_H
#define TESTS_FUZZ_VIEWRES_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

class CGlobal;

namespace viewresfuzz {

// PlatOpenFile opens the given bytes (not copied) for a path that ends in name, without regard
// to case; every other path does not open (every path, before SetFile or with an empty name).
void SetFile(const char* name, const uint8_t* data, size_t size);
// The host context: root folder "C:\Varda", every service null.
CGlobal* Global();

}  // namespace viewresfuzz

#endif
