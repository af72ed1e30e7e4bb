// Fuzz target of the controller's session reader: whatever it accepts holds to the limits, in
// order, and writes back to a file that reads the same.
#include "SessionFormat.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pilotsession::Script s;
    bool accepted = pilotsession::Parse(data, size, &s);
    if (!accepted && (!s.messages.empty() || s.problems.size() != 1)) __builtin_trap();
    if (s.messages.size() > pilotsession::kMaxMessages || s.problems.size() > pilotsession::kMaxProblemsKept ||
        (accepted && s.refusedLines < int(s.problems.size())))
        __builtin_trap();
    uint32_t last = 0;
    for (const pilotsession::Message& m : s.messages) {
        if (m.timeMs > pilotsession::kMaxTimeMs || m.timeMs < last || m.payload.size() > pilotsession::kMaxPayloadBytes)
            __builtin_trap();
        last = m.timeMs;
    }
    if (!accepted) return 0;
    std::string text = pilotsession::FormatScript(s.messages);
    if (text.empty()) {
        // Only a file that would grow beyond the size limit is not written (the writer's
        // groups take more room than one long group of the reader's input).
        size_t total = strlen(pilotsession::kHeader) + 1;
        for (const pilotsession::Message& m : s.messages) {
            std::string line = pilotsession::FormatLine(m);
            if (line.empty()) __builtin_trap();
            total += line.size();
        }
        if (total <= pilotsession::kMaxFileBytes) __builtin_trap();
        return 0;
    }
    pilotsession::Script again;
    if (!pilotsession::Parse(text.data(), text.size(), &again) || again.refusedLines != 0 ||
        again.messages.size() != s.messages.size())
        __builtin_trap();
    for (size_t i = 0; i < s.messages.size(); ++i) {
        const pilotsession::Message &a = s.messages[i], &b = again.messages[i];
        if (a.timeMs != b.timeMs || a.mainType != b.mainType || a.subType != b.subType || a.payload != b.payload)
            __builtin_trap();
    }
    return 0;
}
