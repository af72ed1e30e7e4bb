/*
 * Thin stateless wrappers that leave the bit arithmetic to the Rgb565From and Rgb565To helpers.
 */
#include "Rgb565.h"

#include "ICanvas.h"

WORD SetRgb565(WORD* cell, int r, int g, int b) {
    WORD value = Rgb565FromRgb(r, g, b);
    if (cell) *cell = value;
    return value;
}

// Pure red 0xFF0000 becomes 0xF800.
WORD Rgb888To565(DWORD rgb) { return Rgb565FromRgb888(rgb); }

DWORD Rgb565To888(WORD value) { return Rgb565ToRgb888(value); }
