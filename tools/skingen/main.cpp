// skingen <folder>: writes the skin bitmaps of the main window and the chat popup as <id>.bmp
// and the program's icon as <id>.ico into the folder (the Windows build's resources in
// SrcClient/Game/res are made by it).
#include "MainWindowRes.h"
#include "SkinBitmaps.h"

#include <stdio.h>

#include <initializer_list>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
        if (f) fclose(f);
        return false;
    }
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: skingen <folder>\n");
        return 2;
    }
    for (const int* list : {kSkinBitmapIds, kChatSkinBitmapIds})
        for (const int* id = list; *id; ++id) {
            std::string image;
            if (!MakeSkinBitmap(*id, &image)) return 1;
            if (!Write(std::string(argv[1]) + "/" + std::to_string(*id) + ".bmp", image)) return 1;
        }
    std::string bmp, ico;
    if (!MakeSkinIcon(&bmp) || !IconFileFromBmp(bmp, &ico)) return 1;
    if (!Write(std::string(argv[1]) + "/" + std::to_string(IDI_MAIN_LARGE) + ".ico", ico)) return 1;
    return 0;
}
