// Fuzz target of the frame-order reader of ViewCore's resource object (FrameSort.Dat, read by
// CViewResources::LoadCreatureTables): the input is the file. Whatever is accepted answers
// every row lookup inside its tables: rows of the type's row length, and refusals (-1) for
// everything outside the type's dimensions.
#include "CGlobal.h"
#include "CViewResources.h"
#include "viewres_fuzz_support.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    viewresfuzz::SetFile("FrameSort.Dat", data, size);
    // One object for every input: each load starts by emptying what the last one read.
    static CViewResources resources;
    resources.LoadCreatureTables(viewresfuzz::Global());
    const int types = resources.GetFrameSortTypeCount();
    Check(types >= 0 && types <= VIEW_CREATURE_TYPES);
    BYTE row[300];
    for (int type = -1; type <= types && type < 8; ++type) {
        for (int action : {-1, 0, 1, 22, 23, 255}) {
            for (int direction : {-1, 0, 7, 8}) {
                for (int frame : {-1, 0, 1, 254}) {
                    memset(row, 0xA5, sizeof row);
                    int n = resources.GetFrameSortRow(row, 256, type, 0, frame, action, direction);
                    Check(n >= -1 && n <= 255);
                    if (type < 0 || type >= types || action < 0 || direction < 0 || frame < 0) Check(n == -1);
                    for (size_t i = n > 0 ? size_t(n) : 0; i < sizeof row; ++i) Check(row[i] == 0xA5);
                    Check(resources.GetFrameSortRow(nullptr, 256, type, 0, frame, action, direction) == -1);
                    int cut = resources.GetFrameSortRow(row, 2, type, 0, frame, action, direction);
                    Check(n == -1 ? cut == -1 : cut == (n < 2 ? n : 2));
                }
            }
        }
    }
    resources.Close();
    return 0;
}
