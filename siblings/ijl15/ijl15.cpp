// The JPEG library stand-in: the three operations of ijl15.h, exported by ordinal (the .def
// file on Windows, the platform's ordinal table elsewhere) and by name. The encoding is
// stb_image_write's baseline JPEG; the file goes through the platform's file functions.
#include "ijl15.h"
#include "Ijl15Test.h"

#include "stb_write_impl.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

// What JpegInit hands out. The set of live states tells a record in use from a zeroed one
// or one holding a stale pointer, so no pointer from a record is followed unchecked.
struct JpegState {
    int writes = 0;
};

// Plain statics: the library may be loaded and freed many times in a process.
std::mutex g_stateLock;
std::set<JpegState*> g_liveStates;

// The test record of the last write (Ijl15Test.h), under the state lock.
JpegWriteRecord g_lastWrite;
int g_writeCount = 0;

std::mutex& StateLock() { return g_stateLock; }

void RecordWrite(const JpegCoreProperties& props, int mode, int result) {
    std::lock_guard<std::mutex> g(StateLock());
    memset(&g_lastWrite, 0, sizeof g_lastWrite);
    g_lastWrite.props = props;
    g_lastWrite.props.dibBytes = nullptr;
    g_lastWrite.props.jpegFile = nullptr;
    g_lastWrite.props.state = nullptr;
    if (props.jpegFile) {
        strncpy(g_lastWrite.file, props.jpegFile, sizeof g_lastWrite.file - 1);
        g_lastWrite.file[sizeof g_lastWrite.file - 1] = '\0';
    }
    g_lastWrite.mode = mode;
    g_lastWrite.result = result;
    ++g_writeCount;
}
std::set<JpegState*>& LiveStates() { return g_liveStates; }

bool IsLive(void* state) {
    std::lock_guard<std::mutex> g(StateLock());
    return state && LiveStates().count(static_cast<JpegState*>(state)) != 0;
}

struct FileSink {
    FILE* file;
    long long written;
    bool failed;
};

void WriteToFile(void* context, void* data, int size) {
    auto* sink = static_cast<FileSink*>(context);
    if (sink->failed || size <= 0) return;
    if (fwrite(data, 1, size_t(size), sink->file) != size_t(size))
        sink->failed = true;
    else
        sink->written += size;
}

// Checks the record's picture and file fields; JPEG_OK when they can be written.
int CheckFields(const JpegCoreProperties& p) {
    if (!p.dibBytes || !p.jpegFile || !p.jpegFile[0]) return JPEG_ERR_ARGUMENT;
    if (p.dibHeight < 0) return JPEG_ERR_UNSUPPORTED;  // rows from the bottom up are not offered
    if (p.dibWidth <= 0 || p.dibWidth > JPEG_MAX_SIDE || p.dibHeight == 0 || p.dibHeight > JPEG_MAX_SIDE)
        return JPEG_ERR_ARGUMENT;
    if ((long long)p.dibWidth * p.dibHeight > JPEG_MAX_PIXELS) return JPEG_ERR_ARGUMENT;
    if (p.dibPadBytes < 0 || p.dibPadBytes > JPEG_MAX_PAD_BYTES) return JPEG_ERR_ARGUMENT;
    if (p.jpegWidth != p.dibWidth || p.jpegHeight != p.dibHeight) return JPEG_ERR_UNSUPPORTED;
    if (p.jpegQuality < 1 || p.jpegQuality > 100) return JPEG_ERR_ARGUMENT;
    if (p.jpegSubsampling < JPEG_SUBSAMPLING_NONE || p.jpegSubsampling > JPEG_SUBSAMPLING_422)
        return JPEG_ERR_UNSUPPORTED;
    const bool colourIn = p.dibChannels == 3 && (p.dibColour == JPEG_COLOUR_RGB || p.dibColour == JPEG_COLOUR_BGR);
    const bool grayIn = p.dibChannels == 1 && p.dibColour == JPEG_COLOUR_GRAY;
    if (!colourIn && !grayIn) return JPEG_ERR_UNSUPPORTED;
    const bool colourOut = p.jpegChannels == 3 && p.jpegColour == JPEG_COLOUR_YCBCR;
    const bool grayOut = p.jpegChannels == 1 && p.jpegColour == JPEG_COLOUR_GRAY;
    if (!(colourIn && colourOut) && !(grayIn && grayOut)) return JPEG_ERR_UNSUPPORTED;
    return JPEG_OK;
}

int WriteWholeImageToFile(JpegCoreProperties* p) {
    int checked = CheckFields(*p);
    if (checked != JPEG_OK) return checked;
    const int w = p->dibWidth, h = p->dibHeight, comp = p->dibChannels;
    const size_t rowIn = size_t(w) * size_t(comp) + size_t(p->dibPadBytes);
    const size_t rowOut = size_t(w) * size_t(comp);
    // The encoder takes rows without padding, red first.
    std::vector<unsigned char> pixels;
    try {
        pixels.resize(rowOut * size_t(h));
    } catch (const std::bad_alloc&) {
        return JPEG_ERR_MEMORY;
    }
    for (int y = 0; y < h; ++y) {
        const BYTE* in = p->dibBytes + size_t(y) * rowIn;
        unsigned char* out = pixels.data() + size_t(y) * rowOut;
        if (p->dibColour == JPEG_COLOUR_BGR) {
            for (int x = 0; x < w; ++x) {
                out[3 * x + 0] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x + 0];
            }
        } else {
            memcpy(out, in, rowOut);
        }
    }
    FILE* f = PlatOpenFile(p->jpegFile, "wb");
    if (!f) return JPEG_ERR_FILE;
    FileSink sink{f, 0, false};
    int encoded = stbi_write_jpg_to_func(&WriteToFile, &sink, w, h, comp, pixels.data(), p->jpegQuality);
    bool closed = fclose(f) == 0;
    if (!encoded || sink.failed || !closed) {
        // No half-written picture stays behind under the name.
        DeleteFileA(p->jpegFile);
        return encoded ? JPEG_ERR_FILE : JPEG_ERR_ENCODE;
    }
    p->jpegBytesWritten = sink.written > 0x7FFFFFFF ? 0x7FFFFFFF : int(sink.written);
    return JPEG_OK;
}

}  // namespace

MODULE_EXPORT int JpegInit(JpegCoreProperties* props) {
    if (!props) return JPEG_ERR_ARGUMENT;
    if (IsLive(props->state)) return JPEG_ERR_INITIALISED;
    auto* state = new (std::nothrow) JpegState;
    if (!state) return JPEG_ERR_MEMORY;
    {
        std::lock_guard<std::mutex> g(StateLock());
        try {
            LiveStates().insert(state);
        } catch (...) {
            delete state;
            return JPEG_ERR_MEMORY;
        }
    }
    memset(props, 0, sizeof *props);
    props->dibChannels = 3;
    props->dibColour = JPEG_COLOUR_RGB;
    props->jpegChannels = 3;
    props->jpegColour = JPEG_COLOUR_YCBCR;
    props->jpegSubsampling = JPEG_SUBSAMPLING_411;
    props->jpegQuality = 75;
    props->state = state;
    return JPEG_OK;
}

MODULE_EXPORT int JpegFree(JpegCoreProperties* props) {
    if (!props) return JPEG_ERR_ARGUMENT;
    JpegState* state = static_cast<JpegState*>(props->state);
    {
        std::lock_guard<std::mutex> g(StateLock());
        if (!state || !LiveStates().erase(state)) return JPEG_ERR_NOT_INITIALISED;
    }
    delete state;
    props->state = nullptr;
    return JPEG_OK;
}

MODULE_EXPORT int JpegWrite(JpegCoreProperties* props, int mode) {
    if (!props) return JPEG_ERR_ARGUMENT;
    if (!IsLive(props->state)) return JPEG_ERR_NOT_INITIALISED;
    if (mode != JPEG_WRITE_FILE_WHOLE_IMAGE) return JPEG_ERR_UNSUPPORTED;
    props->jpegBytesWritten = 0;
    int r;
    try {
        r = WriteWholeImageToFile(props);
        if (r == JPEG_OK) ++static_cast<JpegState*>(props->state)->writes;
    } catch (...) {
        r = JPEG_ERR_MEMORY;
    }
    RecordWrite(*props, mode, r);
    return r;
}

MODULE_EXPORT int JpegTestLastWrite(JpegWriteRecord* out) {
    std::lock_guard<std::mutex> g(StateLock());
    if (!out || !g_writeCount) return 0;
    *out = g_lastWrite;
    return 1;
}

MODULE_EXPORT int JpegTestWriteCount(void) {
    std::lock_guard<std::mutex> g(StateLock());
    return g_writeCount;
}

#if !defined(_WIN32)
MODULE_EXPORT const PlatOrdinalExport PlatOrdinalTable[] = {
    {IJL15_ORDINAL_INIT, PLAT_ORDINAL_PROC(JpegInit)},
    {IJL15_ORDINAL_FREE, PLAT_ORDINAL_PROC(JpegFree)},
    {IJL15_ORDINAL_WRITE, PLAT_ORDINAL_PROC(JpegWrite)},
    {0, nullptr},
};
#endif
