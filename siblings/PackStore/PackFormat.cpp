/*
 * Checks and decodes the header and directory of a pack held in memory, and supplies the name,
 * byte-order and checksum helpers this takes. CheckHeader comes first and turns the leading bytes
 * into a Header; ParseDirectory then uses that Header to check the directory bytes and build the
 * entries with their index. Both answer an empty string on success and a message otherwise, and
 * fill the output only after the last check has passed. The index is keyed by folded names, so a
 * lookup must put its name through CleanName and then FoldCase to match.
 */
#include "PackFormat.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <utility>

namespace packformat {

namespace {

// The second byte of a GBK character can equal a backslash or an ASCII letter, so the scans below
// step over both bytes of a pair.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string Format(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// A name for a message: at most 64 bytes of it, cut on a character boundary.
std::string ShortName(const std::string& name) {
    // n stays on a character boundary: after 63 single bytes a two-byte character would reach 65,
    // so the cut falls at 63.
    size_t n = 0;
    while (n < name.size()) {
        size_t w = (IsLeadByte(static_cast<unsigned char>(name[n])) && n + 1 < name.size()) ? 2 : 1;
        if (n + w > 64) return name.substr(0, n) + "...";
        n += w;
    }
    return name;
}

}  // namespace

// Brings a name to the one form used in a directory: backslashes between components, with empty
// and "." components dropped, so "data//./map/1.map" becomes "data\map\1.map". On failure *cleaned
// is left empty.
bool CleanName(const char* name, size_t length, std::string* cleaned) {
    cleaned->clear();
    if (!name) return false;
    std::string out;
    std::string component;
    auto endComponent = [&]() -> bool {
        if (component.empty() || component == ".") {
            component.clear();
            return true;
        }
        // A parent step is refused rather than resolved, so a cleaned name cannot climb out of its
        // root.
        if (component == "..") return false;
        if (!out.empty()) out += '\\';
        out += component;
        component.clear();
        return true;
    };
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A lead byte at the very end, or before a zero byte, is not paired. It is kept as a
        // single byte, and the zero byte is then refused as a control character on the next round.
        if (IsLeadByte(c) && i + 1 < length && name[i + 1] != '\0') {
            component += name[i];
            component += name[i + 1];
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) return false;
        if (c == '\\' || c == '/') {
            if (!endComponent()) return false;
            continue;
        }
        component += static_cast<char>(c);
    }
    // The last component has no separator after it, so it is closed here.
    if (!endComponent()) return false;
    if (out.empty() || out.size() > kMaxNameBytes) return false;
    *cleaned = std::move(out);
    return true;
}

bool CleanName(const std::string& name, std::string* cleaned) { return CleanName(name.data(), name.size(), cleaned); }

// Folds only ASCII A to Z and leaves two-byte characters whole; lowering a second byte in the
// range of A to Z would turn it into another character.
std::string FoldCase(const std::string& cleaned) {
    std::string key = cleaned;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (IsLeadByte(c) && i + 1 < key.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') key[i] = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The low byte comes first: bytes 34 12 (hex) read as 0x1234.
uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const unsigned char* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The common reflected CRC-32, one table step per byte. The table is built on the first call;
// empty input gives 0.
uint32_t Crc32(const void* data, size_t length) {
    static const struct Table {
        uint32_t v[256];
        Table() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                v[i] = c;
            }
        }
    } table;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string CheckHeader(const unsigned char* bytes, size_t available, uint64_t fileSize, Header* out) {
    *out = Header();
    // Must come before the field reads, which take bytes up to kHeaderSize without further checks.
    if (fileSize < kHeaderSize || available < kHeaderSize)
        return Format("the file (%llu bytes) is shorter than the %u-byte header",
                      static_cast<unsigned long long>(fileSize), kHeaderSize);
    if (memcmp(bytes + kHdrMagic, kMagic, 4) != 0) return "not a pack file (no \"FSPK\" at the start)";
    const uint16_t version = GetU16(bytes + kHdrVersion);
    if (version != kVersion) return Format("unsupported pack version %u", version);
    const uint16_t headerSize = GetU16(bytes + kHdrHeaderSize);
    if (headerSize != kHeaderSize) return Format("header size %u is not %u", headerSize, kHeaderSize);
    const uint32_t flags = GetU32(bytes + kHdrFlags);
    if (flags != 0) return Format("unknown flags 0x%X", flags);
    if (fileSize > kMaxPackBytes)
        return Format("the file (%llu bytes) is larger than the pack limit of %llu bytes",
                      static_cast<unsigned long long>(fileSize), static_cast<unsigned long long>(kMaxPackBytes));
    Header h;
    h.entryCount = GetU32(bytes + kHdrEntryCount);
    h.dirOffset = GetU32(bytes + kHdrDirOffset);
    h.dirSize = GetU32(bytes + kHdrDirSize);
    h.dirCrc = GetU32(bytes + kHdrDirCrc);
    if (h.entryCount > kMaxEntries) return Format("entry count %u exceeds the limit of %u", h.entryCount, kMaxEntries);
    if (h.dirSize > kMaxDirectoryBytes)
        return Format("directory size %u exceeds the limit of %u", h.dirSize, kMaxDirectoryBytes);
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and seem to
    // fit.
    if (h.dirOffset < kHeaderSize || static_cast<uint64_t>(h.dirOffset) + h.dirSize > fileSize)
        return Format("directory (offset %u, size %u) lies outside the file (%llu bytes)", h.dirOffset, h.dirSize,
                      static_cast<unsigned long long>(fileSize));
    // The entry table opens the directory, so it must fit; the bytes left over hold names and
    // extra data.
    if (static_cast<uint64_t>(h.entryCount) * kEntrySize > h.dirSize)
        return Format("directory size %u is too small for %u entries", h.dirSize, h.entryCount);
    *out = h;
    return std::string();
}

std::string ParseDirectory(const Header& header, std::string bytes, uint64_t fileSize, Directory* out) {
    *out = Directory();
    if (bytes.size() != header.dirSize)
        return Format("directory holds %llu bytes, the header says %u",
                      static_cast<unsigned long long>(bytes.size()), header.dirSize);
    // Tested again because the reserve calls and table reads below depend on it, whatever Header
    // the caller passes.
    if (header.entryCount > kMaxEntries || static_cast<uint64_t>(header.entryCount) * kEntrySize > bytes.size())
        return Format("directory size %u is too small for %u entries", header.dirSize, header.entryCount);
    if (Crc32(bytes.data(), bytes.size()) != header.dirCrc) return "directory checksum does not match";

    const unsigned char* dir = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint64_t dirSize = bytes.size();
    // Name and extra offsets count from the directory's start, and may not point into the entry
    // table.
    const uint64_t tableEnd = static_cast<uint64_t>(header.entryCount) * kEntrySize;
    Directory d;
    d.entries.reserve(header.entryCount);
    d.index.reserve(header.entryCount);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        const unsigned char* e = dir + static_cast<size_t>(i) * kEntrySize;
        const uint32_t nameOffset = GetU32(e + kEntNameOffset);
        const uint32_t nameLength = GetU16(e + kEntNameLength);
        const uint32_t extraLength = GetU16(e + kEntExtraLength);
        const uint32_t dataOffset = GetU32(e + kEntDataOffset);
        const uint32_t dataSize = GetU32(e + kEntDataSize);
        const uint32_t extraOffset = GetU32(e + kEntExtraOffset);
        if (nameLength == 0 || nameLength > kMaxNameBytes)
            return Format("entry %u: name length %u is outside 1..%u", i, nameLength, kMaxNameBytes);
        if (nameOffset < tableEnd || static_cast<uint64_t>(nameOffset) + nameLength > dirSize)
            return Format("entry %u: name (offset %u, length %u) lies outside the directory's text area", i,
                          nameOffset, nameLength);
        const std::string stored(bytes.data() + nameOffset, nameLength);
        Entry entry;
        // The stored name must already be in clean form: "a/b" is refused because cleaning changes
        // it to "a\b".
        if (!CleanName(stored, &entry.name) || entry.name != stored)
            return Format("entry %u: invalid name \"%s\"", i, ShortName(stored).c_str());
        if (extraLength > kMaxExtraBytes)
            return Format("entry %u (%s): extra data of %u bytes exceeds the limit of %u", i,
                          ShortName(stored).c_str(), extraLength, kMaxExtraBytes);
        // Without extra data the stored offset is neither checked nor kept; the entry gets 0
        // instead.
        if (extraLength != 0 &&
            (extraOffset < tableEnd || static_cast<uint64_t>(extraOffset) + extraLength > dirSize))
            return Format("entry %u (%s): extra data (offset %u, length %u) lies outside the directory's data area",
                          i, ShortName(stored).c_str(), extraOffset, extraLength);
        // Data offsets count from the start of the file, unlike name offsets, and must lie past
        // the header even when the size is 0.
        if (dataOffset < kHeaderSize || static_cast<uint64_t>(dataOffset) + dataSize > fileSize)
            return Format("entry %u (%s): data (offset %u, size %u) lies outside the file (%llu bytes)", i,
                          ShortName(stored).c_str(), dataOffset, dataSize, static_cast<unsigned long long>(fileSize));
        entry.key = FoldCase(entry.name);
        entry.dataOffset = dataOffset;
        entry.dataSize = dataSize;
        entry.extraOffset = extraLength ? extraOffset : 0;
        entry.extraSize = extraLength;
        // Names differing only in ASCII case share a key, so "Map\A" and "map\a" cannot both be
        // present.
        if (!d.index.emplace(entry.key, i).second)
            return Format("entry %u (%s): the name is already taken by another entry", i, ShortName(stored).c_str());
        d.entries.push_back(std::move(entry));
    }
    // Moved only after the loop, which still reads through dir and bytes. Extra offsets stay valid
    // because they are relative to this buffer.
    d.bytes = std::move(bytes);
    *out = std::move(d);
    return std::string();
}

}  // namespace packformat
