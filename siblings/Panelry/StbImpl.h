// The parts of stb the library uses: stb_truetype for the fonts, stb_image (from memory only:
// .bmp, .tga, .png, .jpg) for the image loader. Their implementation is StbImpl.cpp.
#ifndef SIBLINGS_PANELRY_STBIMPL_H
#define SIBLINGS_PANELRY_STBIMPL_H

#include "CImageLoader.h"

#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS IMAGELOADER_MAX_SIDE
#include <stb_image.h>
#include <stb_truetype.h>

#endif
