/*
 * Moves bytes between callers and the borrowed buffer through one position, which Write and Read
 * advance and Skip and Seek set. The position stays between 0 and the capacity, and the bounds
 * checks rely on that. No end of written data is kept: reading back needs a Seek to the start
 * first, and the remaining count runs to the capacity.
 */
#include "DataArchive.h"

#include "ReportToAgent.h"
#include "SelfDump.h"

#include <string.h>

CDataArchive::CDataArchive(void* buffer, int32_t capacity) : m_position(0), m_buffer(nullptr), m_capacity(0) {
    if (buffer && capacity > 0) {
        m_buffer = static_cast<unsigned char*>(buffer);
        m_capacity = capacity;
    }
}

CDataArchive::~CDataArchive() {}

// Bounds are compared as "length > capacity - position" (both sides within range), so a
// huge length cannot wrap around and pass.

BOOL CDataArchive::Write(const void* data, int32_t length) {
    if (!data || length <= 0) return FALSE;
    if (length > m_capacity - m_position) {
        ReportToAgent(ARCHIVE_OVERFLOW_REPORT_CODE, "消息长度超过最大消息长度，可能造成数据丢失,生成dmp,请尽快分析");
        WriteSelfDump("CDataArchive");
        return FALSE;
    }
    memcpy(m_buffer + m_position, data, static_cast<size_t>(length));
    m_position += length;
    return TRUE;
}

BOOL CDataArchive::Read(void* out, int32_t length) {
    if (!out || length <= 0 || length > m_capacity - m_position) return FALSE;
    memcpy(out, m_buffer + m_position, static_cast<size_t>(length));
    m_position += length;
    return TRUE;
}

// Points at the current position, not at the start of the buffer.
void* CDataArchive::GetBuffer() { return m_buffer ? m_buffer + m_position : nullptr; }

int32_t CDataArchive::Skip(int32_t n) {
    // Added in 64 bits so that a large n cannot overflow. At position 10, Skip(-4) moves to 6 and
    // answers 10.
    int64_t target = static_cast<int64_t>(m_position) + n;
    if (target < 0 || target > m_capacity) return -1;
    int32_t previous = m_position;
    m_position = static_cast<int32_t>(target);
    return previous;
}

int32_t CDataArchive::Seek(int32_t position) {
    if (position < 0 || position > m_capacity) return -1;
    int32_t previous = m_position;
    m_position = position;
    return previous;
}

int32_t CDataArchive::GetPosition() { return m_position; }

int32_t CDataArchive::GetRemaining() { return m_capacity - m_position; }

BOOL CDataArchive::CanRead(int32_t n) { return n > 0 && n <= m_capacity - m_position ? TRUE : FALSE; }
