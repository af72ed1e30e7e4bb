#include "Screenshot.h"

#include "ICanvas.h"
#include "RenderLock.h"
#include "ijl15.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct JpegLibrary {
    PFN_JpegInit init;
    PFN_JpegFree free;
    PFN_JpegWrite write;
};

// The library is loaded on first use and kept for the rest of the process.
bool BindJpegLibrary(JpegLibrary* out) {
    static HMODULE s_module = nullptr;
    if (!s_module) s_module = LoadLibraryA(IJL15_LIBRARY);
    if (!s_module) return false;
    out->init = reinterpret_cast<PFN_JpegInit>(
        reinterpret_cast<void*>(GetProcAddress(s_module, MAKEINTRESOURCEA(IJL15_ORDINAL_INIT))));
    out->free = reinterpret_cast<PFN_JpegFree>(
        reinterpret_cast<void*>(GetProcAddress(s_module, MAKEINTRESOURCEA(IJL15_ORDINAL_FREE))));
    out->write = reinterpret_cast<PFN_JpegWrite>(
        reinterpret_cast<void*>(GetProcAddress(s_module, MAKEINTRESOURCEA(IJL15_ORDINAL_WRITE))));
    return out->init && out->free && out->write;
}

}  // namespace

void Rgb565RowToBgr(const WORD* row, int width, BYTE* out) {
    for (int x = 0; x < width; ++x) {
        unsigned c = row[x];
        unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
        out[0] = (BYTE)((b << 3) | (b & 7));
        out[1] = (BYTE)((g << 2) | (g & 3));
        out[2] = (BYTE)((r << 3) | (r & 7));
        out += 3;
    }
}

int SaveScreenshotJpeg(ICanvas* canvas, const char* fileName, int quality) {
    if (!canvas || !fileName || !fileName[0]) return 0;
    int width = canvas->GetWidth();
    int height = canvas->GetHeight();
    if (width <= 0 || height <= 0 || width > JPEG_MAX_SIDE || height > JPEG_MAX_SIDE) return 0;
    JpegLibrary lib;
    if (!BindJpegLibrary(&lib)) return 0;

    // The cursor thread draws onto the canvas last presented: its pixels are copied as they
    // stand under the render lock, and converted and encoded after it.
    size_t pixelCount = (size_t)width * (size_t)height;
    WORD* pixels = static_cast<WORD*>(malloc(pixelCount * sizeof(WORD)));
    if (!pixels) return 0;
    g_RenderLock.Enter();
    for (int y = 0; y < height; ++y) {
        const WORD* row = canvas->GetRow(y);
        WORD* copy = pixels + (size_t)width * (size_t)y;
        if (row)
            memcpy(copy, row, (size_t)width * sizeof(WORD));
        else
            memset(copy, 0, (size_t)width * sizeof(WORD));
    }
    g_RenderLock.Leave();

    size_t rowBytes = (size_t)width * 3;
    BYTE* buffer = static_cast<BYTE*>(malloc(rowBytes * (size_t)height));
    if (!buffer) {
        free(pixels);
        return 0;
    }
    for (int y = 0; y < height; ++y)
        Rgb565RowToBgr(pixels + (size_t)width * (size_t)y, width, buffer + rowBytes * (size_t)y);
    free(pixels);

    JpegCoreProperties props;
    memset(&props, 0, sizeof(props));
    if (lib.init(&props) != JPEG_OK) {
        free(buffer);
        return 0;
    }
    props.dibWidth = width;
    props.dibHeight = height;
    props.dibChannels = 3;
    props.dibColour = JPEG_COLOUR_BGR;
    props.dibBytes = buffer;
    props.jpegFile = fileName;
    props.jpegWidth = width;
    props.jpegHeight = height;
    props.jpegChannels = 3;
    props.jpegColour = JPEG_COLOUR_YCBCR;
    props.jpegSubsampling = JPEG_SUBSAMPLING_411;
    props.jpegQuality = quality;
    // The buffer's rows carry no padding (for any width, not only those whose 24-bit rows
    // happen to be a multiple of four bytes), so the library reads exactly the buffer.
    props.dibPadBytes = 0;
    int written = lib.write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE) == JPEG_OK;
    lib.free(&props);
    free(buffer);
    return written ? 1 : 0;
}
