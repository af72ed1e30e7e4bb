// Fuzz target of the thing messages' reader: the input is a message id (u16 little-endian)
// and its payload. Whatever the reader accepts holds to the limits and writes back to the very
// same bytes; what it refuses comes with a reason.
#include "ThingMessages.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t id = uint16_t(data[0] | (data[1] << 8));
    const uint8_t* payload = data + 2;
    const size_t length = size - 2;
    thingmsg::Message m;
    std::string reason;
    if (!thingmsg::Read(id, payload, length, &m, &reason)) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    if (m.id != id || m.appear.name.size() > thingmsg::kMaxNameBytes || m.appear.modules.size() > thingmsg::kMaxModules ||
        m.path.size() > thingmsg::kMaxPathTiles || (id == thingmsg::kMove && m.path.size() < thingmsg::kMinPathTiles))
        __builtin_trap();
    std::vector<uint8_t> again;
    if (!thingmsg::Write(m, &again, &reason) || again.size() != length) __builtin_trap();
    for (size_t i = 0; i < length; ++i)
        if (again[i] != payload[i]) __builtin_trap();
    return 0;
}
