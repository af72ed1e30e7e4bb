// Fuzz target of the static picture reader (CPic): open the input as an .sfp, decode it, draw
// nothing; every bitmap it made is gone with the picture.
#include "CPic.h"
#include "CPicCache.h"
#include "pictures_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IFileSystem* fs = picfuzz::NewFileSystem(data, size);
    {
        CPicCache cache(picfuzz::Host());
        CPic* pic = new CPic(&cache);
        if (pic->Open(fs, "f", 1)) {
            if (IRleBitmap* bitmap = pic->GetBitmap()) {
                if (bitmap->GetWidth() <= 0 || pic->GetPalette()[255] != PIC_MAGENTA) __builtin_trap();
                if (cache.GetUsedMemory() != pic->GetMemorySize()) __builtin_trap();
            }
        }
        pic->DeleteSelf();
    }
    fs->Release();
    if (picfuzz::LiveBitmaps() != 0) __builtin_trap();
    return 0;
}
