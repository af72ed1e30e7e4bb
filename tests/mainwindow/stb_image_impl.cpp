// stb_image for the tests' own decoding of the screenshots written.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
