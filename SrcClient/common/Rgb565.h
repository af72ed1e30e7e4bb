// RGB565 colours (red in bits 15-11, green in bits 10-5, blue in bits 4-0) and 24-bit RGB
// (0x00RRGGBB), the helpers both deliverables convert with.
#ifndef CLIENT_COMMON_RGB565_H
#define CLIENT_COMMON_RGB565_H

#include "win32.h"

// Writes the RGB565 value of 8-bit r, g, b (their top 5, 6 and 5 bits) into *cell (when
// given) and answers it.
WORD SetRgb565(WORD* cell, int r, int g, int b);
// 0x00RRGGBB to RGB565.
WORD Rgb888To565(DWORD rgb);
// 0xRRGGBB of an RGB565 value, each channel's bits at the top and its low bits repeated below
// (0xFFFF gives 0xFFFFFF).
DWORD Rgb565To888(WORD value);

#endif
