// CPic: a static picture of the map, an .sfp file of the bmp pack (docs/picture-formats.md).
// Open checks the header and keeps the file open; the first draw reads the whole file and
// hands it to a run-length bitmap of the canvas module, with a palette the picture builds.
// Host thread only.
//
// Header (20 bytes, little-endian): magic "GF"; file size S; width; height; palette count P;
// flags; data offset. Open refuses a header whose magic differs, whose width, height or size
// is not above 0, whose data offset is below 20 or not below S, or whose S exceeds the file's
// real length (an over-large size is never allocated); then P = 16 (a 16-bit picture, which
// has no palette) is refused with its own line every time; then a palette reaching past the
// data offset or past S is refused as an invalid header.
#ifndef CLIENT_VIEWCORE_BASE_CPIC_H
#define CLIENT_VIEWCORE_BASE_CPIC_H

#include "win32.h"

#include "CResObject.h"
#include "ICanvas.h"

struct IFile;
struct IFileSystem;
struct ITrace;
class CCanvasHelper;

#define SFP_MAGIC 0x4647
#define SFP_HEADER_SIZE 20
#define SFP_PALETTE_16BIT 16
// Palette entry 255 of every picture and animation: RGB565 of (255, 0, 255).
#define PIC_MAGENTA 0xF81F

// The decoded 20-byte header.
struct SfpHeader {
    WORD magic;
    DWORD fileSize;
    int width;
    int height;
    BYTE paletteCount;
    BYTE flags;
    DWORD dataOffset;
};
// Reads the fields of a 20-byte header.
SfpHeader ParseSfpHeader(const BYTE* bytes);
// The outcome of the checks above for a file of fileLength bytes (-1: unknown, which fails).
enum SfpHeaderCheck { SFP_HEADER_GOOD, SFP_HEADER_INVALID, SFP_HEADER_16BIT };
SfpHeaderCheck CheckSfpHeader(const SfpHeader& header, long long fileLength);

class CPic : public CResObject {
public:
    explicit CPic(CPicCache* cache);
    ~CPic() override;

    // Opens the file of that name in the file system and checks its header; the id is not
    // used. FALSE when the file is missing, does not open, cannot be read or is refused.
    BOOL Open(IFileSystem* fileSystem, const char* name, int id);
    // The decoded bitmap; decodes it on the first call. Null when the file is not open or
    // the decoding fails (the next call tries again).
    IRleBitmap* GetBitmap();
    // Draws the picture with its top-left corner at (x, y). flags & 3 draws at alpha 50; a
    // null palette takes the picture's own.
    void Draw(ICanvas* canvas, int x, int y, int flags, const WORD* palette);

    const WORD* GetPalette() const { return m_Palette; }
    const BYTE* GetHeaderBytes() const { return m_Header; }
    SfpHeader GetHeader() const { return ParseSfpHeader(m_Header); }
    bool HasFile() const { return m_pFile != nullptr; }

private:
    void ReleaseFile();

    IRleBitmap* m_pBitmap;
    IFile* m_pFile;
    WORD m_Palette[256];
    BYTE m_Header[SFP_HEADER_SIZE];
};

// The canvas binder's two bitmap factories (Raster.dll's CreateIRleBitmap and CreateIBitmap
// through the host's binder record, which loads the library on first use). Safe to call from
// the loader threads and the host thread at once. FALSE when the library, its export or the
// bitmap is missing (the binder tells the debugger output why).
BOOL CreateRleBitmap(CCanvasHelper* binder, IRleBitmap** out, ITrace* trace);
BOOL CreatePlainBitmap(CCanvasHelper* binder, IBitmap** out, int value);

#endif
