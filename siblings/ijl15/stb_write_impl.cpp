// stb_image_write's implementation, compiled once for the library.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_write_impl.h"
