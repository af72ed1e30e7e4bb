// The afterimages and the copies of the caster that the magic side places for creature views
// (a dash's and a trail's afterimages, the arrow shower's copies): each fades or runs and
// goes by itself, listed while it lives, so that the library's shut-down ends those still on
// their way (ReleaseAllLiveAfterimages).
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_MAGICAFTERIMAGES_H
#define CLIENT_VIEWCORE_MAGIC_MAGICAFTERIMAGES_H

#include "CStaticObjEx.h"
#include "LiveObjects.h"

// An afterimage (CStaticObjEx) or a copy (CStaticObjActEx) listed while it lives.
template <class Image>
class CListedImage final : public Image {
public:
    CListedImage() { LiveObjects<CStaticObjEx>::Add(this); }
    ~CListedImage() override { LiveObjects<CStaticObjEx>::Remove(this); }
};

// Releases every listed afterimage and copy still alive (the library's shut-down).
void ReleaseAllLiveAfterimages();

#endif
