// Regions: banded rectangle lists combined band by band, and the region functions of GDI.
#include "window_internal.h"

#include <algorithm>
#include <string.h>

namespace plat {
namespace win {
namespace {

typedef std::pair<LONG, LONG> Span;  // [first, second)

// The spans of the band of `rects` that covers row y (rects in banded order), starting the
// search at *pos, which moves forward with y.
void SpansAt(const std::vector<RECT>& rects, size_t* pos, LONG y, std::vector<Span>* out) {
    // The vector is emptied rather than replaced, so Combine can hand in the same one for row
    // after row. Nothing is left from the previous row when no band covers y.
    out->clear();
    // Rectangles that end at or above y are passed for good, because *pos is stored back. Calls
    // sharing one pos must therefore come with rising y, as the sorted ys in Combine guarantee;
    // going back up would miss bands.
    size_t i = *pos;
    while (i < rects.size() && rects[i].bottom <= y) ++i;
    *pos = i;
    // Banded order lets the loop stop at the first rectangle that starts below y. The rectangles
    // of one band share top and bottom and run left to right, so the spans come out sorted and
    // disjoint, as CombineSpans requires.
    for (size_t j = i; j < rects.size() && rects[j].top <= y; ++j)
        if (rects[j].bottom > y) out->push_back(Span(rects[j].left, rects[j].right));
}

// Decides for one elementary piece whether it belongs to the result. RGN_DIFF is the mode where
// the order of the operands matters. RGN_COPY would fall to the default and give nothing, so
// CombineRgn deals with it before calling Combine.
bool Keep(int mode, bool inA, bool inB) {
    switch (mode) {
        case RGN_AND: return inA && inB;
        case RGN_OR: return inA || inB;
        case RGN_XOR: return inA != inB;
        case RGN_DIFF: return inA && !inB;
        default: return false;
    }
}

// Two sorted lists of disjoint spans combined by the mode.
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode, std::vector<Span>* out) {
    // The output is cleared before the inputs are read, so out must be a different vector from a
    // and b.
    out->clear();
    std::vector<LONG> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (const Span& s : a) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    for (const Span& s : b) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    // Cutting the row at the ends of both lists gives pieces that lie wholly inside or wholly
    // outside each input. For a = [0,10) and b = [5,15) the cuts are 0, 5, 10, 15, and one test at
    // the left end of each piece is enough.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        LONG x0 = xs[k], x1 = xs[k + 1];
        while (ia < a.size() && a[ia].second <= x0) ++ia;
        while (ib < b.size() && b[ib].second <= x0) ++ib;
        bool inA = ia < a.size() && a[ia].first <= x0;
        bool inB = ib < b.size() && b[ib].first <= x0;
        if (!Keep(mode, inA, inB)) continue;
        // A kept piece that starts where the last one ended extends it, so touching spans never
        // stay split. With a = [0,10) and b = [5,15), RGN_OR grows one span to [0,15), while
        // RGN_XOR drops [5,10) and leaves [0,5) and [10,15).
        if (!out->empty() && out->back().second == x0)
            out->back().second = x1;
        else
            out->push_back(Span(x0, x1));
    }
}

// Appends the band [top, bottom) with its spans, joining it to the band before when that
// one ends at top with the same spans.
void AppendBand(std::vector<RECT>* rects, size_t* lastBandStart, LONG top, LONG bottom, const std::vector<Span>& spans) {
    // An empty band leaves a gap and does not touch *lastBandStart. The next band then has a top
    // below the stored bottom, so it can't be joined across the gap.
    if (spans.empty()) return;
    size_t start = *lastBandStart;
    if (start < rects->size()) {
        const RECT& first = (*rects)[start];
        size_t count = rects->size() - start;
        // Checking the first rectangle's bottom is enough, since a whole band shares it. Both the
        // position and the span count must agree before the spans are compared one by one.
        if (first.bottom == top && count == spans.size()) {
            bool same = true;
            for (size_t i = 0; i < count && same; ++i)
                same = (*rects)[start + i].left == spans[i].first && (*rects)[start + i].right == spans[i].second;
            if (same) {
                // Joining stretches the old band downwards, and *lastBandStart stays put so that a
                // third equal band can join too. Bands [0,5) and [5,9) with the same span [2,8)
                // become the one rectangle 2,0,8,9.
                for (size_t i = 0; i < count; ++i) (*rects)[start + i].bottom = bottom;
                return;
            }
        }
    }
    *lastBandStart = rects->size();
    for (const Span& s : spans) rects->push_back(RECT{s.first, top, s.second, bottom});
}

}  // namespace

// Corners may come in either order: 10,0,2,5 is stored as 2,0,10,5. A rectangle without width or
// height gives the empty region, so no stored rectangle is degenerate.
Region Region::FromRect(int left, int top, int right, int bottom) {
    Region r;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left < right && top < bottom) r.m_rects.push_back(RECT{left, top, right, bottom});
    return r;
}

// Builds the banded form from rectangles in any order, overlapping or not, by sweeping down the
// distinct top and bottom edges. Unlike FromRect, it drops a reversed rectangle instead of
// swapping its corners.
Region Region::FromRects(const std::vector<RECT>& input) {
    std::vector<RECT> rects;
    rects.reserve(input.size());
    for (const RECT& r : input)
        if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
    Region out;
    if (rects.empty()) return out;
    std::vector<LONG> ys;
    ys.reserve(rects.size() * 2);
    for (const RECT& r : rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorting by top lets next move forward once through the list during the sweep. It has to
    // happen before active is filled, because active holds pointers into rects and a later
    // reordering would leave them on the wrong entries.
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::vector<const RECT*> active;
    std::vector<Span> spans, merged;
    size_t next = 0, lastBand = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        LONG y0 = ys[k], y1 = ys[k + 1];
        while (next < rects.size() && rects[next].top <= y0) active.push_back(&rects[next++]);
        // A bottom equal to y0 is already outside, as the edges are half-open. Since both kinds of
        // edge are in ys, whatever remains here covers the full height from y0 to y1.
        active.erase(std::remove_if(active.begin(), active.end(), [y0](const RECT* r) { return r->bottom <= y0; }),
                     active.end());
        spans.clear();
        for (const RECT* r : active) spans.push_back(Span(r->left, r->right));
        std::sort(spans.begin(), spans.end());
        merged.clear();
        // The spans are sorted by left end, so comparing with the last merged one suffices. [0,4),
        // [2,3), [4,9) become [0,9): the maximum keeps the contained span from shrinking the
        // result, and <= joins the touching one.
        for (const Span& s : spans) {
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        AppendBand(&out.m_rects, &lastBand, y0, y1, merged);
    }
    return out;
}

// Cuts both regions at the rows where either one changes, combines the spans of each strip and
// lets AppendBand rejoin equal neighbours. For 0,0,10,10 and 5,5,15,15 under RGN_OR the rows are
// 0, 5, 10, 15, giving the spans [0,10), [0,15) and [5,15) in three bands.
Region Region::Combine(const Region& a, const Region& b, int mode) {
    Region out;
    std::vector<LONG> ys;
    ys.reserve((a.m_rects.size() + b.m_rects.size()) * 2);
    for (const RECT& r : a.m_rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const RECT& r : b.m_rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    size_t pa = 0, pb = 0, lastBand = 0;
    std::vector<Span> sa, sb, res;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        SpansAt(a.m_rects, &pa, ys[k], &sa);
        SpansAt(b.m_rects, &pb, ys[k], &sb);
        CombineSpans(sa, sb, mode, &res);
        AppendBand(&out.m_rects, &lastBand, ys[k], ys[k + 1], res);
    }
    return out;
}

RECT Region::Box() const {
    RECT box{0, 0, 0, 0};
    if (m_rects.empty()) return box;
    box = m_rects.front();
    for (const RECT& r : m_rects) {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
    }
    // Banded order puts the lowest band last, and the top came from the first rectangle, so the
    // loop above needs to look at left and right alone.
    box.bottom = m_rects.back().bottom;
    return box;
}

int Region::Type() const {
    if (m_rects.empty()) return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Left and top edges belong to the region, right and bottom edges don't: 0,0,10,10 contains 9,9
// but not 10,9. Tops never decrease along the list, which makes the early break correct.
bool Region::Contains(int x, int y) const {
    for (const RECT& r : m_rects) {
        if (r.top > y) break;
        if (y < r.bottom && x >= r.left && x < r.right) return true;
    }
    return false;
}

bool Region::Intersects(const RECT& q) const {
    for (const RECT& r : m_rects) {
        if (r.top >= q.bottom) break;
        if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
    }
    return false;
}

// Moving everything by the same amount keeps order and banding, so nothing is rebuilt. The sums
// must stay within the range of LONG.
void Region::Offset(int dx, int dy) {
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Comparing the lists compares the areas, because the builders join touching spans and equal
// neighbouring bands: one area has one list. Code that changes m_rects must keep that form, or
// Type and this operator give wrong answers.
bool Region::operator==(const Region& o) const {
    if (m_rects.size() != o.m_rects.size()) return false;
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const RECT &p = m_rects[i], &q = o.m_rects[i];
        if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
    }
    return true;
}

Region Region::Intersect(const RECT& r) const { return Combine(*this, FromRect(r), RGN_AND); }

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

namespace {

RegionObject* RegionOf(HRGN h) { return GdiGetAs<RegionObject>(h, GdiKind::Region); }

HRGN NewRegion(Region r) {
    auto* obj = new RegionObject;
    obj->rgn = std::move(r);
    return static_cast<HRGN>(GdiAdd(obj));
}

}  // namespace

extern "C" {

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRegion(Region::FromRect(x1, y1, x2, y2)); }

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// The size test against the header comes before the subtraction, which could otherwise wrap
// around. Dividing the remaining bytes avoids an overflowing product: with 40 bytes after the
// header and 16-byte rectangles, a count of 2 passes and 3 is refused. Transforms are not
// accepted.
HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
    // The header, its count and the bytes given must agree before any rectangle is read.
    if (lpx || !lpData || nCount < sizeof(RGNDATAHEADER) || lpData->rdh.dwSize != sizeof(RGNDATAHEADER) ||
        lpData->rdh.iType != RDH_RECTANGLES ||
        lpData->rdh.nCount > (nCount - sizeof(RGNDATAHEADER)) / sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<RECT> rects(lpData->rdh.nCount);
    if (!rects.empty()) memcpy(rects.data(), lpData->Buffer, rects.size() * sizeof(RECT));
    return NewRegion(Region::FromRects(rects));
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    Hold g(WinLock());
    RegionObject* dst = RegionOf(hrgnDst);
    RegionObject* a = RegionOf(hrgnSrc1);
    if (!dst || !a || iMode < RGN_AND || iMode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // A copy needs no second source, so hrgnSrc2 is looked up after this branch and may be null
    // here.
    if (iMode == RGN_COPY) {
        dst->rgn = a->rgn;
        return dst->rgn.Type();
    }
    RegionObject* b = RegionOf(hrgnSrc2);
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The result is built in a separate Region before it is assigned, so the destination may also
    // be one of the sources.
    dst->rgn = Region::Combine(a->rgn, b->rgn, iMode);
    return dst->rgn.Type();
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    if (!r) return FALSE;
    r->rgn = Region::FromRect(left, top, right, bottom);
    return TRUE;
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    if (!r) return ERROR;
    r->rgn.Offset(x, y);
    return r->rgn.Type();
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    return r && r->rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
    if (!lprect) return FALSE;
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    if (!r) return FALSE;
    // The caller's rectangle is const, so the corners are put in order on a copy; Intersects
    // expects left <= right and top <= bottom.
    RECT q = *lprect;
    if (q.left > q.right) std::swap(q.left, q.right);
    if (q.top > q.bottom) std::swap(q.top, q.bottom);
    return r->rgn.Intersects(q) ? TRUE : FALSE;
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    Hold g(WinLock());
    RegionObject* a = RegionOf(hrgn1);
    RegionObject* b = RegionOf(hrgn2);
    if (!a || !b) return ERROR;
    return a->rgn == b->rgn ? TRUE : FALSE;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    if (!r || !lprc) return ERROR;
    *lprc = r->rgn.Box();
    return r->rgn.Type();
}

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
    Hold g(WinLock());
    RegionObject* r = RegionOf(hrgn);
    if (!r) return 0;
    const std::vector<RECT>& rects = r->rgn.Rects();
    DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // A null buffer asks for the size. The caller allocates that many bytes and calls again, and
    // the filled block has the layout that ExtCreateRegion accepts.
    if (!lpRgnData) return need;
    if (nCount < need) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
    lpRgnData->rdh.iType = RDH_RECTANGLES;
    lpRgnData->rdh.nCount = static_cast<DWORD>(rects.size());
    lpRgnData->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    lpRgnData->rdh.rcBound = r->rgn.Box();
    if (!rects.empty()) memcpy(lpRgnData->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return need;
}

}  // extern "C"
