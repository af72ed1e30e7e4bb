// The creature view's overlay lists: attached effects (CAttachLoopObj), the state magics among
// them, and floating texts and pictures (CFlowText, CFlowTextPic).
//
// The view owns what it lists. An overlay asks for its own removal inside its timer callback:
// it is unlisted first (from the state-magic list too, so no released address is met again)
// and released last, and the overlay touches nothing afterwards. Lists are walked as a
// snapshot wherever a release could change them.
#include "CCreatureView.h"

#include "CAttachObj.h"
#include "CFlowText.h"
#include "CViewResources.h"
#include "IMapView.h"
#include "ViewCoreState.h"

#include <string.h>

#include <algorithm>
#include <new>

namespace {

// Takes the first entry equal to the object off the list; true when there was one.
bool Unlist(std::vector<CAttachBase*>& list, CAttachBase* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool Listed(const std::vector<CAttachBase*>& list, CAttachBase* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// The view's pending rectangles as a dirty-rectangle list.
class PendingRectList : public IDirtyRectList {
public:
    explicit PendingRectList(std::vector<RECT>* rects) : m_rects(rects) {}
    void AddDirtyRect(const RECT* rect) override {
        if (rect) m_rects->push_back(*rect);
    }

private:
    std::vector<RECT>* m_rects;
};

}  // namespace

void CCreatureView::AddAttachObj(CAttachBase* object) {
    if (object && !Listed(m_AttachObjs, object)) m_AttachObjs.push_back(object);
}

void CCreatureView::RemoveAttachObj(CAttachBase* object) {
    if (!object || !Unlist(m_AttachObjs, object)) return;
    while (Unlist(m_StateMagics, object)) {
    }
    if (object == m_pAttachedEffect) m_pAttachedEffect = nullptr;
    object->Release();
}

void CCreatureView::ReleaseAttachObjs() {
    // An overlay may take others off the list as it goes: release from a copy, only those
    // still listed.
    const std::vector<CAttachBase*> objects = m_AttachObjs;
    m_StateMagics.clear();
    m_pAttachedEffect = nullptr;
    for (CAttachBase* object : objects) {
        if (!Unlist(m_AttachObjs, object)) continue;
        object->Release();
    }
    m_AttachObjs.clear();
    m_StateMagics.clear();
    m_pAttachedEffect = nullptr;
}

void CCreatureView::FinishAttachObj(CAttachBase* object) {
    if (object && Listed(m_AttachObjs, object)) object->SetMode(ATTACH_MODE_OUTRO);
}

CAttachLoopObj* CCreatureView::CreateAttachObj(const AttachParams& params) {
    CAttachLoopObj* object = new (std::nothrow) CAttachLoopObj(this);
    if (!object) return nullptr;
    if (!object->Create(&params, ATTACH_PARAMS_SIZE)) {
        object->Release();
        return nullptr;
    }
    AddAttachObj(object);
    return object;
}

CAttachLoopObj* CCreatureView::AttachMagic(int magicId, int kind) {
    IScriptDocument* magics = g_ViewResources.GetMagicDocument();
    // Record 0 of a document is its root, not a record.
    IScriptNode* node = (magics && magicId >= 1) ? magics->GetRoot(magicId) : nullptr;
    if (!node) return nullptr;
    AttachParams params;
    memset(&params, 0, sizeof params);
    params.effect.nMagicId = magicId;
    CViewResources::ReadActionEffect(node, &params.effect);
    params.effect.nCallerValue = kind;
    return CreateAttachObj(params);
}

void CCreatureView::AddFlowText(CAttachBase* text) {
    if (text && !Listed(m_FlowTexts, text)) m_FlowTexts.push_back(text);
}

void CCreatureView::RemoveFlowText(CAttachBase* object) {
    if (!object || !Unlist(m_FlowTexts, object)) return;
    object->Release();
}

void CCreatureView::ReleaseFlowTexts() {
    const std::vector<CAttachBase*> texts = m_FlowTexts;
    m_FlowTexts.clear();
    for (CAttachBase* text : texts) text->Release();
}

void CCreatureView::QueueOverlayRects(CAttachBase* object) {
    if (!object) return;
    PendingRectList pending(&m_PendingRects);
    const int subs = object->GetSubCount();
    for (int i = 0; i < subs; ++i)
        if (object->GetDrawOrder(i) != 2) object->ClearDirty(&pending, i);
}

int CCreatureView::cmdFlowPicture(INT_PTR a, INT_PTR b) {
    POINT tile = m_ptTile, pixel = {0, 0};
    if (IMapView* map = ViewCoreMapView()) map->TileToPixel(&tile, &pixel);
    FlowTextPicParams p;
    memset(&p, 0, sizeof p);
    p.text.x = int32_t(pixel.x + m_ptPixelOffset.x);
    p.text.y = int32_t(pixel.y + m_ptPixelOffset.y + GetHeadHeight() + 20);
    p.text.interval = 30;
    p.text.unused1 = 0;
    p.text.unused2 = -2;
    p.text.value = 0;
    p.text.type = 0;
    p.text.style = 4;
    p.code = int32_t(a);
    p.variant = int32_t(b);
    CFlowTextPic* picture = new (std::nothrow) CFlowTextPic(this);
    if (!picture) return 0;
    if (!picture->Create(&p, int(sizeof p))) {
        picture->Release();
        return 0;
    }
    AddFlowText(picture);
    return 1;
}
