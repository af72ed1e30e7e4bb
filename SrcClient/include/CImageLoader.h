// The image loader of the window library (Panelry.dll): .bmp, .tga, .png and .jpg files,
// read through the platform's file functions (Windows-form paths) into XImage pictures.
// A file is refused (null) when it cannot be read, is larger than IMAGELOADER_MAX_FILE bytes,
// is not a picture of those kinds, or has a side above IMAGELOADER_MAX_SIDE pixels.
#ifndef CLIENT_INCLUDE_CIMAGELOADER_H
#define CLIENT_INCLUDE_CIMAGELOADER_H

#include "PanelryApi.h"
#include "XImage.h"

#define IMAGELOADER_MAX_FILE (64 * 1024 * 1024)
#define IMAGELOADER_MAX_SIDE 8192

class PANELRY_API CImageLoader {
public:
    // The picture of the file, loaded on first use and kept: later calls with the same path
    // (without regard to case and to "/" against "\") answer the same picture. The loader owns
    // it until Clear. A file that cannot be loaded is tried again at the next call.
    static XImage* LoadImageA(const char* path);
    // Forgets (and destroys) every kept picture; pictures handed out before are gone.
    static void Clear();
    // A picture the caller owns (XImage::Release): from a file's bytes, or a blank
    // width x height one (black, opaque). Null when refused.
    static XImage* LoadImageFromMemory(const void* data, int size);
    static XImage* CreateImage(int width, int height);
};

#endif
