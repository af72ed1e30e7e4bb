// A file object over bytes, as the packed file system hands them out: it opens (or refuses
// to, when made so), reads exactly, rewinds and closes; it seeks nowhere and has no extra data.
#ifndef CLIENT_TESTS_SUPPORT_MEMFILE_H
#define CLIENT_TESTS_SUPPORT_MEMFILE_H

#include "IFileSystem.h"

#include <stdint.h>
#include <string.h>

#include <utility>
#include <vector>

namespace testsupport {

class CMemFile : public IFile {
public:
    explicit CMemFile(std::vector<uint8_t> bytes, bool opens = true) : m_bytes(std::move(bytes)), m_opens(opens) {}
    BOOL Open(const char*) override {
        m_open = m_opens;
        m_pos = 0;
        return m_open;
    }
    BOOL IsKnown() override { return TRUE; }
    int GetIndex() override { return -1; }
    BOOL Read(void* buffer, int count) override {
        if (!m_open || count < 0 || size_t(count) > m_bytes.size() - m_pos) return FALSE;
        if (count) memcpy(buffer, m_bytes.data() + m_pos, size_t(count));
        m_pos += size_t(count);
        return TRUE;
    }
    int ReadPart(void*, int) override { return -1; }
    int GetSize() override { return int(m_bytes.size()); }
    int GetPosition() override { return m_open ? int(m_pos) : -1; }
    BOOL Seek(LONG, int) override { return FALSE; }
    void Rewind() override { m_pos = 0; }
    void Close() override { m_open = false; }
    BOOL IsOpen() override { return m_open; }
    int GetExtraData(const void**) override { return 0; }
    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    const char* GetName() override { return "memory"; }
    int Reserved17() override { return 0; }
    void Release() override {}

private:
    std::vector<uint8_t> m_bytes;
    bool m_opens;
    bool m_open = false;
    size_t m_pos = 0;
};

}  // namespace testsupport

#endif
