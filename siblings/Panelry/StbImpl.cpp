// stb_image's and stb_truetype's implementations, compiled once for the library (their symbols
// stay inside it).
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include "StbImpl.h"
