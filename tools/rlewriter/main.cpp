// rlewriter: encodes an 8-bit palette picture into the canvas module's run-length format.
//
//   rlewriter [options] <input> <output>
//     <input>            an 8-bit palette .bmp (its colour table is the palette), or with
//                        --raw, a file of width x height palette indices (row 0 at the top)
//     --raw W H          read raw indices of a W x H picture
//     --palette <file>   the palette for --raw: RGB565 entries, 2 bytes each, little-endian
//     --alpha <file>     W x H alpha bytes: 0 transparent, 255 opaque, between translucent
//     --key <index>      an index that is transparent wherever it stands
//     --sfp              write a whole .sfp picture (header, palette, data); else a bare block
#include "RleWriter.h"

#include "BmpFormat.h"
#include "ToolArgs.h"
#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int Usage() {
    fprintf(stderr,
            "usage: rlewriter [--raw W H] [--palette file] [--alpha file] [--key index] [--sfp] <input> <output>\n"
            "  input: an 8-bit palette .bmp, or with --raw a file of W x H palette indices\n");
    return 2;
}

using toolargs::ParseInt;
using toolargs::ReadAll;
using toolargs::WriteAll;

}  // namespace

int main(int argc, char** argv) {
    int rawW = 0, rawH = 0, key = -1;
    bool raw = false, sfp = false;
    const char* palettePath = nullptr;
    const char* alphaPath = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--raw") == 0 && i + 2 < argc) {
            raw = true;
            if (!ParseInt(argv[i + 1], 1, 8192, &rawW) || !ParseInt(argv[i + 2], 1, 8192, &rawH)) return Usage();
            i += 2;
        } else if (strcmp(a, "--palette") == 0 && i + 1 < argc) {
            palettePath = argv[++i];
        } else if (strcmp(a, "--alpha") == 0 && i + 1 < argc) {
            alphaPath = argv[++i];
        } else if (strcmp(a, "--key") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], 0, 255, &key)) return Usage();
        } else if (strcmp(a, "--sfp") == 0) {
            sfp = true;
        } else if (a[0] == '-' && a[1] == '-') {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Usage();

    std::vector<uint8_t> input;
    if (!ReadAll(files[0], &input)) {
        fprintf(stderr, "rlewriter: can not read \"%s\"\n", files[0]);
        return 1;
    }
    rlewriter::IndexedPicture picture;
    std::vector<uint16_t> palette;
    if (raw) {
        if (input.size() != size_t(rawW) * size_t(rawH)) {
            fprintf(stderr, "rlewriter: \"%s\" holds %llu bytes, not %d x %d\n", files[0],
                    static_cast<unsigned long long>(input.size()), rawW, rawH);
            return 1;
        }
        picture.width = rawW;
        picture.height = rawH;
        picture.indices = input;
        if (palettePath) {
            if (!toolargs::ReadPalette(palettePath, &palette)) {
                fprintf(stderr, "rlewriter: \"%s\" is not a palette of up to 256 RGB565 entries\n", palettePath);
                return 1;
            }
        }
    } else {
        bmp::PictureIndexed decoded;
        if (const char* why = bmp::DecodeIndexed(input.data(), input.size(), &decoded)) {
            fprintf(stderr, "rlewriter: \"%s\" is refused: %s\n", files[0], why);
            return 1;
        }
        picture.width = decoded.width;
        picture.height = decoded.height;
        picture.indices = decoded.indices;
        palette = decoded.palette;
    }
    if (alphaPath) {
        if (!ReadAll(alphaPath, &picture.alpha) || picture.alpha.size() != picture.indices.size()) {
            fprintf(stderr, "rlewriter: \"%s\" does not hold one alpha byte per pixel\n", alphaPath);
            return 1;
        }
    }
    picture.key = key;

    std::vector<uint8_t> out;
    std::string error;
    bool ok = sfp ? rlewriter::BuildSfp(picture, palette.data(), int(palette.size()), &out, &error)
                  : rlewriter::EncodeBlock(picture, &out, &error);
    if (!ok) {
        fprintf(stderr, "rlewriter: %s\n", error.c_str());
        return 1;
    }
    if (!WriteAll(files[1], out)) {
        fprintf(stderr, "rlewriter: can not write \"%s\"\n", files[1]);
        return 1;
    }
    printf("rlewriter: %d x %d, %llu bytes written to \"%s\"\n", picture.width, picture.height,
           static_cast<unsigned long long>(out.size()), files[1]);
    return 0;
}
