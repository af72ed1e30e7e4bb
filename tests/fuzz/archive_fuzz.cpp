// Fuzz target of the host's message archive (CDataArchive): a buffer of the input's first
// bytes, and a list of operations taken from the rest (reads, writes, skips and seeks with the
// lengths and positions the fuzzer picks, negative and huge ones among them). The position
// stays inside the buffer, a read answers the bytes at the position, and a refused transfer
// moves nothing.
#include "DataArchive.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

// ---- what a refused write reports (the agent and the self dump are not here) ----
void ReportToAgent(int32_t, const char*, ...) {}
void WriteSelfDump(const char*) {}

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Input {
    const uint8_t* p;
    size_t left;
    bool Take(void* out, size_t n) {
        if (left < n) return false;
        memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    uint16_t capacity = 0;
    if (!in.Take(&capacity, 2)) return 0;
    capacity %= 4096;
    std::vector<unsigned char> buffer(capacity ? capacity : 1);
    size_t fill = capacity < in.left ? capacity : in.left;
    in.Take(buffer.data(), fill);
    std::vector<unsigned char> model(buffer);  // what the buffer must hold
    const bool withBuffer = capacity > 0 && (fill & 1) == 0;
    CDataArchive archive(withBuffer ? buffer.data() : nullptr, capacity);
    const int32_t cap = withBuffer ? int32_t(capacity) : 0;
    Check(archive.GetPosition() == 0 && archive.GetRemaining() == cap);

    std::vector<unsigned char> scratch(8192);
    uint8_t op = 0;
    int32_t value = 0;
    while (in.Take(&op, 1) && in.Take(&value, 4)) {
        const int32_t before = archive.GetPosition();
        switch (op % 6) {
        case 0: {  // read
            int32_t n = value % 8192;
            const BOOL can = archive.CanRead(n);
            BOOL ok = archive.Read(scratch.data(), n);
            Check(ok == (n > 0 && n <= cap - before) && ok == can);
            if (ok) Check(memcmp(scratch.data(), model.data() + before, size_t(n)) == 0);
            Check(archive.GetPosition() == (ok ? before + n : before));
            break;
        }
        case 1: {  // write
            int32_t n = value % 8192;
            for (int32_t i = 0; i < n && i < 8192; ++i) scratch[size_t(i)] = uint8_t(i + op);
            BOOL ok = archive.Write(scratch.data(), n);
            Check(ok == (n > 0 && n <= cap - before));
            if (ok) memcpy(model.data() + before, scratch.data(), size_t(n));
            Check(archive.GetPosition() == (ok ? before + n : before));
            break;
        }
        case 2: {  // skip
            int32_t previous = archive.Skip(value);
            int64_t target = int64_t(before) + value;
            Check(previous == (target >= 0 && target <= cap ? before : -1));
            Check(archive.GetPosition() == (previous < 0 ? before : int32_t(target)));
            break;
        }
        case 3: {  // seek
            int32_t previous = archive.Seek(value);
            Check(previous == (value >= 0 && value <= cap ? before : -1));
            Check(archive.GetPosition() == (previous < 0 ? before : value));
            break;
        }
        case 4:  // a null transfer is refused
            Check(!archive.Read(nullptr, value) && !archive.Write(nullptr, value));
            Check(archive.GetPosition() == before);
            break;
        default: {  // the buffer at the position
            void* at = archive.GetBuffer();
            Check(withBuffer ? at == buffer.data() + before : at == nullptr);
            break;
        }
        }
        Check(archive.GetPosition() >= 0 && archive.GetPosition() <= cap);
        Check(archive.GetRemaining() == cap - archive.GetPosition());
    }
    if (withBuffer) Check(memcmp(buffer.data(), model.data(), capacity) == 0);
    return 0;
}
