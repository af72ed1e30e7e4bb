// Fuzz target of the item class factory (CItemClassFactory::CreateItem): every class made from
// a creation record and from a message archive, as the thing factory and the map view hand them
// over. The input is the class id (its first byte, so ids outside the table come too), a byte
// that chooses the record or the archive, then the bytes. Whatever is made is written to an
// archive and made again from what was written; every item made is released.
#include "CItemClassFactory.h"
#include "CItemObj.h"
#include "DataArchive.h"
#include "ViewCoreState.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

CItemClassFactory& Factory() {
    // No host: ViewCore's objects find no CGlobal (as before the export ran) and the resource
    // object no files, so the records are read and checked and every lookup comes back empty.
    static CItemClassFactory* factory = [] {
        ViewCoreSetGlobal(nullptr);
        return new CItemClassFactory();
    }();
    return *factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int classId = int(int8_t(data[0]));
    const bool fromArchive = data[1] & 1;
    std::vector<unsigned char> bytes(data + 2, data + size);
    CItemClassFactory& factory = Factory();

    CItemObj* item = nullptr;
    if (fromArchive) {
        CDataArchive archive(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
        item = factory.CreateItem(classId, &archive);
        Check(archive.GetPosition() >= 0 && archive.GetPosition() <= int32_t(bytes.size()));
    } else {
        item = factory.CreateItem(classId, bytes.empty() ? nullptr : bytes.data(), int(bytes.size()));
    }
    if (!item) return 0;
    Check(classId >= 0 && classId < ITEM_CLASS_COUNT);

    // Written, then made again from what was written.
    std::vector<unsigned char> saved(4096 + bytes.size(), 0);
    CDataArchive writing(saved.data(), int32_t(saved.size()));
    if (item->OnSerialize(1, &writing)) {
        const int32_t written = writing.GetPosition();
        Check(written >= 0 && written <= int32_t(saved.size()));
        CDataArchive reading(saved.data(), written);
        CItemObj* again = factory.CreateItem(classId, &reading);
        if (again) ViewCoreReleaseItem(again);
    }
    ViewCoreReleaseItem(item);
    return 0;
}
