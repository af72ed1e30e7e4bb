/*
 * Turns marked-up text into coloured segments, pairs each title with an effect made from a table
 * of functions, and keeps the pairs for drawing. AddTitle makes the effect, parses the text and
 * lets the effect measure it; the title joins the list only when all three succeed. The list holds
 * raw effect pointers, so each must go through Release, which Clear does.
 */
#include "CTitleEffectFactory.h"

#include "CViewResources.h"
#include "LogPrintf.h"

#include <limits.h>

namespace {

ITitleEffect* NewNormal() { return new CTitleEffect(); }
ITitleEffect* NewBoxed() { return new CTitleEffect1(); }
ITitleEffect* NewTyping() { return new CTitleEffect2(); }
ITitleEffect* NewRunning() { return new CTitleEffect3(); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Bytes of the character at p (never past the terminator).
int CharBytes(const unsigned char* p) {
    // The check on the second byte keeps a lead byte at the end of the text from taking the
    // terminator with it.
    if (*p >= 0x81 && *p <= 0xFE && p[1] != 0) return 2;
    return 1;
}

// The colour of a colour index: its entry of the list, entry 0 past the end, white without a
// list.
WORD ColourOf(int index) {
    const int count = g_ViewResources.GetTitleColorCount();
    if (count <= 0) return TITLE_WHITE_565;
    if (index < 0 || index >= count) index = 0;
    return g_ViewResources.GetTitleColor(index);
}

}  // namespace

CTitleEffectFactory::CTitleEffectFactory() {
    m_fnCreateEffect[TITLE_EFFECT_NORMAL] = NewNormal;
    m_fnCreateEffect[TITLE_EFFECT_BOXED] = NewBoxed;
    m_fnCreateEffect[TITLE_EFFECT_TYPING] = NewTyping;
    m_fnCreateEffect[TITLE_EFFECT_RUNNING] = NewRunning;
}

CTitleEffectFactory::~CTitleEffectFactory() { Clear(); }

ITitleEffect* CTitleEffectFactory::CreateTitleEffect(int effectId) {
    int id = effectId;
    // The unsigned cast turns a negative id into a huge number, so one comparison catches both
    // ends: -1 and 4 both become the plain effect.
    if (unsigned(id) >= TITLE_EFFECT_COUNT) {
        LogPrintf("ERROR: CTitleEffectFactory::CreateTitleEffect(%d), unsupport effect ID", effectId);
        id = TITLE_EFFECT_NORMAL;
    }
    if (!m_fnCreateEffect[id]) {
        LogPrintf("ERROR: CTitleEffectFactory::CreateTitleEffect(%d), m_fnCreateEffect[%d] == NULL", effectId, id);
        return nullptr;
    }
    return m_fnCreateEffect[id]();
}

// "#2;AB" gives two segments, A and B, both in the colour of entry 2. The index starts at 0 and
// holds until the next marker.
void CTitleEffectFactory::ParseTitle(const char* text, TitleSegments* out) {
    if (!out) return;
    out->clear();
    if (!text) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int index = 0;
    while (*p) {
        if (*p == '#' && IsDigit(p[1])) {
            const unsigned char* q = p + 1;
            int value = 0;
            while (IsDigit(*q)) {
                const int digit = *q - '0';
                // A number too large to count is past any list's end.
                value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
                ++q;
            }
            // Digits that run up to the terminator make no marker: "#12" falls through and is
            // shown as three ordinary characters.
            if (*q) {
                index = value;
                // The closing character is dropped whole, both bytes if it is a double-byte one.
                p = q + CharBytes(q);
                continue;
            }
        }
        // Zeroing the segment supplies the terminator after one or two bytes, and a width of 0
        // until the effect measures it.
        TitleSegment segment = {};
        const int bytes = CharBytes(p);
        segment.text[0] = char(p[0]);
        if (bytes == 2) segment.text[1] = char(p[1]);
        segment.colour = ColourOf(index);
        out->push_back(segment);
        p += bytes;
    }
}

bool CTitleEffectFactory::AddTitle(const char* text, int effectId) {
    if (!text || !*text) return false;
    ITitleEffect* effect = CreateTitleEffect(effectId);
    if (!effect) return false;
    Title title;
    title.effect = effect;
    ParseTitle(text, &title.segments);
    if (title.segments.empty() || !effect->Create(title.segments)) {
        // The effect is not on the list yet, so Clear would not reach it.
        effect->Release();
        return false;
    }
    // The copy is made after Create, so it carries the measured widths.
    m_Titles.push_back(title);
    return true;
}

void CTitleEffectFactory::Clear() {
    // Taken off the list before they go, so that nothing reaches a released title.
    std::vector<Title> titles;
    titles.swap(m_Titles);
    for (Title& title : titles) {
        title.segments.clear();
        if (title.effect) title.effect->Release();
    }
}

void CTitleEffectFactory::Draw(ICanvas* canvas, const POINT* point) {
    if (!canvas || !point) return;
    POINT at = *point;
    for (Title& title : m_Titles) {
        title.effect->Draw(canvas, &at, title.segments);
        // The caller's point stays as it was, since a copy moves. With titles 12 pixels high at y
        // 50, the first covers rows 37 to 48 and the second, drawn at y 38, rows 25 to 36.
        at.y -= title.effect->GetHeight();
    }
}

// The pointer goes stale once a title is added or the list is cleared, as the vector may move its
// elements.
const TitleSegments* CTitleEffectFactory::GetSegments(int index) const {
    if (unsigned(index) >= m_Titles.size()) return nullptr;
    return &m_Titles[size_t(index)].segments;
}

ITitleEffect* CTitleEffectFactory::GetEffect(int index) const {
    if (unsigned(index) >= m_Titles.size()) return nullptr;
    return m_Titles[size_t(index)].effect;
}
