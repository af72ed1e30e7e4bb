// The JPEG library ijl15.dll. The client loads it by file name and takes its three
// operations by ordinal (GetProcAddress with MAKEINTRESOURCEA):
//
//   IJL15_ORDINAL_INIT  (2)  JpegInit(record): prepares a zeroed record for one image
//   IJL15_ORDINAL_FREE  (3)  JpegFree(record): ends the record's use
//   IJL15_ORDINAL_WRITE (5)  JpegWrite(record, mode): encodes the record's picture
//
// A record is zeroed by the caller, initialised, filled, written and freed. The picture in
// memory (the "DIB") is dibHeight rows of dibWidth pixels of dibChannels bytes, each row
// followed by dibPadBytes bytes of padding; the first row in memory is the top row of the
// picture. Every operation answers JPEG_OK (0) or one of the negative JPEG_ERR_ values and
// never raises.
#ifndef CLIENT_INCLUDE_IJL15_H
#define CLIENT_INCLUDE_IJL15_H

#include "win32.h"

#define IJL15_LIBRARY "ijl15.dll"
#define IJL15_ORDINAL_INIT 2
#define IJL15_ORDINAL_FREE 3
#define IJL15_ORDINAL_WRITE 5

// Results.
#define JPEG_OK 0
#define JPEG_ERR_ARGUMENT (-1)         // null record, or a field out of its range
#define JPEG_ERR_NOT_INITIALISED (-2)  // the record was not initialised (or freed already)
#define JPEG_ERR_INITIALISED (-3)      // JpegInit on a record that is in use
#define JPEG_ERR_UNSUPPORTED (-4)      // a mode, colour or layout this library does not write
#define JPEG_ERR_FILE (-5)             // the file cannot be created or written
#define JPEG_ERR_ENCODE (-6)           // the encoder refused the picture
#define JPEG_ERR_MEMORY (-7)

// Colour layouts of the picture in memory and of the file.
#define JPEG_COLOUR_RGB 1    // memory: red, green, blue bytes per pixel
#define JPEG_COLOUR_BGR 2    // memory: blue, green, red bytes per pixel
#define JPEG_COLOUR_YCBCR 3  // file: colour
#define JPEG_COLOUR_GRAY 4   // memory and file: one byte per pixel

// Chroma subsampling asked of the file. The encoder subsamples the chroma 2x2 at quality 90
// and below and keeps full chroma above 90, whichever value is asked.
#define JPEG_SUBSAMPLING_NONE 0
#define JPEG_SUBSAMPLING_411 1
#define JPEG_SUBSAMPLING_422 2

// JpegWrite modes.
#define JPEG_WRITE_FILE_WHOLE_IMAGE 8  // the whole picture to jpegFile

// Limits of the picture: each side 1..65500 pixels, at most JPEG_MAX_PIXELS pixels, padding
// 0..JPEG_MAX_PAD_BYTES bytes per row.
#define JPEG_MAX_SIDE 65500
#define JPEG_MAX_PIXELS (64 * 1024 * 1024)
#define JPEG_MAX_PAD_BYTES 64

struct JpegCoreProperties {
    // The picture in memory.
    int dibWidth;
    int dibHeight;     // rows; must be positive (the first row in memory is the top)
    int dibChannels;   // 3 (RGB or BGR) or 1 (gray)
    int dibColour;     // JPEG_COLOUR_RGB, JPEG_COLOUR_BGR or JPEG_COLOUR_GRAY
    int dibPadBytes;   // bytes after each row
    const BYTE* dibBytes;
    // The file.
    const char* jpegFile;  // Windows-form path
    int jpegWidth;         // must equal dibWidth (no scaling)
    int jpegHeight;        // must equal dibHeight
    int jpegChannels;      // 3 (YCbCr) or 1 (gray)
    int jpegColour;        // JPEG_COLOUR_YCBCR or JPEG_COLOUR_GRAY
    int jpegSubsampling;   // JPEG_SUBSAMPLING_...
    int jpegQuality;       // 1..100; JpegInit sets 75
    // Answered by JpegWrite: bytes written to the file.
    int jpegBytesWritten;
    // The library's own; set by JpegInit, cleared by JpegFree.
    void* state;
};

typedef int (*PFN_JpegInit)(JpegCoreProperties* props);
typedef int (*PFN_JpegFree)(JpegCoreProperties* props);
typedef int (*PFN_JpegWrite)(JpegCoreProperties* props, int mode);

#endif
