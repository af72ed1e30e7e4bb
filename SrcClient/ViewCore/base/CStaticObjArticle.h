// Two static objects with more than a picture:
//
// CStaticObjArticle (item class 19): a dropped article. Its creation record is the resource id
// and an effect's magic id (8 bytes; shorter is refused). With an effect id, it owns a looping
// effect sprite (CMagicArticleFx, from the id's magic.res record, Life forced to -1, not on the
// map) drawn over it while show-effect is set, and a name line while show-name is set.
// Command 4 throws it: timer 0 every 31 ms raises it (height truncate((12 - 0.6 n) n) at tick
// n, 60 pixels at n = 10) and lets it land at the 20th tick, after which it draws at layer 10
// instead of 100. Properties: 1 the name (36 characters), 2 show-name, 3 the name colour
// (RGB565), 5 show-effect (ints through the value pointer).
//
// CStaticObjNamed (item class 33): a name marker: instead of its picture, a bitmap the caller
// gives (property 4, not owned), drawn at alpha 128 65 pixels above the point, with a name (20
// characters, property 1) in the name colour (property 3, green at construction) centred on it.
// Highlighting (EnableColorVariant) turns the name red until it is switched off or the picture
// is given back. Without a bitmap it has an empty rectangle and is never hit.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CSTATICOBJARTICLE_H
#define CLIENT_VIEWCORE_BASE_CSTATICOBJARTICLE_H

#include "CMagic.h"
#include "CStaticObj.h"
#include "ITimerAxis.h"

#define ARTICLE_RECORD_SIZE 8
#define ARTICLE_NAME_CAP 37       // 36 characters and the terminator
#define ARTICLE_THROW_TIMER 0
#define ARTICLE_THROW_MS 31
#define ARTICLE_THROW_TICKS 20
#define ARTICLE_LAYER_LANDED 10
#define NAMED_NAME_CAP 21         // 20 characters and the terminator
#define NAMED_RAISE 65
#define NAMED_BASE_COLOR 0x07E0   // green
#define NAMED_HIGHLIGHT_COLOR 0xF800

// The effect sprite of an article: a CMagicLife that only loops its frames.
class CMagicArticleFx : public CMagicLife {
public:
    void OnTimer(DWORD) override { m_Frames.Advance(); }
};

class CStaticObjArticle : public CStaticObj, public ITimerSink {
public:
    CStaticObjArticle();
    ~CStaticObjArticle() override;

    int GetClassID() override { return ITEM_CLASS_STATIC_ARTICLE; }
    int GetDrawLayer() override { return m_bLayerFlag ? ITEM_DRAW_LAYER_DEFAULT : ARTICLE_LAYER_LANDED; }
    BOOL OnCreateItem(const void* record, int length) override;
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;
    void Update(ICanvas* canvas, const POINT* point, int unused) override;
    void Reset() override;
    // As the base; an anchor of (0, 0) becomes the picture's centre.
    CPic* GetPicture() override;
    // The throw.
    int DoCommand4(INT_PTR a, INT_PTR b) override;
    void Property1(int set, void* value) override;
    void Property2(int set, void* value) override;
    void Property3(int set, void* value) override;
    void Property5(int set, void* value) override;

    // ITimerSink: one step of the throw.
    void OnTimer(DWORD id) override;

    bool IsThrowing() const { return m_bThrowing; }
    int GetThrowHeight() const { return m_nThrowHeight; }
    int GetEffectId() const { return m_nEffectId; }
    CMagicArticleFx* GetEffect() const { return m_pEffect; }

private:
    void ReleaseEffect();

    char m_szName[ARTICLE_NAME_CAP];
    int m_bShowName;
    int m_bShowEffect;
    WORD m_wNameColor;
    int m_nEffectId;
    CMagicArticleFx* m_pEffect;
    int m_nThrowHeight;
    int m_nThrowTicks;
    bool m_bThrowing;
    POINT m_ptThrowStart;
    bool m_bLayerFlag;
};

class CStaticObjNamed : public CStaticObj {
public:
    CStaticObjNamed();

    int GetClassID() override { return ITEM_CLASS_STATIC_NAMED; }
    void OnUpdata() override {}
    void Draw(ICanvas*, const POINT*, int) override {}
    RECT GetRect() override;
    BOOL HitTest(const RECT* rect) override;
    int EnableColorVariant(int on, int apply) override;
    int LoadPicture(int load) override;
    void Update(ICanvas* canvas, const POINT* point, int unused) override;
    void Property1(int set, void* value) override;
    void Property3(int set, void* value) override;
    void Property4(int set, void* value) override;

    const char* GetName() const { return m_szName; }
    WORD GetCurrentColor() const { return m_wCurrentColor; }

private:
    char m_szName[NAMED_NAME_CAP];
    WORD m_wBaseColor;
    WORD m_wCurrentColor;
    IBitmap* m_pBitmap;
};

#endif
