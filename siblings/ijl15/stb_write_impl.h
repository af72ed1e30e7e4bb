// The one part of stb_image_write the library uses: JPEG through a write callback (no file
// access of its own).
#ifndef SIBLINGS_IJL15_STB_WRITE_IMPL_H
#define SIBLINGS_IJL15_STB_WRITE_IMPL_H

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#endif
