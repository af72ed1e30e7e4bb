// Fuzz target of the animation reader (CAni, .mfp): open the input, decode every frame as the
// loader does, and ask every frame operation in and out of range.
#include "CAni.h"
#include "CAniLoader.h"
#include "CPicCache.h"
#include "pictures_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IFileSystem* fs = picfuzz::NewFileSystem(data, size);
    {
        CPicCache cache(picfuzz::Host());
        CAni* ani = new CAni(&cache);
        if (ani->Open(fs, "f", 200001)) {
            CAniLoader::LoadAni(ani);
            if (ani->GetState() != ANI_STATE_LOADED) __builtin_trap();
            int n = ani->GetFrameCount();
            long long sum = 0;
            for (int i = -1; i <= n + 1; ++i) {
                int x = 0, y = 0;
                ani->GetFrameOffset(i, &x, &y);
                ani->GetFrameOffsetRel(i, &x, &y);
                if (ani->GetFrameWidth(i) < 0 || ani->GetFrameHeight(i) < 0) __builtin_trap();
                if (IRleBitmap* frame = ani->GetFrame(i)) sum += frame->GetMemorySize();
            }
            if (sum != ani->GetMemorySize() || cache.GetUsedMemory() != sum) __builtin_trap();
        }
        ani->DeleteSelf();
    }
    fs->Release();
    if (picfuzz::LiveBitmaps() != 0) __builtin_trap();
    return 0;
}
