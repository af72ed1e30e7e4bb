// The main window's skin, drawn by code: the outline (window region), the frame and the
// caption buttons, as .bmp file images. The Windows build carries them as bitmap resources
// (written once by tools/skingen into SrcClient/Game/res); POSIX programs register the same
// images with the platform at start.
#ifndef CLIENT_GAME_SHELL_SKINBITMAPS_H
#define CLIENT_GAME_SHELL_SKINBITMAPS_H

#include "win32.h"

#include <string>

// The ids that have a picture (MainWindowRes.h), ending with 0.
extern const int kSkinBitmapIds[];

// The .bmp file image of the bitmap resource id; false for an id without one.
bool MakeSkinBitmap(int id, std::string* bmpFile);

// POSIX: registers the skin bitmaps and the window title with the platform's resources of
// the module (the Windows build carries them in its resource script and registers nothing).
// 1 when every one was registered (always 1 on Windows).
int RegisterSkinResources(HINSTANCE module);

#endif
