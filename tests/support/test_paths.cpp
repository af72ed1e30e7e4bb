#include "test_paths.h"

#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace testsupport {

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = PlatOpenFile(path.c_str(), "wb");
    if (!f) return false;
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return n == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string* out) {
    FILE* f = PlatOpenFile(path.c_str(), "rb");
    if (!f) return false;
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
    SetCurrentDirectoryA(m_previous.c_str());
    RemoveTree(m_name);
}

}  // namespace testsupport
