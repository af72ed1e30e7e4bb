/*
 * Builds recoloured copies of 16-bit palettes on demand and keeps them for reuse. A lookup packs
 * its arguments into one 64-bit key and searches a hash map whose values are iterators into a list
 * ordered by use. A hit moves its list node to the front; a miss copies the source colours,
 * transforms them and inserts the result there. List and map must change together, since a map
 * entry left behind would hold a dangling iterator.
 */
#include "CPaletteVariantCache.h"

#include <string.h>

namespace {

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

}  // namespace

CConvertedPalette::CConvertedPalette() : m_nCount(0) { memset(m_Colours, 0, sizeof m_Colours); }

void CConvertedPalette::Set(const WORD* colours, int count) {
    memset(m_Colours, 0, sizeof m_Colours);
    m_nCount = colours ? (count < 0 ? 0 : Min(count, PALETTE_ENTRIES)) : 0;
    if (m_nCount) memcpy(m_Colours, colours, size_t(m_nCount) * sizeof(WORD));
}

// Green has six bits against five for red and blue, so its steps are doubled. White (31, 63, 31)
// under variant 1 becomes (19, 39, 31), packed as 0x9CFF.
WORD TransformColour(WORD colour, int variant) {
    int r = (colour >> 11) & 0x1F, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    switch (variant) {
    case 0:
        r = Min(r + 4, 31), g = Min(g + 8, 63), b = Min(b + 4, 31);
        break;
    case 1:
        r = Max(r - 12, 0), g = Max(g - 24, 0), b = Min(b + 24, 31);
        break;
    case 2:
        r = 0, g = Max(g, 8), b = 0;
        break;
    case 3:
        r = Max(r, 4), g = 0, b = 0;
        break;
    default:
        return colour;
    }
    return WORD(r << 11 | g << 5 | b);
}

void CConvertedPalette::Apply(int variant) {
    if (variant < 0 || variant >= VARIANT_COUNT) return;
    for (int i = 0; i < m_nCount; ++i) m_Colours[i] = TransformColour(m_Colours[i], variant);
}

CPaletteVariantCache::CPaletteVariantCache() : m_Map(VARIANT_CACHE_BUCKETS) {}

CPaletteVariantCache::~CPaletteVariantCache() { Clear(); }

uint64_t CPaletteVariantCache::MakeKey(int pictureKey, int selector, int index, int variant) {
    // Adding 1 lets index -1 occupy the zero slot. Selector must fit eight bits and index + 1
    // sixteen, or the fields overlap.
    const uint32_t high = (uint32_t(variant) << 24) | (uint32_t(selector) << 16) | uint32_t(index + 1);
    return (uint64_t(high) << 32) | uint32_t(pictureKey);
}

const CConvertedPalette* CPaletteVariantCache::Get(int pictureKey, int selector, int index, const WORD* source,
                                                   int count, int variant) {
    if (variant < 0 || variant > VARIANT_KEY_MAX) return nullptr;
    const uint64_t key = MakeKey(pictureKey, selector, index, variant);
    auto found = m_Map.find(key);
    // A hit ignores source and count, so changed colours show only after ForgetPicture or Clear.
    if (found != m_Map.end()) {
        // splice relinks the node without invalidating iterators, so the map needs no update.
        m_List.splice(m_List.begin(), m_List, found->second);
        return m_List.front().palette.get();
    }
    if (!source) return nullptr;
    std::unique_ptr<CConvertedPalette> palette(new CConvertedPalette());
    palette->Set(source, count);
    palette->Apply(variant);
    while (m_List.size() > VARIANT_CACHE_KEEP) {
        // The map entry goes first because its key is read from the node about to be destroyed.
        m_Map.erase(m_List.back().key);
        m_List.pop_back();
    }
    m_List.push_front(Entry{key, std::move(palette)});
    m_Map[key] = m_List.begin();
    return m_List.front().palette.get();
}

const WORD* CPaletteVariantCache::GetColours(int pictureKey, const WORD* source, int count, int variant) {
    const CConvertedPalette* palette = Get(pictureKey, 0, -1, source, count, variant);
    return palette ? palette->m_Colours : nullptr;
}

void CPaletteVariantCache::ForgetPicture(int pictureKey) {
    for (EntryList::iterator it = m_List.begin(); it != m_List.end();) {
        // The low word alone is compared, which matches every selector, index and variant of the
        // picture.
        if (uint32_t(it->key) == uint32_t(pictureKey)) {
            m_Map.erase(it->key);
            it = m_List.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaletteVariantCache::Clear() {
    m_Map.clear();
    m_List.clear();
}

bool CPaletteVariantCache::Contains(int pictureKey, int selector, int index, int variant) const {
    // Looks only in the map, so the order of use stays unchanged.
    return m_Map.count(MakeKey(pictureKey, selector, index, variant)) != 0;
}

std::list<uint64_t> CPaletteVariantCache::Keys() const {
    std::list<uint64_t> keys;
    for (const Entry& e : m_List) keys.push_back(e.key);
    return keys;
}
