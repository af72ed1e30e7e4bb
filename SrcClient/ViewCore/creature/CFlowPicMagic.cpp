/*
 * Builds picture sprites from magic ids and keeps them in two ways. The glyph builder fills a
 * table of sprites once and records the widest half width per frame, so glyphs can be spaced
 * evenly. The cache makes sprites on demand from a code and a variant: a list holds them in order
 * of last use, and an index maps each key to its list entry, so the two must change together. Get
 * and Hold both go through Touch, which finds or makes the entry. Each Hold needs its own Unhold
 * with the same code and variant before Trim may drop the entry.
 */
#include "CFlowPicMagic.h"

#include "ViewCoreState.h"

#include <string.h>

#include <new>

// ---- CFlowPicMagic -------------------------------------------------------------------------

BOOL CFlowPicMagic::OnCreateItem(const void* record, int length) {
    // The record must hold at least the four bytes of the id; it is copied out with memcpy, so it
    // need not be aligned.
    if (!record || length < int(sizeof(int32_t))) return FALSE;
    int32_t id = 0;
    memcpy(&id, record, sizeof id);
    m_nMagicId = id;
    return FetchPicture() ? TRUE : FALSE;
}

namespace {

CFlowPicMagic* NewSprite(int magicId) {
    CFlowPicMagic* sprite = new (std::nothrow) CFlowPicMagic();
    if (!sprite) return nullptr;
    const int32_t record = magicId;
    sprite->OnCreateItem(&record, int(sizeof record));  // a sprite without a picture draws nothing
    return sprite;
}

// Keeps a running maximum per frame: with 6 in the table, a half width of 9 makes it 9 and one of
// 4 leaves it. The table is not reset here, so earlier values count too. The item must really be a
// CMagic, as the cast is unchecked.
void Raise(int table[GLYPH_HALF_WIDTH_FRAMES], CItemObj* item) {
    if (!item) return;
    CMagic* sprite = static_cast<CMagic*>(item);
    for (int k = 0; k < GLYPH_HALF_WIDTH_FRAMES; ++k) {
        const int half = sprite->GetFrameHalfWidth(k);
        if (half > table[k]) table[k] = half;
    }
}

// The picture ids of the floating pictures: each pair of codes from 135 on shares one picture
// (the two codes of 205 and 206 each have their own).
struct CodeRange {
    // Both ends are inclusive.
    int first, last, pictureId;
};
const CodeRange kFlowPictures[] = {
    {135, 136, 10148}, {137, 138, 10165}, {139, 140, 10176}, {141, 142, 10191}, {143, 144, 10179},
    {145, 146, 10175}, {147, 148, 10173}, {149, 150, 10145}, {151, 152, 10189}, {153, 154, 10166},
    {155, 156, 10188}, {157, 158, 10151}, {159, 160, 10150}, {161, 162, 10192}, {163, 164, 10193},
    {165, 166, 10149}, {167, 168, 10163}, {169, 170, 10164}, {171, 172, 10167}, {173, 174, 10181},
    {175, 176, 10186}, {177, 178, 10187}, {179, 180, 10154}, {181, 182, 10180}, {183, 184, 10185},
    {185, 186, 10170}, {187, 188, 10146}, {189, 190, 10190}, {191, 192, 10158}, {193, 194, 10182},
    {195, 196, 10177}, {197, 198, 10147}, {199, 200, 10157}, {201, 202, 10168}, {203, 204, 10156},
    {205, 205, 10153}, {206, 206, 10171}, {207, 208, 10183}, {209, 210, 10184}, {211, 212, 10160},
    {213, 214, 10159}, {215, 216, 10155},
};

}  // namespace

void BuildGlyphSprites(GlyphSprites& sprites, bool withPrefix7) {
    for (int g = 0; g < GLYPH_COUNT; ++g)
        for (int s = 0; s < GLYPH_STYLE_COUNT; ++s) {
            const int id = GlyphMagicId(g, s);
            sprites.setA[g][s] = NewSprite(id);
            sprites.setB[g][s] = NewSprite(id + 1);
            // Digits and signs are measured into separate tables, so a wide sign does not widen
            // the digits.
            const bool digit = g < GLYPH_DIGIT_COUNT;
            Raise(digit ? sprites.halfWidthDigitsA : sprites.halfWidthSignsA, sprites.setA[g][s]);
            Raise(digit ? sprites.halfWidthDigitsB : sprites.halfWidthSignsB, sprites.setB[g][s]);
        }
    for (int i = 0; i < GLYPH_STYLE_COUNT; ++i) {
        sprites.prefix[i] = NewSprite(GLYPH_PREFIX_MAGIC_BASE + i);
        if (i == 0)
            sprites.altPrefix[i] = NewSprite(947);
        else if (i == 2)
            sprites.altPrefix[i] = NewSprite(948);
        else
            sprites.altPrefix[i] = new (std::nothrow) CFlowPicMagic();  // made, but given no id
        Raise(sprites.halfWidthPrefix, sprites.prefix[i]);  // the table is that of prefixes 0 to 7 only
    }
    sprites.prefix[6] = NewSprite(GLYPH_PREFIX6_MAGIC);
    Raise(sprites.halfWidthPrefix, sprites.prefix[6]);
    sprites.prefix[5] = NewSprite(GLYPH_PREFIX5_MAGIC);
    Raise(sprites.halfWidthPrefix, sprites.prefix[5]);
    // Without the flag, slot 7 is left as the caller had it.
    if (withPrefix7) {
        sprites.prefix[7] = NewSprite(GLYPH_PREFIX7_MAGIC);
        Raise(sprites.halfWidthPrefix, sprites.prefix[7]);
    }
}

// ---- CFlowPicCache -------------------------------------------------------------------------

CFlowPicCache::CFlowPicCache() {
    // Zero marks a code with no picture; code 136, for one, falls in the first range and gets
    // 10148.
    memset(m_nPictureIds, 0, sizeof m_nPictureIds);
    for (const CodeRange& r : kFlowPictures)
        for (int code = r.first; code <= r.last; ++code) m_nPictureIds[code] = r.pictureId;
}

CFlowPicCache::~CFlowPicCache() {
    // Static destruction: the resource object the sprites would give their pictures back to
    // is already gone. The factory's Release emptied the cache before.
    m_Index.clear();
    m_Lru.clear();
}

// The cast turns a negative code into a huge number, so one comparison rejects both ends.
int CFlowPicCache::Lookup(int code) const { return unsigned(code) < FLOW_PIC_CODES ? m_nPictureIds[code] : 0; }

// Null means the sprite could not be made or stored. An entry that is not held may be released by
// a later call that trims, so a caller keeping the pointer needs a Hold.
CFlowPicMagic* CFlowPicCache::Get(int code, int variant) {
    const auto it = Touch(code, variant);
    return it != m_Lru.end() ? it->sprite : nullptr;
}

std::list<CFlowPicCache::Entry>::iterator CFlowPicCache::Touch(int code, int variant) {
    const uint64_t key = Key(code, variant);
    auto found = m_Index.find(key);
    if (found != m_Index.end()) {
        // Splicing moves the node without invalidating its iterator, so the index needs no update.
        m_Lru.splice(m_Lru.begin(), m_Lru, found->second);
        return found->second;
    }
    // The picture depends on the code alone; the variant only gives each user of a code its own
    // sprite.
    CFlowPicMagic* sprite = NewSprite(Lookup(code));
    if (!sprite) return m_Lru.end();
    try {
        m_Lru.push_front(Entry{key, sprite, 0});
        try {
            m_Index.emplace(key, m_Lru.begin());
        } catch (...) {
            // Takes the entry back out so that list and index still agree; the outer handler then
            // releases the sprite.
            m_Lru.pop_front();
            throw;
        }
    } catch (...) {
        sprite->Release();
        return m_Lru.end();
    }
    // The new entry is the one answered: it stays, even when every other entry is held (the
    // cache is then above its bound until an Unhold lets an entry go).
    const auto made = m_Lru.begin();
    Trim(&*made);
    return made;
}

void CFlowPicCache::Hold(int code, int variant) {
    const auto it = Touch(code, variant);
    if (it != m_Lru.end()) ++it->holds;
}

void CFlowPicCache::Unhold(int code, int variant) {
    auto it = m_Index.find(Key(code, variant));
    // An Unhold with no matching hold is ignored, so the count cannot go below zero.
    if (it == m_Index.end() || it->second->holds <= 0) return;
    --it->second->holds;
    Trim(nullptr);
}

// Walks from the least recently used end, skipping held entries and the one to keep, until the
// size fits or the front is reached.
void CFlowPicCache::Trim(const Entry* keep) {
    auto it = m_Lru.end();
    while (m_Index.size() > FLOW_PIC_CACHE_CAP && it != m_Lru.begin()) {
        --it;
        if (it->holds > 0 || &*it == keep) continue;
        CItemObj* item = it->sprite;
        m_Index.erase(it->key);
        // Erase returns the following entry, so the next decrement lands on the one before the
        // erased entry.
        it = m_Lru.erase(it);
        ViewCoreReleaseItem(item);
    }
}

// Drops held entries as well. The list is swapped out first, so the cache is already empty while
// the sprites are released.
void CFlowPicCache::Clear() {
    std::list<Entry> sprites;
    sprites.swap(m_Lru);
    m_Index.clear();
    for (Entry& entry : sprites) {
        CItemObj* item = entry.sprite;
        ViewCoreReleaseItem(item);
    }
}
