/*
 * Registers the skin pictures and the window title with the platform, going on after a failure so
 * that one refused picture lowers the answer without holding back the rest.
 */
#include "HostWindowing.h"
#include "MainWindowRes.h"
#include "SkinBitmaps.h"

int RegisterSkinResources(HINSTANCE module) {
#if defined(_WIN32)
    (void)module;
    return 1;
#elif HOST_WINDOWING
    int ok = 1;
    for (const int* id = kSkinBitmapIds; *id; ++id) {
        std::string image;
        if (!MakeSkinBitmap(*id, &image) ||
            !PlatResourceAddBitmap(module, MAKEINTRESOURCEA(*id), image.data(), image.size()))
            ok = 0;
    }
    if (!PlatResourceAddString(module, IDS_MAIN_TITLE, "Varda")) ok = 0;
    return ok;
#else
    (void)module;
    return 0;
#endif
}
