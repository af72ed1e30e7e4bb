// aniwriter: builds animation files from run-length frame blocks (written by rlewriter), and
// describes animation and picture files.
//
//   aniwriter mfp [--type N] [--palette file] <output> <frame>[@x,y] ...
//   aniwriter msp [--type N] [--palette file] <output> <action>:<direction>:<frame>[@x,y] ...
//   aniwriter info [--msp] <file>
//
//   <frame>           a bare run-length block (rlewriter without --sfp); the record's width and
//                     height are the block's, its offsets x and y (default 0)
//   --type N          the file's type (0..6; 4 gives an .mfp its palette, 6 an .msp)
//   --palette <file>  RGB565 entries, 2 bytes each, little-endian
//   --msp             describe the file as an .msp (the two share their first header)
//
// The frames of an .msp sequence are taken in the order given; the file holds every action up
// to the highest one named.
#include "AniWriter.h"
#include "ToolArgs.h"

#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int Usage() {
    fprintf(stderr,
            "usage: aniwriter mfp [--type N] [--palette file] <output> <frame>[@x,y] ...\n"
            "       aniwriter msp [--type N] [--palette file] <output> <action>:<direction>:<frame>[@x,y] ...\n"
            "       aniwriter info [--msp] <file>\n");
    return 2;
}

using toolargs::ReadAll;
using toolargs::WriteAll;

bool ParseInt(const std::string& text, int low, int high, int* out) {
    return toolargs::ParseInt(text.c_str(), low, high, out);
}

// "<file>[@x,y]" into a frame read from the file.
bool LoadFrame(const std::string& argument, aniwriter::Frame* out, std::string* error) {
    std::string path = argument;
    int x = 0, y = 0;
    size_t at = argument.rfind('@');
    if (at != std::string::npos) {
        path = argument.substr(0, at);
        std::string xy = argument.substr(at + 1);
        size_t comma = xy.find(',');
        if (comma == std::string::npos || !ParseInt(xy.substr(0, comma), 0, 65535, &x) ||
            !ParseInt(xy.substr(comma + 1), 0, 65535, &y)) {
            *error = "bad offsets in " + argument;
            return false;
        }
    }
    aniwriter::Frame f;
    if (!ReadAll(path.c_str(), &f.data)) {
        *error = "cannot read " + path;
        return false;
    }
    if (f.data.size() < 8 || aniwriter::GetU32(f.data, 0) != 0x35454C52u) {
        *error = path + " is not a run-length block";
        return false;
    }
    f.width = aniwriter::GetU16(f.data, 4);
    f.height = aniwriter::GetU16(f.data, 6);
    f.x = x;
    f.y = y;
    *out = std::move(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string command = argv[1];
    int type = 0;
    bool bodyPart = false;
    std::vector<uint16_t> palette;
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        std::string option = argv[i];
        if (option == "--type" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 0, 6, &type)) return Usage();
        } else if (option == "--palette" && i + 1 < argc) {
            std::vector<uint16_t> entries;
            if (!toolargs::ReadPalette(argv[++i], &entries)) {
                fprintf(stderr, "aniwriter: the palette must be at most 256 RGB565 entries\n");
                return 1;
            }
            palette.insert(palette.end(), entries.begin(), entries.end());
        } else if (option == "--msp") {
            bodyPart = true;
        } else {
            return Usage();
        }
    }
    std::string error;
    if (command == "info") {
        if (i + 1 != argc) return Usage();
        std::vector<uint8_t> bytes;
        std::string text;
        if (!ReadAll(argv[i], &bytes)) {
            fprintf(stderr, "aniwriter: cannot read %s\n", argv[i]);
            return 1;
        }
        if (!aniwriter::Describe(bytes, bodyPart, &text, &error)) {
            fprintf(stderr, "aniwriter: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (i + 1 >= argc) return Usage();
    const char* output = argv[i++];
    std::vector<uint8_t> bytes;
    if (command == "mfp") {
        aniwriter::MfpContent content;
        content.type = type;
        content.palette = palette;
        for (; i < argc; ++i) {
            aniwriter::Frame f;
            if (!LoadFrame(argv[i], &f, &error)) break;
            content.frames.push_back(std::move(f));
        }
        if (error.empty()) aniwriter::BuildMfp(content, &bytes, &error);
    } else if (command == "msp") {
        aniwriter::MspContent content;
        content.type = type;
        content.palette = palette;
        for (; i < argc; ++i) {
            std::string argument = argv[i];
            size_t c1 = argument.find(':'), c2 = c1 == std::string::npos ? c1 : argument.find(':', c1 + 1);
            int action = 0, direction = 0;
            if (c2 == std::string::npos || !ParseInt(argument.substr(0, c1), 0, 22, &action) ||
                !ParseInt(argument.substr(c1 + 1, c2 - c1 - 1), 0, 7, &direction)) {
                error = "bad sequence in " + argument;
                break;
            }
            aniwriter::Frame f;
            if (!LoadFrame(argument.substr(c2 + 1), &f, &error)) break;
            size_t sequence = size_t(action) * 8 + size_t(direction);
            if (content.sequences.size() < (size_t(action) + 1) * 8) content.sequences.resize((size_t(action) + 1) * 8);
            content.sequences[sequence].push_back(std::move(f));
        }
        if (error.empty()) aniwriter::BuildMsp(content, &bytes, &error);
    } else {
        return Usage();
    }
    if (!error.empty()) {
        fprintf(stderr, "aniwriter: %s\n", error.c_str());
        return 1;
    }
    if (!WriteAll(output, bytes)) {
        fprintf(stderr, "aniwriter: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
