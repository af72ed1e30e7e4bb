// The host's archive over memory the caller owns: never allocates, never frees. A write
// that does not fit is a fault worth a report: it is refused, the monitoring agent is told
// and a dump of the process is written, and the program goes on.
#ifndef GAME_SHELL_DATAARCHIVE_H
#define GAME_SHELL_DATAARCHIVE_H

#include "IArchive.h"

class CDataArchive : public IArchive {
public:
    // The buffer is taken only when it is not null and capacity > 0; otherwise the archive
    // is empty (no buffer, capacity 0) and refuses every transfer.
    CDataArchive(void* buffer, int32_t capacity);

    BOOL Write(const void* data, int32_t length) override;
    BOOL Read(void* out, int32_t length) override;
    void* GetBuffer() override;
    int32_t Skip(int32_t n) override;
    int32_t Seek(int32_t position) override;
    int32_t GetPosition() override;
    int32_t GetRemaining() override;

    // After the archive operations: the destructor, then CanRead.
    virtual ~CDataArchive();
    // Whether n > 0 bytes can be read from the position.
    BOOL CanRead(int32_t n);

private:
    int32_t m_position;
    unsigned char* m_buffer;
    int32_t m_capacity;
};

// The code and text the monitoring agent receives for a write that did not fit.
#define ARCHIVE_OVERFLOW_REPORT_CODE 872877

#endif
