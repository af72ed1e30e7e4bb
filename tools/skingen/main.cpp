// skingen <folder>: writes the main window's skin bitmaps as <id>.bmp into the folder (the
// Windows build's resources in SrcClient/Game/res are made by it).
#include "SkinBitmaps.h"

#include <stdio.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: skingen <folder>\n");
        return 2;
    }
    for (const int* id = kSkinBitmapIds; *id; ++id) {
        std::string image;
        if (!MakeSkinBitmap(*id, &image)) return 1;
        std::string path = std::string(argv[1]) + "/" + std::to_string(*id) + ".bmp";
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(image.data(), 1, image.size(), f) != image.size()) {
            fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
            if (f) fclose(f);
            return 1;
        }
        fclose(f);
    }
    return 0;
}
