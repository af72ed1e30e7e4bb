// Fuzz target of the pack reader (.fsp): the header and the directory checks. The input is a
// whole pack. The directory is read once as it stands and once with its checksum made to
// agree, so that the entry checks behind the checksum are reached as well. Whatever is
// accepted names only ranges inside the file and the directory, and every name is clean and
// found again through the index.
#include "PackFormat.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckDirectory(const packformat::Header& header, const uint8_t* data, size_t size) {
    if (uint64_t(header.dirOffset) + header.dirSize > size) return;  // the store reads no further
    std::string bytes(reinterpret_cast<const char*>(data) + header.dirOffset, header.dirSize);
    packformat::Directory dir;
    std::string error = packformat::ParseDirectory(header, bytes, size, &dir);
    if (!error.empty()) {
        Check(dir.entries.empty() && dir.index.empty());
        return;
    }
    Check(dir.entries.size() == header.entryCount && dir.index.size() == dir.entries.size());
    Check(dir.bytes.size() == header.dirSize);
    for (size_t i = 0; i < dir.entries.size(); ++i) {
        const packformat::Entry& e = dir.entries[i];
        Check(!e.name.empty() && e.name.size() <= packformat::kMaxNameBytes);
        std::string cleaned;
        Check(packformat::CleanName(e.name, &cleaned) && cleaned == e.name);
        Check(e.key == packformat::FoldCase(e.name));
        auto found = dir.index.find(e.key);
        Check(found != dir.index.end() && found->second == i);
        Check(e.dataOffset >= packformat::kHeaderSize && uint64_t(e.dataOffset) + e.dataSize <= size);
        Check(e.extraSize <= packformat::kMaxExtraBytes);
        if (e.extraSize) Check(uint64_t(e.extraOffset) + e.extraSize <= dir.bytes.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    packformat::Header header;
    std::string error = packformat::CheckHeader(data, size, size, &header);
    if (!error.empty()) return 0;
    CheckDirectory(header, data, size);
    if (uint64_t(header.dirOffset) + header.dirSize <= size) {
        header.dirCrc = packformat::Crc32(data + header.dirOffset, header.dirSize);
        CheckDirectory(header, data, size);
    }
    // Names on their own, with the separators and the GBK lead bytes the fuzzer finds.
    std::string cleaned;
    if (packformat::CleanName(reinterpret_cast<const char*>(data), size, &cleaned)) {
        Check(!cleaned.empty() && cleaned.size() <= packformat::kMaxNameBytes);
        std::string again;
        Check(packformat::CleanName(cleaned, &again) && again == cleaned);
    }
    return 0;
}
