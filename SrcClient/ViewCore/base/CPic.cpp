/*
 * Turns an .sfp file into a drawable bitmap in two stages. Open takes the file object, keeps the
 * 20 header bytes in m_Header and refuses a header that fails the checks. GetBitmap later takes
 * the size and palette count from those bytes, loads the whole file and keeps the bitmap for later
 * calls; Draw goes through it, so decoding waits until first needed. GetBitmap does not repeat the
 * checks, so a successful Open must come first.
 */
#include "CPic.h"

#include "CPicCache.h"
#include "IFileSystem.h"
#include "IPicHost.h"
#include "LogPrintf.h"
#include "PicLog.h"

#include <string.h>

#include <new>

namespace {

// Built byte by byte, lowest first, so the pointer needs no alignment: the bytes 47 46 (hex) give
// 0x4647, the magic.
WORD U16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD U32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

}  // namespace

SfpHeader ParseSfpHeader(const BYTE* b) {
    SfpHeader h;
    h.magic = U16(b);
    h.fileSize = U32(b + 2);
    h.width = int(U32(b + 6));
    h.height = int(U32(b + 10));
    h.paletteCount = b[14];
    h.flags = b[15];
    h.dataOffset = U32(b + 16);
    return h;
}

// The order matters: the 16-bit case is decided before the palette checks, because its count of 16
// does not describe a stored palette. Sizes and offsets are settled before that, so a damaged
// 16-bit file still counts as invalid.
SfpHeaderCheck CheckSfpHeader(const SfpHeader& h, long long fileLength) {
    if (h.magic != SFP_MAGIC) return SFP_HEADER_INVALID;
    // The size, width and height are signed 32-bit fields that must be above 0.
    if (int(h.fileSize) <= 0 || h.width <= 0 || h.height <= 0) return SFP_HEADER_INVALID;
    if (h.dataOffset < DWORD(SFP_HEADER_SIZE)) return SFP_HEADER_INVALID;
    if (h.dataOffset >= h.fileSize) return SFP_HEADER_INVALID;
    if (fileLength < 0 || (long long)h.fileSize > fileLength) return SFP_HEADER_INVALID;
    // A 16-bit picture has no palette: its image may follow the header at once.
    if (h.paletteCount == SFP_PALETTE_16BIT) return SFP_HEADER_16BIT;
    // Two bytes per entry after the header: a count of 200 ends at 20 + 400 = 420, so a data
    // offset of 419 is refused and 420 passes. GetBitmap relies on this when it reads the entries
    // without a bounds check.
    const long long paletteEnd = SFP_HEADER_SIZE + 2LL * h.paletteCount;
    if ((long long)h.dataOffset < paletteEnd) return SFP_HEADER_INVALID;
    if ((long long)h.fileSize < paletteEnd) return SFP_HEADER_INVALID;
    return SFP_HEADER_GOOD;
}

CPic::CPic(CPicCache* cache) : CResObject(cache), m_pBitmap(nullptr), m_pFile(nullptr) {
    memset(m_Palette, 0, sizeof m_Palette);
    memset(m_Header, 0, sizeof m_Header);
}

CPic::~CPic() {
    try {
        if (m_pBitmap) m_pBitmap->Release();
    } catch (...) {
    }
    m_pBitmap = nullptr;
    try {
        ReleaseFile();
    } catch (...) {
    }
}

void CPic::ReleaseFile() {
    IFile* file = m_pFile;
    m_pFile = nullptr;
    if (file) file->Release();
}

BOOL CPic::Open(IFileSystem* fileSystem, const char* name, int id) {
    (void)id;
    ReleaseFile();
    IFile* file = (fileSystem && name) ? fileSystem->GetFile(name) : nullptr;
    if (!file) {
        if (PicLogFirstTime(PICLOG_PIC_GET_FILE)) LogPrintf("ERROR: CPic::Open(): get file [%s] failed!", name ? name : "");
        return FALSE;
    }
    m_pFile = file;
    if (!file->Open("rb")) {
        IPicHost* host = m_pCache ? m_pCache->GetHost() : nullptr;
        // A file that is known but does not open is reported to the host; a name that GetFile
        // cannot find returns earlier and makes no request.
        if (host) host->RequestMissingFile(file, -1);
        if (PicLogFirstTime(PICLOG_PIC_OPEN_FILE)) {
            const char* fileName = file->GetName();
            LogPrintf("ERROR: CPic::Open(): open file [%s] failed!", fileName ? fileName : "");
        }
        // The file object stays with the picture until it is deleted.
        return FALSE;
    }
    if (!file->Read(m_Header, SFP_HEADER_SIZE)) {
        if (PicLogFirstTime(PICLOG_PIC_READ_FILE)) {
            const char* fileName = file->GetName();
            LogPrintf("ERROR: CPic::Open(): read file [%s] failed!", fileName ? fileName : "");
        }
        ReleaseFile();
        return FALSE;
    }
    SfpHeader header = ParseSfpHeader(m_Header);
    const SfpHeaderCheck check = CheckSfpHeader(header, file->GetSize());
    if (check == SFP_HEADER_INVALID) {
        if (PicLogFirstTime(PICLOG_PIC_BAD_HEADER)) LogPrintf("ERROR: CPic::Open(): invalid sfp file header!");
        ReleaseFile();
        return FALSE;
    }
    if (check == SFP_HEADER_16BIT) {
        LogPrintf("CPic::Open(): not support 16bit tga");
        ReleaseFile();
        return FALSE;
    }
    return TRUE;
}

IRleBitmap* CPic::GetBitmap() {
    if (m_pBitmap) return m_pBitmap;
    if (!m_pFile) return nullptr;
    SfpHeader header = ParseSfpHeader(m_Header);
    // Checked by Open against the file's real length.
    int size = int(header.fileSize);
    // Open has already read the header, so the position must go back to the start for the full
    // read.
    m_pFile->Rewind();
    BYTE* image = new (std::nothrow) BYTE[size];
    if (!image || !m_pFile->Read(image, size)) {
        delete[] image;
        LogPrintf("CPic::GetBitmap(): read file failed!");
        return nullptr;
    }
    // Clears the palette count in the copy handed to the bitmap; the colours go in through
    // SetPalette below. The loop still has the real count, parsed from m_Header. Index 14 is in
    // range because Open accepts only sizes above 20.
    image[14] = 0;
    memset(m_Palette, 0, sizeof m_Palette);
    m_Palette[255] = PIC_MAGENTA;
    // The count is a byte, so the last index written is at most 254 and entry 255 stays magenta.
    for (int i = 0; i < header.paletteCount; ++i) m_Palette[i] = U16(image + SFP_HEADER_SIZE + 2 * i);

    IPicHost* host = m_pCache ? m_pCache->GetHost() : nullptr;
    IRleBitmap* bitmap = nullptr;
    if (!host || !host->CreateRleBitmap(&bitmap, host->GetTrace()) || !bitmap) {
        delete[] image;
        return nullptr;
    }
    if (!bitmap->LoadFromMemory(image, size)) {
        bitmap->Release();
        delete[] image;
        return nullptr;
    }
    delete[] image;
    AddDecodedMemory(bitmap->GetMemorySize());
    bitmap->SetPalette(m_Palette, 0);
    // Stored only after every step has succeeded, so a failure leaves the pointer null and a later
    // call decodes again. It also means the memory is added once per picture.
    m_pBitmap = bitmap;
    return m_pBitmap;
}

void CPic::Draw(ICanvas* canvas, int x, int y, int flags, const WORD* palette) {
    if (!canvas) return;
    IRleBitmap* bitmap = GetBitmap();
    if (!bitmap) return;
    if (flags & 3) bitmap->SetAlpha(50);
    // Must follow GetBitmap, which fills m_Palette; before the first decode it holds only zeros.
    if (!palette) palette = m_Palette;
    try {
        canvas->DrawBitmap(x, y, bitmap, palette, flags);
    } catch (...) {
    }
}
