/*
 * Registers the skin bitmaps, the main icon and the window title with the platform layer on hosts
 * that have windowing but are not Windows; on Windows it only reports success.
 */
#include "HostWindowing.h"
#include "MainWindowRes.h"
#include "SkinBitmaps.h"

#include <initializer_list>

int RegisterSkinResources(HINSTANCE module) {
#if defined(_WIN32)
    (void)module;
    return 1;
#elif HOST_WINDOWING
    int ok = 1;
    // Both id lists end at a zero id; one failed bitmap clears the result but the rest are still
    // registered.
    for (const int* list : {kSkinBitmapIds, kChatSkinBitmapIds})
        for (const int* id = list; *id; ++id) {
            std::string image;
            if (!MakeSkinBitmap(*id, &image) ||
                !PlatResourceAddBitmap(module, MAKEINTRESOURCEA(*id), image.data(), image.size()))
                ok = 0;
        }
    std::string icon;
    if (!MakeSkinIcon(&icon) || !PlatResourceAddIcon(module, MAKEINTRESOURCEA(IDI_MAIN_LARGE), icon.data(), icon.size()))
        ok = 0;
    if (!PlatResourceAddString(module, IDS_MAIN_TITLE, "Varda")) ok = 0;
    return ok;
#else
    (void)module;
    return 0;
#endif
}
