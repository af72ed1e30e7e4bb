// The titles of a creature view, in the order they were added; each is drawn with its own
// title effect (CTitleEffect.h), the first added lowest, the next ones stacked above it.
//
// A title's text carries colour markers: "#" with one or more decimal digits and one more
// character after them picks entry <number> of the title colour list (ColorList.res, read by
// the resource object) for the characters that follow, and the marker itself is not shown.
// A number past the list's end (one too large to count included) takes entry 0; an empty list
// draws white. A "#" not so followed is an ordinary character. Text is GBK: a lead byte and
// the byte after it are one character; a lead byte just before the terminator stands alone,
// and nothing past the terminator is read.
//
// CMonsterTitleEffectFactory is the monster views' kind of the same list.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CTITLEEFFECTFACTORY_H
#define CLIENT_VIEWCORE_CREATURE_CTITLEEFFECTFACTORY_H

#include "CTitleEffect.h"

#include <vector>

#define TITLE_WHITE_565 0xFFFF

class CTitleEffectFactory {
public:
    typedef ITitleEffect* (*CreateEffectFn)();

    CTitleEffectFactory();
    virtual ~CTitleEffectFactory();

    // Parses the text into a new title drawn with the effect; false (and nothing added) for a
    // null or empty text, a text of colour markers only, or an effect that cannot start.
    bool AddTitle(const char* text, int effectId);
    // Releases every title.
    void Clear();
    // Draws the titles at the point, each next one above the one before.
    void Draw(ICanvas* canvas, const POINT* point);
    // A new effect of the id (ids above 3 log and take the plain one), or null when the id has
    // no maker.
    ITitleEffect* CreateTitleEffect(int effectId);

    int GetTitleCount() const { return int(m_Titles.size()); }
    // Title i's segments and effect (null outside the list).
    const TitleSegments* GetSegments(int index) const;
    ITitleEffect* GetEffect(int index) const;

    // Splits a text into segments with the colours of the title colour list; the segments of a
    // null text are none.
    static void ParseTitle(const char* text, TitleSegments* out);

private:
    struct Title {
        TitleSegments segments;
        ITitleEffect* effect;
    };

    CTitleEffectFactory(const CTitleEffectFactory&) = delete;
    CTitleEffectFactory& operator=(const CTitleEffectFactory&) = delete;

    std::vector<Title> m_Titles;
    CreateEffectFn m_fnCreateEffect[TITLE_EFFECT_COUNT];
};

class CMonsterTitleEffectFactory : public CTitleEffectFactory {};

#endif
