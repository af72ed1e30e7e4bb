/*
 * Collects named files in memory and lays them out as one pack: a header, the files' data, then a
 * directory of fixed-size entries followed by a pool of names and extra data. Files enter through
 * Add, directly or from AddFolder, and it keeps m_files and m_keys in step. Build turns the list
 * into bytes without changing it, and WriteTo puts them on disk. ReadPack goes the other way, and
 * FixChecksum renews one header field after the directory was edited.
 */
#include "PackWriter.h"

#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace packwriter {

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// A folder path as the host names it: a Windows-form path is resolved through the platform.
std::filesystem::path HostPath(const std::string& folder) {
    char host[4096];
    const int n = PlatResolvePath(folder.c_str(), host, sizeof host);
    if (n > 0) return std::filesystem::path(std::string(host, static_cast<size_t>(n)));
    return std::filesystem::path(folder);
}

}  // namespace

// An offset too near the end is ignored without a report, and the string does not grow.
void SetU16(std::string* bytes, size_t offset, uint16_t value) {
    if (offset + 2 <= bytes->size()) packformat::PutU16(reinterpret_cast<unsigned char*>(&(*bytes)[offset]), value);
}

void SetU32(std::string* bytes, size_t offset, uint32_t value) {
    if (offset + 4 <= bytes->size()) packformat::PutU32(reinterpret_cast<unsigned char*>(&(*bytes)[offset]), value);
}

uint32_t GetU32(const std::string& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) return 0;
    return packformat::GetU32(reinterpret_cast<const unsigned char*>(bytes.data() + offset));
}

bool CPackWriter::Add(const std::string& name, const std::string& data, const std::string& extra,
                      std::string* error) {
    std::string cleaned;
    if (!packformat::CleanName(name, &cleaned)) {
        SetError(error, "invalid file name \"" + name + "\"");
        return false;
    }
    if (extra.size() > packformat::kMaxExtraBytes) {
        SetError(error, "extra data of \"" + cleaned + "\" exceeds " + std::to_string(packformat::kMaxExtraBytes) +
                            " bytes");
        return false;
    }
    if (m_files.size() >= packformat::kMaxEntries) {
        SetError(error, "too many files");
        return false;
    }
    // The insert both tests and claims the folded name. It comes after the other checks so that a
    // refused file leaves no key behind that would block a later Add of that name.
    if (!m_keys.insert(packformat::FoldCase(cleaned)).second) {
        SetError(error, "file name \"" + cleaned + "\" is already taken");
        return false;
    }
    m_files.push_back(PackFile{cleaned, data, extra});
    return true;
}

bool CPackWriter::AddFolder(const std::string& folder, std::string* error) {
    const std::filesystem::path root = HostPath(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        SetError(error, "no folder \"" + folder + "\"");
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
        SetError(error, "can not list \"" + folder + "\": " + ec.message());
        return false;
    }
    // The order of a directory walk is unspecified; sorting gives the same files the same order in
    // the pack on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string name;
        // Path parts are joined with backslashes whatever the host uses, so sub/a.txt becomes
        // sub\a.txt. A failure here sets ec, which is tested once the file is opened.
        for (const auto& part : std::filesystem::relative(file, root, ec)) {
            if (!name.empty()) name += '\\';
            name += part.string();
        }
        std::ifstream in(file, std::ios::binary);
        if (ec || !in) {
            SetError(error, "can not read \"" + file.string() + "\"");
            return false;
        }
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A refusal stops here, and the files added before it stay in the writer.
        if (!Add(name, data, std::string(), error)) return false;
    }
    return true;
}

bool CPackWriter::Build(std::string* out, std::string* error) const {
    using namespace packformat;
    out->clear();
    // Sizes are summed in 64 bits and held against the limits before the offsets are narrowed to
    // 32 bits.
    uint64_t dataEnd = kHeaderSize;
    for (const PackFile& f : m_files) dataEnd += f.data.size();
    uint64_t dirSize = static_cast<uint64_t>(m_files.size()) * kEntrySize;
    for (const PackFile& f : m_files) dirSize += f.name.size() + f.extra.size();
    if (dirSize > kMaxDirectoryBytes) {
        SetError(error, "the directory would exceed " + std::to_string(kMaxDirectoryBytes) + " bytes");
        return false;
    }
    if (dataEnd + dirSize > kMaxPackBytes) {
        SetError(error, "the pack would exceed " + std::to_string(kMaxPackBytes) + " bytes");
        return false;
    }

    std::string pack(kHeaderSize, '\0');
    std::string dir(static_cast<size_t>(m_files.size()) * kEntrySize, '\0');
    std::string pool;
    // Name and extra offsets count from the start of the directory, and the pool begins after the
    // entries. With files a.txt and b, and 2 bytes of extra data on the first, the offsets are
    // poolStart + 0 for a.txt, + 5 for its extra data and + 7 for b.
    const uint32_t poolStart = static_cast<uint32_t>(dir.size());
    for (size_t i = 0; i < m_files.size(); ++i) {
        const PackFile& f = m_files[i];
        const size_t e = i * kEntrySize;
        // The size before the append is where this file's data will start; the first file starts
        // at kHeaderSize.
        SetU32(&dir, e + kEntDataOffset, static_cast<uint32_t>(pack.size()));
        SetU32(&dir, e + kEntDataSize, static_cast<uint32_t>(f.data.size()));
        pack += f.data;
        SetU32(&dir, e + kEntNameOffset, poolStart + static_cast<uint32_t>(pool.size()));
        SetU16(&dir, e + kEntNameLength, static_cast<uint16_t>(f.name.size()));
        pool += f.name;
        if (!f.extra.empty()) {
            SetU32(&dir, e + kEntExtraOffset, poolStart + static_cast<uint32_t>(pool.size()));
            SetU16(&dir, e + kEntExtraLength, static_cast<uint16_t>(f.extra.size()));
            pool += f.extra;
        }
    }
    dir += pool;

    memcpy(&pack[kHdrMagic], kMagic, 4);
    SetU16(&pack, kHdrVersion, kVersion);
    SetU16(&pack, kHdrHeaderSize, static_cast<uint16_t>(kHeaderSize));
    SetU32(&pack, kHdrEntryCount, static_cast<uint32_t>(m_files.size()));
    // This must come before the directory is appended, as the pack's size is still the directory's
    // offset here. The checksum covers entries and pool together, so dir must be complete as well.
    SetU32(&pack, kHdrDirOffset, static_cast<uint32_t>(pack.size()));
    SetU32(&pack, kHdrDirSize, static_cast<uint32_t>(dir.size()));
    SetU32(&pack, kHdrDirCrc, Crc32(dir.data(), dir.size()));
    pack += dir;
    *out = std::move(pack);
    return true;
}

bool CPackWriter::WriteTo(const std::string& path, std::string* error) const {
    std::string bytes;
    if (!Build(&bytes, error)) return false;
    FILE* f = PlatOpenFile(path.c_str(), "wb");
    if (!f) {
        SetError(error, "can not create \"" + path + "\"");
        return false;
    }
    const size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose stands first so that it runs after a short write too; it flushes the buffer, so its
    // failure also means a failed write.
    const bool ok = fclose(f) == 0 && n == bytes.size();
    if (!ok) SetError(error, "can not write \"" + path + "\"");
    return ok;
}

bool FixChecksum(std::string* pack) {
    using namespace packformat;
    if (pack->size() < kHeaderSize) return false;
    const uint64_t offset = GetU32(*pack, kHdrDirOffset);
    const uint64_t size = GetU32(*pack, kHdrDirSize);
    // The two 32-bit values are added in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010 instead of
    // wrapping to 0x10 and passing.
    if (offset + size > pack->size()) return false;
    SetU32(pack, kHdrDirCrc, Crc32(pack->data() + offset, static_cast<size_t>(size)));
    return true;
}

bool ReadPack(const std::string& bytes, std::vector<PackFile>* out, std::string* error) {
    using namespace packformat;
    out->clear();
    Header header;
    std::string why =
        CheckHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), bytes.size(), &header);
    if (!why.empty()) {
        SetError(error, why);
        return false;
    }
    Directory dir;
    why = ParseDirectory(header, bytes.substr(header.dirOffset, header.dirSize), bytes.size(), &dir);
    if (!why.empty()) {
        SetError(error, why);
        return false;
    }
    // Data offsets count from the start of the pack, extra offsets from the start of the
    // directory, as Build wrote them.
    for (const Entry& e : dir.entries)
        out->push_back(PackFile{e.name, bytes.substr(e.dataOffset, e.dataSize), dir.bytes.substr(e.extraOffset, e.extraSize)});
    return true;
}

}  // namespace packwriter
