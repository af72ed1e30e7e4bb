// The screenshot writer: turns a canvas (RGB565) into a JPEG file through the JPEG library
// ijl15.dll (loaded by file name, its operations taken by ordinal).
#ifndef CLIENT_GAME_SHELL_SCREENSHOT_H
#define CLIENT_GAME_SHELL_SCREENSHOT_H

#include "win32.h"

struct ICanvas;

// Writes the canvas to the file (Windows-form path) at the quality (the host passes 90).
// 1 written, 0 failed (no canvas, no surface, no library, a library failure or an unwritable
// file). The canvas's pixels are copied under the render lock (the cursor thread draws onto
// the canvas last presented); the encoding runs after it. Every buffer and library record is
// freed on every path.
int SaveScreenshotJpeg(ICanvas* canvas, const char* fileName, int quality);

// Converts one row of RGB565 pixels to blue, green, red bytes, each field widened with its
// own low bits (0xFFFF gives 255, 255, 255).
void Rgb565RowToBgr(const WORD* row, int width, BYTE* out);

#endif
