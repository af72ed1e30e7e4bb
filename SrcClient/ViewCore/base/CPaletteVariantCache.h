// CPaletteVariantCache: the process-wide cache of colour-variant palettes of the scene
// objects. A converted palette is a picture's own colours (RGB565) with one of four fixed
// transforms applied, per colour on its RGB565 fields:
//
//   variant   red                 green               blue
//     0       min(r + 4, 31)      min(g + 8, 63)      min(b + 4, 31)     (brightened)
//     1       max(r - 12, 0)      max(g - 24, 0)      min(b + 24, 31)
//     2       0                   max(g, 8)           0
//     3       max(r, 4)           0                   0
//   other     unchanged
//
// Key (64 bits): high word variant << 24 | selector << 16 | (index + 1), low word the
// picture's cache key (the resource id of a static picture, id + 200000 of an animation).
//
// Entries are kept in order of use, most recent first. Before each insertion the least
// recently used entries go while more than VARIANT_CACHE_KEEP are held, so the cache holds at
// most VARIANT_CACHE_KEEP + 1 palettes. An evicted palette is deleted: a palette answered by
// Get is valid only until the next Get. Objects therefore keep the variant number and fetch
// the palette again each time they draw, never the pointer.
//
// Main thread only; no lock.
#ifndef CLIENT_VIEWCORE_BASE_CPALETTEVARIANTCACHE_H
#define CLIENT_VIEWCORE_BASE_CPALETTEVARIANTCACHE_H

#include "win32.h"

#include "CPartPalette.h"  // PALETTE_ENTRIES

#include <stdint.h>

#include <list>
#include <memory>
#include <unordered_map>

#define VARIANT_CACHE_KEEP 100
#define VARIANT_CACHE_BUCKETS 100
#define VARIANT_COUNT 4
// The variant takes the top eight bits of the key: a larger one (or a negative one) would take
// another variant's key, so the cache refuses it.
#define VARIANT_KEY_MAX 255

// A picture's colours with a variant's transform applied.
class CConvertedPalette {
public:
    CConvertedPalette();
    virtual ~CConvertedPalette() {}

    // Copies count colours (clamped to 0..256) and leaves the rest 0.
    void Set(const WORD* colours, int count);
    // Applies the transform of the variant to the copied colours (any other variant:
    // unchanged).
    void Apply(int variant);

    WORD m_Colours[PALETTE_ENTRIES];
    int m_nCount;
};

// The transform of one colour.
WORD TransformColour(WORD colour, int variant);

class CPaletteVariantCache {
public:
    CPaletteVariantCache();
    ~CPaletteVariantCache();
    CPaletteVariantCache(const CPaletteVariantCache&) = delete;
    CPaletteVariantCache& operator=(const CPaletteVariantCache&) = delete;

    static uint64_t MakeKey(int pictureKey, int selector, int index, int variant);

    // The cached palette of the key (made most recently used); on a miss with source colours,
    // a new palette of count colours transformed by the variant, inserted; null on a miss
    // without source colours (nothing inserted). A variant outside 0..VARIANT_KEY_MAX answers
    // null (nothing inserted).
    const CConvertedPalette* Get(int pictureKey, int selector, int index, const WORD* source, int count, int variant);
    // The colours of the variant of a picture, or null: Get with selector 0 and index -1.
    const WORD* GetColours(int pictureKey, const WORD* source, int count, int variant);

    // Deletes the palettes of a picture, in every variant: its picture was read anew (after a
    // Reload its colours may differ from those the palettes were built from).
    void ForgetPicture(int pictureKey);
    // Deletes every palette.
    void Clear();
    int GetCount() const { return int(m_List.size()); }
    bool Contains(int pictureKey, int selector, int index, int variant) const;
    // The keys in order of use, most recent first.
    std::list<uint64_t> Keys() const;

private:
    struct Entry {
        uint64_t key;
        std::unique_ptr<CConvertedPalette> palette;
    };
    typedef std::list<Entry> EntryList;

    EntryList m_List;
    std::unordered_map<uint64_t, EntryList::iterator> m_Map;
};

// The library's cache (ViewCoreObjects.cpp).
extern CPaletteVariantCache g_PaletteVariantCache;

#endif
