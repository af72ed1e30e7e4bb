// Module resources on POSIX: bitmaps, icons and strings that the program registers through
// the platform extensions (Windows builds compile them from a .rc), the .bmp reader, and
// the system's icons and cursors.
#include "window_internal.h"

#include <string.h>

#include <map>

namespace plat {
namespace win {
namespace {

// ---- .bmp files ------------------------------------------------------------------------
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift, so a top byte of 0x80 or more doesn't shift into the sign
// bit of an int. Reading by bytes also works at unaligned addresses and on a host of either byte
// order.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

// Reads a .bmp held in memory, and returns null for a format it doesn't handle or for sizes that
// don't fit the data. With asDib the stored format, palette and row order are kept; otherwise the
// picture becomes 32-bit, top-down. The caller owns the new object, which keeps no pointer into
// data.
BitmapObject* BitmapFromBmp(const uint8_t* data, size_t size, bool asDib) {
    // The minimum is the 14-byte file header plus the 12-byte core header, the smaller of the two
    // accepted kinds. The fixed reads up to that point, including the header size, are then within
    // the data.
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
    uint32_t offBits = Le32(data + 10);
    const uint8_t* info = data + 14;
    size_t infoRoom = size - 14;
    uint32_t headerSize = Le32(info);
    // Checked before the fields of the larger header are read, so the branch for 40 bytes and more
    // can't run past the end.
    if (headerSize > infoRoom) return nullptr;
    int64_t width, height;
    unsigned bpp, compression = BI_RGB, paletteEntries = 0, entrySize;
    uint32_t masks[3] = {0, 0, 0};
    if (headerSize == 12) {  // the OS/2 core header
        width = Le16(info + 4);
        height = static_cast<int16_t>(Le16(info + 6));
        if (Le16(info + 8) != 1) return nullptr;
        bpp = Le16(info + 10);
        entrySize = 3;
    } else if (headerSize >= 40) {
        width = static_cast<int32_t>(Le32(info + 4));
        height = static_cast<int32_t>(Le32(info + 8));
        if (Le16(info + 12) != 1) return nullptr;
        bpp = Le16(info + 14);
        compression = Le32(info + 16);
        paletteEntries = Le32(info + 32);
        entrySize = 4;
    } else {
        return nullptr;
    }
    bool topDown = height < 0;
    // A negative height marks rows stored from the top down. The value is held in 64 bits, so even
    // the lowest 32-bit number can be negated before the range check below refuses it.
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    size_t tableAt = 14 + headerSize;
    if (compression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) return nullptr;
        // Headers of 52 bytes and more contain the three masks at offset 40. With a shorter one
        // they follow the header, and tableAt moves on by 12 bytes to pass them.
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
        } else {
            if (tableAt + 12 > size) return nullptr;
            for (int i = 0; i < 3; ++i) masks[i] = Le32(data + tableAt + 4 * i);
            tableAt += 12;
        }
    } else if (compression != BI_RGB) {
        return nullptr;  // run-length bitmaps are not read
    }
    PixelFormat fmt;
    switch (bpp) {
        case 1: fmt = PixelFormat::Pal1; break;
        case 4: fmt = PixelFormat::Pal4; break;
        case 8: fmt = PixelFormat::Pal8; break;
        case 16:
            // Without masks, 16-bit pixels are 5-5-5. With masks, the 5-6-5 and 5-5-5 layouts are
            // recognised and others refused, since PixelFormat is chosen from these two here.
            fmt = PixelFormat::Rgb555;
            if (compression == BI_BITFIELDS) {
                if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
                    fmt = PixelFormat::Rgb565;
                else if (!(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
                    return nullptr;
            }
            break;
        case 24: fmt = PixelFormat::Rgb24; break;
        case 32:
            fmt = PixelFormat::Rgb32;
            if (compression == BI_BITFIELDS && !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
                return nullptr;
            break;
        default: return nullptr;
    }
    std::vector<RGBQUAD> colors;
    if (bpp <= 8) {
        unsigned maxEntries = 1u << bpp;
        // A count of zero means the full table, such as 16 entries at 4 bits. A larger count than
        // the depth allows is refused, and the table must end within the data before an entry is
        // read.
        unsigned n = paletteEntries ? paletteEntries : maxEntries;
        if (n > maxEntries) return nullptr;
        if (tableAt + static_cast<size_t>(n) * entrySize > size) return nullptr;
        for (unsigned i = 0; i < n; ++i) {
            const uint8_t* e = data + tableAt + static_cast<size_t>(i) * entrySize;
            colors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
        }
    }
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes. The limit of 32767 on both sides keeps the product with the height below 2^32.
    size_t pitch = static_cast<size_t>((width * bpp + 31) / 32 * 4);
    // The offset is tested first, so that size - offBits can't wrap when the pixel bytes are
    // measured against it.
    if (offBits > size || pitch * static_cast<size_t>(height) > size - offBits) return nullptr;

    // A temporary view of the caller's bytes, with ownsBits false because they are borrowed. It
    // lets BitmapPixels do the conversion without a first copy; the const_cast needs the bits to
    // stay unwritten.
    BitmapObject file;
    file.width = static_cast<int>(width);
    file.height = static_cast<int>(height);
    file.bitsPerPixel = static_cast<int>(bpp);
    file.format = fmt;
    file.topDown = topDown;
    file.pitch = static_cast<int>(pitch);
    file.bits = const_cast<uint8_t*>(data + offBits);
    file.ownsBits = false;
    file.colors = colors;

    BitmapObject* bm;
    if (asDib) {
        bm = NewBitmapObject(file.width, file.height, file.bitsPerPixel, fmt, true, topDown);
        // One copy for the whole picture relies on NewBitmapObject using the same 4-byte row
        // padding as the file. The row order is unchanged too, since topDown was passed on.
        memcpy(bm->bits, file.bits, pitch * static_cast<size_t>(height));
        bm->colors = colors;
        bm->header.biSize = sizeof(BITMAPINFOHEADER);
        bm->header.biWidth = file.width;
        bm->header.biHeight = topDown ? -file.height : file.height;
        bm->header.biPlanes = 1;
        bm->header.biBitCount = static_cast<WORD>(bpp);
        bm->header.biCompression = fmt == PixelFormat::Rgb565 ? BI_BITFIELDS : BI_RGB;
        bm->header.biClrUsed = static_cast<DWORD>(colors.size());
        if (fmt == PixelFormat::Rgb565) bm->masks[0] = 0xF800, bm->masks[1] = 0x07E0, bm->masks[2] = 0x001F;
        if (fmt == PixelFormat::Rgb555) bm->masks[0] = 0x7C00, bm->masks[1] = 0x03E0, bm->masks[2] = 0x001F;
        if (fmt == PixelFormat::Rgb32) bm->masks[0] = 0xFF0000, bm->masks[1] = 0xFF00, bm->masks[2] = 0xFF;
    } else {
        bm = NewBitmapObject(file.width, file.height, 32, PixelFormat::Rgb32, false, true);
        std::vector<uint32_t> px = BitmapPixels(&file);
        for (int y = 0; y < file.height; ++y)
            memcpy(bm->Row(y), &px[static_cast<size_t>(y) * file.width], static_cast<size_t>(file.width) * 4);
    }
    return bm;
}

// The pixels are taken from the picture, which stays the caller's to delete. Without a picture the
// icon gets the system metric size and its pixels are left unset, as for system icons and for
// icons registered without an image.
HICON MakeIcon(bool cursor, int systemId, const BitmapObject* picture) {
    auto* ic = new IconObject;
    ic->cursor = cursor;
    ic->systemId = systemId;
    if (picture) {
        ic->width = picture->width;
        ic->height = picture->height;
        ic->pixels = BitmapPixels(picture);
    } else {
        int size = cursor ? Metric(SM_CXCURSOR) : Metric(SM_CXICON);
        ic->width = ic->height = size;
    }
    return static_cast<HICON>(GdiAdd(ic));
}

namespace {

// ---- the resource table ----------------------------------------------------------------
// Names: an integer id (MAKEINTRESOURCE) or a text matched without regard to case; a text
// "#123" is the id 123, as in Windows.
struct ResKey {
    HINSTANCE module;
    int type;  // 0 bitmap, 1 icon, 2 string, 3 dialog
    UINT id;
    std::string name;  // upper-cased; empty for an id
    // The module comes first, then type, id and name. Ids carry an empty name and texts carry id
    // 0, so the same number can serve a bitmap and a string without the two entries meeting.
    bool operator<(const ResKey& o) const {
        if (module != o.module) return module < o.module;
        if (type != o.type) return type < o.type;
        if (id != o.id) return id < o.id;
        return name < o.name;
    }
};

// The map is allocated once and not freed, so it stays usable while static objects are destroyed
// at exit. Its users in this code hold WinLock, which also protects the strings that Find points
// to.
std::map<ResKey, std::string>& Table() {
    static auto* t = new std::map<ResKey, std::string>;
    return *t;
}

// Registering and looking up both build their key here, which is what makes them agree. A null
// name is refused, and so is id 0, because as an integer resource it is the same null pointer.
bool MakeKey(HINSTANCE module, int type, LPCSTR name, ResKey* key) {
    key->module = NormalModule(module);
    key->type = type;
    key->id = 0;
    key->name.clear();
    if (!name) return false;
    if (IS_INTRESOURCE(name)) {
        key->id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] == '#') {
        char* end = nullptr;
        unsigned long v = strtoul(name + 1, &end, 10);
        // The whole rest of the text must be a number below 0x10000. "#123" becomes id 123, while
        // "#12a" and "#70000" go on to be treated as ordinary names.
        if (end && !*end && v < 0x10000) {
            key->id = static_cast<UINT>(v);
            return true;
        }
    }
    // Just the ASCII letters a to z are folded, independent of the locale: "Logo" and "LOGO" give
    // the same key, and other bytes are kept as they are.
    for (const char* p = name; *p; ++p) key->name += (*p >= 'a' && *p <= 'z') ? char(*p - 32) : *p;
    return !key->name.empty();
}

// The pointer leads into the table, so it may be used while the lock is held and until the entry
// is replaced or erased.
const std::string* Find(HINSTANCE module, int type, LPCSTR name) {
    ResKey key;
    if (!MakeKey(module, type, name, &key)) return nullptr;
    auto it = Table().find(key);
    return it == Table().end() ? nullptr : &it->second;
}

bool ReadWholeFile(const char* path, std::string* out) {
    FILE* f = PlatOpenFile(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    out->clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        out->append(buf, n);
        // The limit is 256 MB, tested after each block of up to 64 KB. On failure out may hold
        // part of the file, so callers must go by the return value.
        if (out->size() > (size_t(1) << 28)) {
            fclose(f);
            return false;
        }
    }
    fclose(f);
    return true;
}

// System icons and cursors: one shared object per id.
HICON SystemIcon(bool cursor, UINT id) {
    static std::map<UINT, HICON>* icons = new std::map<UINT, HICON>;
    static std::map<UINT, HICON>* cursors = new std::map<UINT, HICON>;
    std::map<UINT, HICON>& m = cursor ? *cursors : *icons;
    auto it = m.find(id);
    if (it != m.end()) return it->second;
    // Icons and cursors have separate id ranges and separate maps, since 32512 exists in both. An
    // unknown id returns null without being stored; 32640, for example, is accepted as a cursor
    // but not as an icon.
    bool known = cursor ? (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651)
                        : id >= 32512 && id <= 32518;
    if (!known) return nullptr;
    HICON h = MakeIcon(cursor, static_cast<int>(id), nullptr);
    // The stock mark makes DestroyIcon and DestroyCursor leave the object alone. The map keeps
    // handing out this handle, which would be dead after a real destroy.
    static_cast<IconObject*>(GdiGet(h))->stock = true;
    m[id] = h;
    return h;
}

// Shared icons of LoadIconA, one per resource.
std::map<ResKey, HICON>& SharedIcons() {
    static auto* m = new std::map<ResKey, HICON>;
    return *m;
}

HICON IconFromResource(HINSTANCE module, LPCSTR name, bool shared) {
    ResKey key;
    if (!MakeKey(module, 1, name, &key)) return nullptr;
    // A shared request gives back the handle made earlier for the same key. An unshared one builds
    // a new icon on each call, which the caller releases with DestroyIcon.
    if (shared) {
        auto it = SharedIcons().find(key);
        if (it != SharedIcons().end()) return it->second;
    }
    auto found = Table().find(key);
    if (found == Table().end()) return nullptr;
    const std::string& data = found->second;
    // An empty entry is an icon registered without a picture, so it is not sent to the reader;
    // MakeIcon then makes one of the default size.
    BitmapObject* pic = data.empty() ? nullptr
                                     : BitmapFromBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), false);
    HICON h = MakeIcon(false, 0, pic);
    // MakeIcon has taken the pixels it needs, and pic may be null here, which delete permits.
    delete pic;
    if (shared) {
        static_cast<IconObject*>(GdiGet(h))->stock = true;
        SharedIcons()[key] = h;
    }
    return h;
}

HBITMAP BitmapFromData(const std::string& data, bool asDib) {
    BitmapObject* bm = BitmapFromBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), asDib);
    if (!bm) return nullptr;
    return static_cast<HBITMAP>(GdiAdd(bm));
}

}  // namespace

// A null module stands for the main program, so a resource registered with null is also found
// through the handle of GetModuleHandleA(nullptr).
HINSTANCE NormalModule(HINSTANCE module) { return module ? module : GetModuleHandleA(nullptr); }

bool FindDialogTemplate(HINSTANCE module, LPCSTR name, std::string* caption, int* width, int* height) {
    Hold g(WinLock());
    const std::string* data = Find(module, 3, name);
    // The entry holds width and height as two ints, then the caption, as PlatResourceAddDialog
    // packs them. The three outputs are left untouched when this returns false.
    if (!data || data->size() < 2 * sizeof(int)) return false;
    memcpy(width, data->data(), sizeof(int));
    memcpy(height, data->data() + sizeof(int), sizeof(int));
    *caption = data->substr(2 * sizeof(int));
    return true;
}

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    Hold g(WinLock());
    if (!hInstance) {  // the system's bitmaps are not offered
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const std::string* data = Find(hInstance, 0, lpBitmapName);
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HBITMAP h = BitmapFromData(*data, false);
    if (!h) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return h;
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    (void)cx;
    (void)cy;
    Hold g(WinLock());
    if (type == IMAGE_BITMAP) {
        std::string fileData;
        const std::string* data = nullptr;
        if (fuLoad & LR_LOADFROMFILE) {
            // Here name is a path, so null and integer ids are refused before it is used as text.
            if (!name || IS_INTRESOURCE(name) || !ReadWholeFile(name, &fileData)) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            data = &fileData;
        } else {
            data = hInst ? Find(hInst, 0, name) : nullptr;
            if (!data) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return nullptr;
            }
        }
        // LR_CREATEDIBSECTION keeps the file's own pixel format; without it the bitmap is
        // converted to 32 bits. The requested size is ignored, so the result has the size of the
        // file's picture.
        HBITMAP h = BitmapFromData(*data, (fuLoad & LR_CREATEDIBSECTION) != 0);
        if (!h) SetLastError(ERROR_INVALID_DATA);
        return h;
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        bool cursor = type == IMAGE_CURSOR;
        if (!hInst && IS_INTRESOURCE(name)) {
            HICON h = SystemIcon(cursor, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
            if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return h;
        }
        // The table has no type for cursors, so a cursor that isn't a system one fails here. For
        // icons, LR_SHARED decides whether the caller gets the common handle or one of its own.
        HICON h = cursor ? nullptr : IconFromResource(hInst, name, (fuLoad & LR_SHARED) != 0);
        if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return h;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// With a null module, integer ids select system icons and a text name fails. Otherwise the shared
// form is used, so loading the same icon again returns the same handle.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    Hold g(WinLock());
    HICON h = !hInstance ? (IS_INTRESOURCE(lpIconName)
                                ? SystemIcon(false, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpIconName)))
                                : nullptr)
                         : IconFromResource(hInstance, lpIconName, true);
    if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return h;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    Hold g(WinLock());
    HCURSOR h = nullptr;
    if (!hInstance && IS_INTRESOURCE(lpCursorName))
        h = SystemIcon(true, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpCursorName)));
    if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return h;
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    Hold g(WinLock());
    IconObject* ic = GdiGetAs<IconObject>(hIcon, GdiKind::Icon);
    if (!ic) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    // Destroying a shared or system icon succeeds but changes nothing, as other users may hold the
    // same handle.
    if (!ic->stock) GdiDestroy(hIcon);
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
    Hold g(WinLock());
    IconObject* ic = GdiGetAs<IconObject>(hCursor, GdiKind::Icon);
    if (!ic) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (!ic->stock) GdiDestroy(hCursor);
    return TRUE;
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Hold g(WinLock());
    const std::string* text = Find(hInstance, 2, MAKEINTRESOURCEA(uID));
    // MAKEINTRESOURCEA keeps the low 16 bits, so 0x10001 would find string 1; the range test turns
    // such an id into a failure. The buffer still receives an empty string.
    if (!text || uID > 0xFFFF) {
        lpBuffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Cut to the buffer on a character boundary (code page 936), always terminated.
    size_t room = static_cast<size_t>(cchBufferMax) - 1, n = 0;
    while (n < text->size()) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>((*text)[n])) && n + 1 < text->size() ? 2 : 1;
        // A two-byte character that doesn't fit whole is left out. With a buffer of 4 there is
        // room for 3 bytes, so two such characters are cut to the first one and the result is 2.
        if (n + step > room) break;
        n += step;
    }
    memcpy(lpBuffer, text->data(), n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}

PLAT_API int PlatResourceAddBitmap(HINSTANCE module, LPCSTR name, const void* bmpFile, size_t size) {
    if (!bmpFile || size == 0) return 0;
    // The data is decoded once as a trial, so a file the reader can't handle is refused at
    // registration. The table stores the raw bytes, because each load chooses between the
    // converted and the file's own format.
    BitmapObject* probe = BitmapFromBmp(static_cast<const uint8_t*>(bmpFile), size, false);
    if (!probe) return 0;
    delete probe;
    Hold g(WinLock());
    ResKey key;
    if (!MakeKey(module, 0, name, &key)) return 0;
    Table()[key] = std::string(static_cast<const char*>(bmpFile), size);
    return 1;
}

PLAT_API int PlatResourceAddBitmapFile(HINSTANCE module, LPCSTR name, const char* path) {
    std::string data;
    if (!path || !ReadWholeFile(path, &data)) return 0;
    return PlatResourceAddBitmap(module, name, data.data(), data.size());
}

PLAT_API int PlatResourceAddIcon(HINSTANCE module, LPCSTR name, const void* bmpFile, size_t size) {
    // Null or empty data is allowed, unlike for bitmaps: it registers an icon without a picture,
    // stored as an empty string.
    if (bmpFile && size) {
        BitmapObject* probe = BitmapFromBmp(static_cast<const uint8_t*>(bmpFile), size, false);
        if (!probe) return 0;
        delete probe;
    }
    Hold g(WinLock());
    ResKey key;
    if (!MakeKey(module, 1, name, &key)) return 0;
    Table()[key] = bmpFile && size ? std::string(static_cast<const char*>(bmpFile), size) : std::string();
    return 1;
}

PLAT_API int PlatResourceAddString(HINSTANCE module, UINT id, const char* text) {
    // Larger ids are refused because the key would keep the low 16 bits and overwrite another
    // string's entry.
    if (!text || id > 0xFFFF) return 0;
    Hold g(WinLock());
    ResKey key;
    if (!MakeKey(module, 2, MAKEINTRESOURCEA(id), &key)) return 0;
    Table()[key] = text;
    return 1;
}

PLAT_API int PlatResourceAddDialog(HINSTANCE module, LPCSTR name, const char* caption, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    Hold g(WinLock());
    ResKey key;
    if (!MakeKey(module, 3, name, &key)) return 0;
    std::string data(2 * sizeof(int), '\0');
    // The sizes are stored as raw ints in front of the caption, in the order FindDialogTemplate
    // reads them. memcpy is used on both sides because a string's bytes need not be aligned for
    // int.
    memcpy(&data[0], &width, sizeof(int));
    memcpy(&data[sizeof(int)], &height, sizeof(int));
    data += caption ? caption : "";
    Table()[key] = data;
    return 1;
}

PLAT_API void PlatResourceClear(HINSTANCE module) {
    Hold g(WinLock());
    HINSTANCE m = NormalModule(module);
    // erase returns the entry after the removed one, so the loop header has no increment;
    // advancing an erased iterator would be invalid.
    for (auto it = Table().begin(); it != Table().end();) {
        if (it->first.module == m)
            it = Table().erase(it);
        else
            ++it;
    }
}

}  // extern "C"
