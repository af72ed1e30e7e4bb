// The main window's skin, drawn by code: the outline (window region), the frame and the
// caption buttons, with the independent chat popup's outline and the program's icon, as .bmp
// file images. The Windows build carries them as resources (written once by tools/skingen
// into SrcClient/Game/res); POSIX programs register the same images with the platform at
// start.
#ifndef CLIENT_COMMON_SKINBITMAPS_H
#define CLIENT_COMMON_SKINBITMAPS_H

#include "win32.h"

#include <string>

// The ids that have a picture (MainWindowRes.h), ending with 0: the main window's, and the
// independent chat popup's.
extern const int kSkinBitmapIds[];
extern const int kChatSkinBitmapIds[];

// The .bmp file image of the bitmap resource id; false for an id without one.
bool MakeSkinBitmap(int id, std::string* bmpFile);

// The program's icon (IDI_MAIN_LARGE), 32 x 32, as a .bmp file image, and the same picture
// as an .ico file image (for the resource script); false when the picture is not a .bmp
// this writer made.
bool MakeSkinIcon(std::string* bmpFile);
bool IconFileFromBmp(const std::string& bmpFile, std::string* icoFile);

// POSIX: registers the skin bitmaps, the icon and the window title with the platform's resources of
// the module (the Windows build carries them in its resource script and registers nothing).
// 1 when every one was registered (always 1 on Windows).
int RegisterSkinResources(HINSTANCE module);

#endif
