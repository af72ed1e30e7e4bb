// Fuzz target of the body-part animation reader (CAniGroup, .msp): open the input, load every
// action as the group loader does, and ask every sequence and frame operation in and out of
// range.
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CPicCache.h"
#include "pictures_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IFileSystem* fs = picfuzz::NewFileSystem(data, size);
    {
        CPicCache cache(picfuzz::Host());
        CAniGroup* group = new CAniGroup(&cache);
        if (group->Open(fs, "f", 400001)) {
            int actions = group->GetActionCount();
            if (actions > ANI_ACTION_COUNT || group->GetSequenceCount() != actions * 8) __builtin_trap();
            for (int a = 0; a < actions; ++a) {
                if (group->GetActionState(a) == ANI_STATE_NONE) CAniGroupLoader::LoadAction(group, a);
                if (group->GetActionState(a) != ANI_STATE_LOADED) __builtin_trap();
                if (group->ActionDataSize(a) < 0) __builtin_trap();
            }
            if (group->IsActionLoaded(-1) || group->IsActionLoaded(actions) || group->IsActionLoaded(23)) __builtin_trap();
            long long sum = 0;
            for (int s = -1; s <= group->GetSequenceCount(); ++s) {
                int n = group->GetFrameCount(s);
                for (int j = -1; j <= n; ++j) {
                    int x = 0, y = 0;
                    group->GetFrameOffset(s, j, &x, &y);
                    if (group->GetFrameWidth(s, j) < 0 || group->GetFrameHeight(s, j) < 0) __builtin_trap();
                    if (IRleBitmap* b = group->GetFrameBitmap(s, j)) sum += b->GetMemorySize();
                }
            }
            // An action whose first frame did not decode hides its other frames: they count in
            // the memory size but are not handed out.
            if (sum > group->GetMemorySize() || cache.GetUsedMemory() != group->GetMemorySize()) __builtin_trap();
        }
        group->DeleteSelf();
    }
    fs->Release();
    if (picfuzz::LiveBitmaps() != 0) __builtin_trap();
    return 0;
}
