/*
 * Fills in a table set by formula and turns a list of such sets into the bytes of a frame-order
 * file. MakeType sizes its tables from the same five dimensions that Build later checks, so its
 * result passes that check unchanged. WriteTo runs Build first and hands the bytes on only when it
 * succeeds, so a rejected list never reaches the disk.
 */
#include "FrameSortWriter.h"

#include "ScriptWriter.h"

namespace framesort {

FrameSortType MakeType(uint8_t actions, uint8_t directions, uint8_t frames, uint8_t rowLength, uint8_t rowCount) {
    FrameSortType t;
    t.actions = actions;
    t.directions = directions;
    t.frames = frames;
    t.rowLength = rowLength;
    t.rowCount = rowCount;
    for (int r = 0; r < rowCount; ++r) {
        // With rowLength 5, row 1 becomes 1, 2, 3, 4, 0.
        for (int k = 0; k < rowLength; ++k) t.rows.push_back(uint8_t((k + r) % (rowLength ? rowLength : 1)));
    }
    for (int a = 0; a < actions; ++a) {
        for (int d = 0; d < directions; ++d) {
            // With rowCount 2, action 1, direction 0, frame 2 gives 3 % 2 = row 1; with no rows
            // the entries are 0, which keeps the table at its full size.
            for (int f = 0; f < frames; ++f) t.index.push_back(uint8_t(rowCount ? (a + d + f) % rowCount : 0));
        }
    }
    return t;
}

bool Build(const std::vector<FrameSortType>& types, Form form, std::string* out, std::string* error) {
    out->clear();
    std::string bytes;
    if (form == kOldForm) {
        if (types.size() > 255) {
            if (error) *error = "the old form holds at most 255 types";
            return false;
        }
        bytes.push_back(char(types.size()));
    } else {
        bytes.append("FRAM", 4);
        bytes.push_back(2);
        bytes.push_back(0);
        bytes.push_back(0);
        bytes.push_back(0);
        uint32_t n = uint32_t(types.size());
        // Shifting fixes the low byte first on any host: 300 types give 2C 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(char((n >> (8 * i)) & 0xFF));
    }
    for (const FrameSortType& t : types) {
        bytes.push_back(char(t.actions));
        bytes.push_back(char(t.directions));
        bytes.push_back(char(t.frames));
        bytes.push_back(char(t.rowLength));
        bytes.push_back(char(t.rowCount));
    }
    for (size_t i = 0; i < types.size(); ++i) {
        const FrameSortType& t = types[i];
        if (t.rows.size() != size_t(t.rowLength) * t.rowCount ||
            t.index.size() != size_t(t.actions) * t.directions * t.frames) {
            if (error) *error = "type " + std::to_string(i) + ": its tables do not match its dimensions";
            return false;
        }
        bytes.append(t.rows.begin(), t.rows.end());
        bytes.append(t.index.begin(), t.index.end());
    }
    // Output is handed over only here, so after a failure *out is empty, not partial.
    out->swap(bytes);
    return true;
}

bool WriteTo(const std::string& path, const std::vector<FrameSortType>& types, Form form, std::string* error) {
    std::string bytes;
    if (!Build(types, form, &bytes, error)) return false;
    return scriptwriter::WriteScriptFile(path.c_str(), bytes, error);
}

}  // namespace framesort
