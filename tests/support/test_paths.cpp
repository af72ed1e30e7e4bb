/*
 * Gives tests whole-file reads and writes, a bitmap encoder, and a scratch folder that lasts as
 * long as its guard object. The guard enters the folder on construction; its destructor goes back
 * to the previous folder and removes the tree. It changes the current folder of the whole process,
 * so guards must end in the reverse order of their making.
 */
#include "test_paths.h"

#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace testsupport {

// Empty bytes skip the write but still leave an empty file, since "wb" creates or truncates it.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = PlatOpenFile(path.c_str(), "wb");
    if (!f) return false;
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return n == bytes.size();
}

std::string Rgb565Bmp(int width, int height, const uint16_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return std::string();
    // Rows are padded to a multiple of 4 bytes: width 5 takes 15 bytes, stored as 16.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    const size_t size = 54 + rowBytes * size_t(height);
    std::string b(size, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) b[at + size_t(k)] = char((v >> (8 * k)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y) {
        const size_t row = 54 + size_t(height - 1 - y) * rowBytes;  // bottom-up
        for (int x = 0; x < width; ++x) {
            const uint16_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            const size_t at = row + size_t(x) * 3;
            // Stored blue, green, red, each scaled to the full range: a 5-bit 31 becomes 255 and
            // 16 becomes 131.
            b[at] = char(((c & 0x1F) * 255) / 31);
            b[at + 1] = char((((c >> 5) & 0x3F) * 255) / 63);
            b[at + 2] = char((((c >> 11) & 0x1F) * 255) / 31);
        }
    }
    return b;
}

std::string BesideTheProgram(const std::string& name) {
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer means a cut path; it is dropped, and the name is then sought
    // under ".".
    std::string s(path, n < sizeof path ? n : 0);
    size_t cut = s.find_last_of("\\/");
    return (cut == std::string::npos ? std::string(".") : s.substr(0, cut)) + "\\" + name;
}

bool ReadFileBytes(const std::string& path, std::string* out) {
    FILE* f = PlatOpenFile(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's string as it was.
    out->clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    fclose(f);
    return true;
}

namespace {
// Removal uses host calls: the test helper must not depend on the functions under test.
#if defined(_WIN32)
void RemoveHost(const std::string& p) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((p + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..")) continue;
            std::string c = p + "\\" + fd.cFileName;
            // A read-only file could not be deleted, so the attributes are reset first.
            SetFileAttributesA(c.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveHost(c);
            else
                DeleteFileA(c.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(p.c_str());
}
#endif
}  // namespace

void RemoveTree(const std::string& path) {
#if defined(_WIN32)
    RemoveHost(path);
#else
    char host[4096];
    if (PlatResolvePath(path.c_str(), host, sizeof host) < 0) return;
    std::string cmd = std::string("rm -rf '") + host + "'";
    if (system(cmd.c_str()) != 0) {
    }
#endif
}

ScratchDir::ScratchDir(const std::string& name) {
    char cwd[MAX_PATH * 4];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    m_previous.assign(cwd, n);
    m_name = "scratch_" + name + "_" + std::to_string(GetCurrentProcessId());
    RemoveTree(m_name);
    CreateDirectoryA(m_name.c_str(), nullptr);
    m_path = m_previous + "\\" + m_name;
    SetCurrentDirectoryA(m_name.c_str());
}

ScratchDir::~ScratchDir() {
    // The folder must be left before removal: m_name is relative to the previous folder, and
    // Windows does not remove a current folder.
    SetCurrentDirectoryA(m_previous.c_str());
    RemoveTree(m_name);
}

}  // namespace testsupport
