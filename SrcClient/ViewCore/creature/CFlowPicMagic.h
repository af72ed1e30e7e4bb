// CFlowPicMagic: the sprite of a floating text's glyph or picture. A CMagic that only holds its
// animation: it never runs a timer and never stands on the map; the floating texts draw its
// frames where they are.
//
// CFlowPicCache: the sprites of the floating pictures by (picture code, variant), made on
// first use from the picture id of the code (a table of 512 codes filled at load). It owns its
// sprites; the factory's Release empties it together with the glyph sprites, so no sprite
// holds a picture past the picture cache and a library loaded again starts clean. Its
// destructor (static destruction) only forgets what is left: the resource object is gone by
// then.
//
// The keys come from the modules (command 35), so the cache is bounded: beyond
// FLOW_PIC_CACHE_CAP sprites the least recently used one goes, unless a floating picture
// still holds its key (Hold, from its creation to its end): a held sprite stays, and a live
// picture never has its sprite, nor the picture under it, freed. 128 keeps every one of the
// 82 picture codes with room for variants, at some 300 bytes a sprite; the pictures themselves
// are shared by picture id in the picture cache, whatever the number of keys.
//
// BuildGlyphSprites makes the glyph sprites (GlyphSprites.h) over the resource object.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CFLOWPICMAGIC_H
#define CLIENT_VIEWCORE_CREATURE_CFLOWPICMAGIC_H

#include "CMagic.h"
#include "GlyphSprites.h"

#include <stdint.h>

#include <list>
#include <unordered_map>

#define FLOW_PIC_CODES 512
#define FLOW_PIC_CACHE_CAP 128

class CFlowPicMagic : public CMagic {
public:
    CFlowPicMagic() {}
    ~CFlowPicMagic() override {}

    // The magic id from the record's first int (at least 4 bytes); TRUE when it has a picture.
    BOOL OnCreateItem(const void* record, int length) override;
    BOOL AddToTimerAxis() override { return TRUE; }
    int AddToMap(const POINT* tile) override { return (void)tile, TRUE; }
    BOOL KillTimers() override { return TRUE; }
    void RemoveFromMap() override {}
};

class CFlowPicCache {
public:
    CFlowPicCache();
    ~CFlowPicCache();
    CFlowPicCache(const CFlowPicCache&) = delete;
    CFlowPicCache& operator=(const CFlowPicCache&) = delete;

    // The picture id of a code 0..511, 0 otherwise.
    int Lookup(int code) const;
    // The sprite of the key, made on a miss (null only when it cannot be allocated); the key
    // becomes the most recently used, and the cache is trimmed to its bound. The sprite
    // answered is never the one trimmed: with every other entry held the cache stays above
    // its bound until the next Unhold.
    CFlowPicMagic* Get(int code, int variant);
    // A floating picture holds its key while it lives (made now when missing); a held sprite
    // is never evicted. Each Hold is undone by one Unhold of the same key.
    void Hold(int code, int variant);
    void Unhold(int code, int variant);
    bool Contains(int code, int variant) const { return m_Index.count(Key(code, variant)) != 0; }
    // Releases every sprite (each guarded) and forgets them, held or not.
    void Clear();
    int Size() const { return int(m_Index.size()); }

private:
    struct Entry {
        uint64_t key;
        CFlowPicMagic* sprite;
        int holds;
    };
    static uint64_t Key(int code, int variant) { return (uint64_t(uint32_t(code)) << 32) | uint32_t(variant); }
    // The key's entry, made on a miss and trimmed around; end() when it cannot be allocated.
    std::list<Entry>::iterator Touch(int code, int variant);
    // Releases least recently used sprites no picture holds, other than keep, while there are
    // more than the cap.
    void Trim(const Entry* keep);

    int m_nPictureIds[FLOW_PIC_CODES];
    std::list<Entry> m_Lru;  // the most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> m_Index;
};

// The library's picture cache of the floating pictures (ViewCoreObjects.cpp).
extern CFlowPicCache g_FlowPicCache;

// Makes the glyph sprites into the (released) set: sets A and B, prefixes 0-6 and the
// alternative prefixes, and prefix 7 when withPrefix7; raises the half-width tables. A sprite
// that cannot be allocated stays null.
void BuildGlyphSprites(GlyphSprites& sprites, bool withPrefix7);

#endif
