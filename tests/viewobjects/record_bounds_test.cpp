// Values of bmp.rcf, ani.rcf and magic.res at the ends of the int range, at the pixel bound of
// the data files and just inside it: each is kept within the bound where it is read (what the
// objects answer shows the kept value, real values unchanged), and drawing, measuring, placing
// on the map and hit tests with them stay within int arithmetic (the native build runs this
// under UndefinedBehaviorSanitizer, which stops at the first overflow).
#include "CAniObj.h"
#include "CItemClassFactory.h"
#include "CMagic.h"
#include "CStaticObj.h"
#include "CStaticObjArticle.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

#include <string>

using namespace objtest;

namespace recordbounds {

// A value as the file holds it and as the object keeps it (the bound is 100000 pixels).
struct Value {
    const char* name;
    int raw;
    int kept;
};
const Value kValues[] = {
    {"INT_MIN", INT_MIN, -100000},          {"INT_MAX", INT_MAX, 100000},
    {"one beyond the bound", -100001, -100000}, {"the bound", 100000, 100000},
    {"just inside", 99999, 99999},          {"just inside, negative", -99999, -99999},
    {"a real anchor", 7, 7},
};
const int kCount = int(sizeof kValues / sizeof kValues[0]);
const int kStaticBase = 9100, kAniBase = 9200, kEffectBase = 9300;
const std::string kMask("\x03\xFE\x02\x02\x81\x07\x01\x01\x02", 9);  // 2 x 2 tiles

class RecordBoundsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Layout layout;
        for (int i = 0; i < kCount; ++i) {
            const int v = kValues[i].raw;
            layout.data.statics.push_back({kStaticBase + i, v, v, v, v, v, v, kMask});
            layout.statics[kStaticBase + i].picture = Solid(20, 10, 2);
            layout.data.anis.push_back({kAniBase + i, 80, 0, v, v, v, v, v, v, kMask});
            Animation two;
            two.frames = {Solid(10, 8, 1), Solid(10, 8, 2)};
            layout.anis[kAniBase + i] = two;
            layout.data.magics.push_back(MagicDef(kEffectBase + i, v, v, 60, v, v));
            layout.magics[kEffectBase + i] = two;
        }
        ASSERT_TRUE(Open(layout));
    }
    CItemObj* Make(int classId, int id, int effect = 0) {
        int32_t record[2] = {id, effect};
        return m_factory.CreateItem(classId, record, classId == ITEM_CLASS_STATIC_ARTICLE ? 8 : 4);
    }
    // Draws, measures, places on the map (the footprint's bounds), hit-tests and dirties.
    void Exercise(CViewObj* obj) {
        POINT at = {400, 300};
        obj->Draw(m_canvas, &at, 0);
        obj->GetRect();
        POINT tile = {128, 128};
        ASSERT_TRUE(m_map->AddItem(&tile, obj, 0));
        RECT probe = {-5, -5, 5, 5};
        obj->HitTest(&probe);
        obj->UpdateDirtyRect(m_canvas, &at);
        m_map->RemoveItem(&tile, obj, 0);
    }

    CItemClassFactory m_factory;
};

TEST_F(RecordBoundsTest, RecordValuesAreKeptWithinThePixelBoundWhereTheyAreRead) {
    for (int i = 0; i < kCount; ++i) {
        const Value& v = kValues[i];
        SCOPED_TRACE(v.name);
        const int k = v.kept;
        int x = 0, y = 0;

        // bmp.rcf: anchor and bounds.
        for (int classId : {ITEM_CLASS_STATIC_OBJ, ITEM_CLASS_STATIC_MULTI_OCC}) {
            CStaticObj* obj = static_cast<CStaticObj*>(Make(classId, kStaticBase + i));
            ASSERT_NE(nullptr, obj);
            obj->GetAnchor(&x, &y);
            EXPECT_EQ(k, x);
            EXPECT_EQ(k, y);
            ASSERT_TRUE(obj->LoadPicture(1));
            EXPECT_EQ(viewcoretest::Rect(-k, -k, 20 - k, 10 - k), obj->GetRect());
            Exercise(obj);
            obj->Release();
        }

        // ani.rcf: anchor and bounds.
        for (int classId : {ITEM_CLASS_ANI_OBJ, ITEM_CLASS_ANI_MULTI_OCC}) {
            CAniObj* obj = static_cast<CAniObj*>(Make(classId, kAniBase + i));
            ASSERT_NE(nullptr, obj);
            obj->GetAnchor(&x, &y);
            EXPECT_EQ(k, x);
            EXPECT_EQ(k, y);
            ASSERT_TRUE(obj->LoadPicture(1));
            Decode(obj->GetHeldPicture());
            EXPECT_EQ(viewcoretest::Rect(-k, -k, 10 - k, 8 - k), obj->GetRect());
            Exercise(obj);
            obj->Release();
        }

        // An article and its effect of magic.res: the effect's anchor and offset.
        CStaticObjArticle* article =
            static_cast<CStaticObjArticle*>(Make(ITEM_CLASS_STATIC_ARTICLE, kStaticBase + i, kEffectBase + i));
        ASSERT_NE(nullptr, article);
        CMagicArticleFx* effect = article->GetEffect();
        ASSERT_NE(nullptr, effect);
        effect->GetAnchor(&x, &y);
        EXPECT_EQ(k, x);
        EXPECT_EQ(k, y);
        Decode(effect->GetPicture());
        POINT at = {400, 300};
        effect->Draw(m_canvas, &at, 0);
        EXPECT_EQ(viewcoretest::Rect(0, 0, 10, 8), effect->GetRect()) << "offset less anchor";
        article->Update(m_canvas, &at, 0);
        Exercise(article);
        article->Release();
    }
}

}  // namespace recordbounds
