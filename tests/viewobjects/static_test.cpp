// Static objects made by the item class factory: drawing, colour variants fetched at each draw
// (also right after their palette's eviction), commands and properties, occupancy masks (block
// decoding with truncated and oversized blocks, placement), the article's throw on the manual
// clock and its effect, and the name marker.
#include "CItemClassFactory.h"
#include "CPaletteVariantCache.h"
#include "CPic.h"
#include "CPropBuffer.h"
#include "CStaticObj.h"
#include "CStaticObjArticle.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

using namespace objtest;
using shelltest::Trace;

namespace {

const int kHouse = 8001;    // 20 x 10, anchor (4, 6), bounds (-1, -2, 1, 2), mask block below
const int kPlain = 8002;    // 6 x 6, anchor (0, 0), no mask
const int kBigMask = 8003;  // a mask block of 3000 bytes
const int kFx = 8101;       // the article effect: 2 frames, Delay 60
const std::string kMaskBlock("\x03\xFE\x02\x02\x81\x07\x01\x01\x02", 9);

std::string BigMaskBlock() {
    std::string block("\x00\x00\x64\x64", 4);  // 100 x 100 tiles: more than 4084 mask bytes
    while (block.size() < 3000) block += "\xFF\x05";  // runs of 128 fives
    return block;
}

class StaticObjTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Layout layout;
        layout.data.statics.push_back({kHouse, 4, 6, -1, -2, 1, 2, kMaskBlock});
        layout.data.statics.push_back({kPlain, 0, 0, 0, 0, 0, 0, std::string()});
        layout.data.statics.push_back({kBigMask, 0, 0, 0, 0, 0, 0, BigMaskBlock()});
        layout.statics[kHouse].picture = Solid(20, 10, 2);
        layout.statics[kPlain].picture = Solid(6, 6, 3);
        layout.data.magics.push_back(MagicDef(kFx, 1, 1, 60));
        Animation fx;
        fx.frames = {Solid(4, 4), Solid(4, 4)};
        layout.magics[kFx] = fx;
        ASSERT_TRUE(Open(layout));
    }
    CStaticObj* Make(int classId, int id, int effect = 0) {
        int32_t record[2] = {id, effect};
        return static_cast<CStaticObj*>(m_factory.CreateItem(classId, record, classId == ITEM_CLASS_STATIC_ARTICLE ? 8 : 4));
    }
    int Refs(int id) { return g_ViewResources.PicCache().GetRefCount(id); }
    WORD At(int x, int y) { return m_canvas->GetPixel(x, y); }

    CItemClassFactory m_factory;
};

TEST_F(StaticObjTest, DrawsAtThePointLessTheAnchorWithItsVariant) {
    CStaticObj* obj = Make(ITEM_CLASS_STATIC_OBJ, kHouse);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(0xFFFFFFu, obj->GetColor());  // white at construction
    EXPECT_FALSE(g_ViewResources.PicCache().Holds(kHouse));
    ASSERT_TRUE(obj->LoadPicture(1));
    EXPECT_EQ(1, Refs(kHouse));
    EXPECT_EQ(Rect(-4, -6, 16, 4), obj->GetRect());
    POINT at = {100, 100};
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    const WORD own = obj->GetHeldPicture()->GetPalette()[2];
    EXPECT_EQ(own, At(96, 94));
    EXPECT_EQ(own, At(115, 103));
    EXPECT_EQ(0, At(95, 94));
    EXPECT_EQ(0, At(116, 103));

    // Command 3 selects a variant; its palette is fetched at every draw.
    for (int variant : {1, 2, 3, 0}) {
        SCOPED_TRACE(variant);
        EXPECT_EQ(1, obj->OnCommand(3, 1, variant));
        m_canvas->Fill(0);
        obj->Draw(m_canvas, &at, 0);
        EXPECT_EQ(TransformColour(own, variant), At(100, 100));
    }
    // Its palette evicted by 101 others, the object draws at once with a new one (built from
    // the picture's own colours).
    const WORD colours[2] = {5, 6};
    for (int key = 1; key <= 101; ++key) g_PaletteVariantCache.Get(key, 0, -1, colours, 2, 1);
    EXPECT_FALSE(g_PaletteVariantCache.Contains(kHouse, 0, -1, 0));
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    EXPECT_EQ(TransformColour(own, 0), At(100, 100));

    EXPECT_EQ(1, obj->OnCommand(3, 0, 0));  // the own palette again
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    EXPECT_EQ(own, At(100, 100));
    // LoadPicture(0) restores the own palette and gives the picture back.
    obj->OnCommand(3, 1, 2);
    EXPECT_TRUE(obj->LoadPicture(0));
    EXPECT_EQ(STATIC_OBJ_OWN_PALETTE, obj->GetVariant());
    EXPECT_EQ(0, Refs(kHouse));
    // Without a picture a variant is not taken.
    obj->OnCommand(3, 1, 2);
    EXPECT_EQ(STATIC_OBJ_OWN_PALETTE, obj->GetVariant());
    obj->Release();
}

// Nothing has to load the picture first: the first draw or measure fetches it, once, and the
// release gives it back.
TEST_F(StaticObjTest, TheFirstDrawOrMeasureFetchesThePicture) {
    struct Case {
        const char* first;
        int classId;
        int id;
        RECT rect;  // at the anchor point
    };
    const Case cases[] = {
        {"Draw", ITEM_CLASS_STATIC_OBJ, kHouse, Rect(-4, -6, 16, 4)},
        {"GetRect", ITEM_CLASS_STATIC_OBJ7, kHouse, Rect(-4, -6, 16, 4)},
        {"GetFrameBitmap", ITEM_CLASS_STATIC_MULTI_OCC, kHouse, Rect(-4, -6, 16, 4)},
        {"HitTest", ITEM_CLASS_STATIC_OBJ, kPlain, Rect(0, 0, 6, 6)},
        {"Draw", ITEM_CLASS_STATIC_ARTICLE, kPlain, Rect(-3, -3, 3, 3)},
        {"GetRect", ITEM_CLASS_STATIC_ARTICLE, kPlain, Rect(-3, -3, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << ", " << c.first << " first");
        CStaticObj* obj = Make(c.classId, c.id);
        ASSERT_NE(nullptr, obj);
        ASSERT_GE(0, Refs(c.id)) << "nothing holds it yet";
        POINT at = {100, 100};
        m_canvas->Fill(0);
        const std::string first = c.first;
        if (first == "Draw") {
            obj->Draw(m_canvas, &at, 0);
            EXPECT_NE(0, At(100 + c.rect.left, 100 + c.rect.top)) << "drawn";
        } else if (first == "GetRect") {
            EXPECT_EQ(c.rect, obj->GetRect());
        } else if (first == "GetFrameBitmap") {
            ASSERT_NE(nullptr, obj->GetFrameBitmap());
            EXPECT_EQ(c.rect.right - c.rect.left, obj->GetFrameBitmap()->GetWidth());
        } else {
            RECT inside = Rect(1, 1, 2, 2);
            EXPECT_TRUE(obj->HitTest(&inside));
        }
        EXPECT_EQ(1, Refs(c.id));
        EXPECT_EQ(c.rect, obj->GetRect());
        obj->Draw(m_canvas, &at, 0);
        EXPECT_EQ(1, Refs(c.id)) << "fetched once";
        obj->Release();
        EXPECT_EQ(0, Refs(c.id));
    }
}

// On the map, a static object holds its picture only while it is in view: the map does not
// measure an object out of view (measuring fetches the picture), and gives the picture back
// when the object leaves the view.
TEST_F(StaticObjTest, OnTheMapThePictureIsHeldOnlyInView) {
    CStaticObj* house = Make(ITEM_CLASS_STATIC_OBJ, kHouse);
    ASSERT_NE(nullptr, house);
    POINT tile = {200, 200};
    POINT away = {0, 0};
    m_map->TileToPixel(&away, &away);
    m_map->ScrollToCenter(away.x, away.y);
    ASSERT_TRUE(m_map->AddItem(&tile, house, 0));
    for (int i = 0; i < 3; ++i) m_map->Draw(m_canvas, nullptr);
    EXPECT_GE(0, Refs(kHouse)) << "out of view";
    POINT pixel;
    m_map->TileToPixel(&tile, &pixel);
    m_map->ScrollToCenter(pixel.x, pixel.y);
    m_map->Draw(m_canvas, nullptr);
    m_map->Draw(m_canvas, nullptr);
    EXPECT_EQ(1, Refs(kHouse)) << "in view";
    m_map->ScrollToCenter(away.x, away.y);
    for (int i = 0; i < 3; ++i) m_map->Draw(m_canvas, nullptr);
    EXPECT_GE(0, Refs(kHouse)) << "out of view again";
    m_map->RemoveItem(&tile, house, 0);
    house->Release();
}

// A variant chosen before the first draw is built from the picture's colours, which are read
// with its bitmap.
TEST_F(StaticObjTest, AVariantChosenBeforeTheFirstDrawIsBuiltFromThePicturesColours) {
    CStaticObj* obj = Make(ITEM_CLASS_STATIC_OBJ, kHouse);
    ASSERT_NE(nullptr, obj);
    ASSERT_TRUE(obj->LoadPicture(1));
    EXPECT_EQ(1, obj->OnCommand(3, 1, 1));
    POINT at = {100, 100};
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    const WORD own = 0x0841 * 3;  // index 2 of the picture's palette
    EXPECT_EQ(own, obj->GetHeldPicture()->GetPalette()[2]);
    EXPECT_EQ(TransformColour(own, 1), At(100, 100));
    obj->Release();
}

// A variant takes the top eight bits of its palette's cache key: one that does not fit (256
// would take variant 0's key, -2 variant 254's) is refused and the object keeps the palette it
// had; so another object's highlight of the same picture still draws brightened.
TEST_F(StaticObjTest, AVariantTheKeyCannotHoldIsRefused) {
    CStaticObj* a = Make(ITEM_CLASS_STATIC_OBJ, kHouse);
    CStaticObj* b = Make(ITEM_CLASS_STATIC_OBJ, kHouse);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_TRUE(a->LoadPicture(1));
    ASSERT_TRUE(b->LoadPicture(1));
    // Index 2 of the picture's palette is (3, 6, 3): brightened (7, 14, 7), variant 1 (0, 0, 27).
    const WORD own = 0x18C3, brightened = 0x39C7, bluer = 0x001B;
    POINT at = {100, 100};
    auto drawn = [&](CStaticObj* obj) {
        m_canvas->Fill(0);
        obj->Draw(m_canvas, &at, 0);
        return At(100, 100);
    };
    for (int refused : {256, 257, 511, 0x10000, INT_MAX, -2, -256, INT_MIN}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(1, a->OnCommand(3, 1, refused));
        EXPECT_EQ(STATIC_OBJ_OWN_PALETTE, a->GetVariant());
        EXPECT_EQ(own, drawn(a));
    }
    // A variant set before is kept.
    EXPECT_EQ(1, a->OnCommand(3, 1, 1));
    EXPECT_EQ(1, a->OnCommand(3, 1, 256));
    EXPECT_EQ(1, a->GetVariant());
    EXPECT_EQ(bluer, drawn(a));
    // The highest that fits is taken (a variant without a transform: the own colours).
    EXPECT_EQ(1, a->OnCommand(3, 1, 255));
    EXPECT_EQ(255, a->GetVariant());
    EXPECT_EQ(own, drawn(a));
    ASSERT_TRUE(b->EnableColorVariant(1, 1));
    EXPECT_EQ(0, b->GetVariant());
    EXPECT_EQ(brightened, drawn(b));
    a->Release();
    b->Release();
}

TEST_F(StaticObjTest, CommandsPropertiesAndValues) {
    CStaticObj* obj = Make(ITEM_CLASS_STATIC_OBJ, kPlain);
    struct Case {
        int id;
        const char* line;
    } refused[] = {{0, "ERROR: CStaticObj::OnCommand(): Command is not implemented, ID = 0"},
                   {5, "ERROR: CStaticObj::OnCommand(): Unknow Command ID = 5"},
                   {99, "ERROR: CStaticObj::OnCommand(): Unknow Command ID = 99"},
                   {-2, "ERROR: CStaticObj::OnCommand(): Unknow Command ID = -2"}};
    for (const Case& c : refused) {
        Trace().Clear();
        EXPECT_EQ(0, obj->OnCommand(c.id, 0, 0));
        EXPECT_EQ(std::vector<std::string>{c.line}, Trace().Lines());
    }
    int value = 0;
    EXPECT_EQ(0, obj->OnCommand(1, 6, INT_PTR(&value)));
    EXPECT_EQ(0, obj->OnCommand(2, 6, INT_PTR(&value)));
    EXPECT_EQ(0, obj->OnCommand(2, 0, INT_PTR(&value)));
    EXPECT_EQ(0, obj->OnCommand(2, -1, INT_PTR(&value)));
    EXPECT_EQ(1, obj->OnCommand(2, 5, INT_PTR(&value)));
    EXPECT_EQ(0, obj->OnCommand(4, 0, 0));  // command 4 of the base does nothing
    obj->SetUserValue(42);
    EXPECT_EQ(42, obj->GetUserValue());
    obj->SetColor(0x00FF00);
    EXPECT_EQ(0x00FF00u, obj->GetColor());
    obj->Release();
}

TEST_F(StaticObjTest, MaskBlocksDecodeTruncatedAndOversizedIncluded) {
    struct Case {
        const char* what;
        std::string block;
        bool ok;
        int originX, originY, width, height;
        std::string bytes;
    } cases[] = {
        {"the example", kMaskBlock, true, -3, 2, 2, 2, std::string("\x07\x07\x01\x02", 4)},
        {"empty", std::string(), true, 0, 0, 0, 0, std::string()},
        {"header cut", std::string("\x01\x02\x03", 3), false, 0, 0, 0, 0, std::string()},
        {"no data", std::string("\x00\x00\x02\x02", 4), true, 0, 0, 2, 2, std::string()},
        {"literal cut", std::string("\x00\x00\x02\x02\x03\x01\x02", 7), true, 0, 0, 2, 2, std::string("\x01\x02", 2)},
        {"repeat without its byte", std::string("\x00\x00\x02\x02\x01\x09\x09\x85", 8), true, 0, 0, 2, 2,
         std::string("\x09\x09", 2)},
        {"more than the footprint", std::string("\x7F\x80\x02\x01\x90\x04\x03\x01\x02\x03\x04", 11), true, -127, 128, 2,
         1, std::string("\x04\x04", 2)},
        {"zero footprint", std::string("\x00\x00\x00\x05\x83\x01", 6), true, 0, 0, 0, 5, std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> record;
        EXPECT_EQ(c.ok, DecodeMaskBlock(reinterpret_cast<const BYTE*>(c.block.data()), int(c.block.size()), &record));
        if (!c.ok) continue;
        ASSERT_GE(record.size(), size_t(OCCUPANT_MASK_HEADER));
        OccupantMask header;
        memcpy(&header, record.data(), OCCUPANT_MASK_HEADER);
        EXPECT_EQ(c.originX, header.originX);
        EXPECT_EQ(c.originY, header.originY);
        EXPECT_EQ(c.width, header.width);
        EXPECT_EQ(c.height, header.height);
        EXPECT_EQ(c.width * c.height, header.capacity);
        ASSERT_EQ(c.bytes.size(), size_t(header.used));
        EXPECT_EQ(c.bytes, std::string(record.begin() + OCCUPANT_MASK_HEADER, record.begin() + OCCUPANT_MASK_HEADER + header.used));
    }

    // Through the record file: a 3000-byte block is read to 2048 bytes, into 100 x 100 bytes.
    CStaticObj* big = Make(ITEM_CLASS_STATIC_MULTI_OCC, kBigMask);
    ASSERT_NE(nullptr, big);
    const OccupantMask* mask = big->GetOccupantMask();
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(10000, mask->capacity);
    EXPECT_EQ(1022 * 128 > 10000 ? 10000 : 1022 * 128, mask->used);
    EXPECT_EQ(5, mask->bytes[mask->used - 1]);
    big->Release();
}

TEST_F(StaticObjTest, MaskClassesLoadTheirMasksAndPlaceTheirFootprint) {
    CStaticObj* house = Make(ITEM_CLASS_STATIC_MULTI_OCC, kHouse);
    ASSERT_NE(nullptr, house);
    const OccupantMask* mask = house->GetOccupantMask();
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(-3, mask->originX);
    EXPECT_EQ(2, mask->originY);
    EXPECT_EQ(4, mask->used);
    EXPECT_EQ(0x07, mask->bytes[0]);
    EXPECT_EQ(0x02, mask->bytes[3]);
    POINT tile = {10, 10};
    ASSERT_TRUE(m_map->AddItem(&tile, house, 0));
    EXPECT_EQ(Rect(7, 12, 8, 13), house->GetTileRect());
    m_map->RemoveItem(&tile, house, 0);
    house->Release();

    // Without a mask block: an empty mask, which covers the tile alone.
    CStaticObj* plain = Make(ITEM_CLASS_STATIC_MULTI_OCC2, kPlain);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, plain->GetOccupantMask());
    EXPECT_EQ(0, plain->GetOccupantMask()->width);
    ASSERT_TRUE(m_map->AddItem(&tile, plain, 0));
    EXPECT_EQ(Rect(10, 10, 10, 10), plain->GetTileRect());
    m_map->RemoveItem(&tile, plain, 0);
    plain->Release();

    // Class 27 has no mask until it is read from an archive; 29 likewise.
    for (int classId : {ITEM_CLASS_STATIC_MULTI_OCC27, ITEM_CLASS_STATIC_MULTI_OCC29}) {
        SCOPED_TRACE(classId);
        CStaticObj* obj = Make(classId, kHouse);
        ASSERT_NE(nullptr, obj);
        EXPECT_EQ(nullptr, obj->GetOccupantMask());
        int32_t id = kHouse;
        CDataArchive archive(&id, 4);
        CStaticObj* read = static_cast<CStaticObj*>(m_factory.CreateItem(classId, &archive));
        ASSERT_NE(nullptr, read);
        ASSERT_NE(nullptr, read->GetOccupantMask());
        EXPECT_EQ(2, read->GetOccupantMask()->width);
        int32_t none = kPlain;
        CDataArchive noBlock(&none, 4);
        CStaticObj* bare = static_cast<CStaticObj*>(m_factory.CreateItem(classId, &noBlock));
        ASSERT_NE(nullptr, bare);
        EXPECT_EQ(nullptr, bare->GetOccupantMask());
        obj->Release();
        read->Release();
        bare->Release();
    }
}

// An archive with no room left: every write is refused.
class FullArchive : public IArchive {
public:
    BOOL Write(const void*, int32_t) override { return ++writes, FALSE; }
    BOOL Read(void*, int32_t) override { return FALSE; }
    void* GetBuffer() override { return nullptr; }
    int32_t Skip(int32_t) override { return -1; }
    int32_t Seek(int32_t) override { return -1; }
    int32_t GetPosition() override { return 0; }
    int32_t GetRemaining() override { return 0; }
    int writes = 0;
};

// Writing the resource id answers what the archive answered: a full archive's refusal is no
// success.
TEST_F(StaticObjTest, AWriteAnswersTheArchivesResult) {
    for (int classId : {ITEM_CLASS_STATIC_OBJ, ITEM_CLASS_STATIC_MULTI_OCC, ITEM_CLASS_STATIC_MULTI_OCC27,
                        ITEM_CLASS_STATIC_ARTICLE}) {
        SCOPED_TRACE(classId);
        CStaticObj* obj = Make(classId, kPlain);
        ASSERT_NE(nullptr, obj);
        FullArchive full;
        EXPECT_FALSE(obj->OnSerialize(1, &full));
        EXPECT_EQ(1, full.writes);
        int32_t written = 0;
        CDataArchive room(&written, 4);
        EXPECT_TRUE(obj->OnSerialize(1, &room));
        EXPECT_EQ(kPlain, written);
        obj->Release();
    }
}

TEST_F(StaticObjTest, PropBufferReadsOnlyWhatTheArchiveHolds) {
    CStaticObjMultiOcc* house = static_cast<CStaticObjMultiOcc*>(Make(ITEM_CLASS_STATIC_MULTI_OCC, kHouse));
    ASSERT_NE(nullptr, house);
    std::vector<BYTE> bytes(64, 0);
    CDataArchive out(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(house->CPropBuffer::OnSerialize(0, &out));
    EXPECT_EQ(OCCUPANT_MASK_HEADER + 4, out.GetPosition());

    CPropBuffer copy;
    CDataArchive in(bytes.data(), OCCUPANT_MASK_HEADER + 4);
    ASSERT_TRUE(copy.OnSerialize(1, &in));
    EXPECT_EQ(OCCUPANT_MASK_HEADER + 4, in.GetPosition());
    ASSERT_NE(nullptr, copy.GetData());
    EXPECT_EQ(0, memcmp(copy.GetData(), house->GetData(), OCCUPANT_MASK_HEADER + 4));

    // Cut short: the header, or its used bytes, are not all there.
    for (int size : {0, 11, OCCUPANT_MASK_HEADER + 3}) {
        SCOPED_TRACE(size);
        CPropBuffer refused;
        CDataArchive cut(bytes.data(), size);
        EXPECT_FALSE(refused.OnSerialize(1, &cut));
        EXPECT_EQ(0, cut.GetPosition());
        EXPECT_EQ(nullptr, refused.GetData());
    }
    // A record that claims more used bytes than its capacity is refused.
    OccupantMask bad = {};
    bad.used = 5;
    bad.capacity = 4;
    EXPECT_FALSE(copy.Set(&bad));
    EXPECT_EQ(nullptr, copy.GetData());
    house->Release();
}

TEST_F(StaticObjTest, AnArticleRisesFallsAndLandsOnALowerLayer) {
    CStaticObjArticle* article = static_cast<CStaticObjArticle*>(Make(ITEM_CLASS_STATIC_ARTICLE, kPlain, kFx));
    ASSERT_NE(nullptr, article);
    EXPECT_EQ(19, article->GetClassID());
    EXPECT_EQ(100, article->GetDrawLayer());
    EXPECT_EQ(0, article->GetTileFlags());
    // The effect: a looping sprite of its own, not on the map.
    ASSERT_NE(nullptr, article->GetEffect());
    EXPECT_EQ(MAGIC_LIFE_FOREVER, article->GetEffect()->GetLife());
    EXPECT_FALSE(article->GetEffect()->IsOnMap());
    ASSERT_EQ(1u, TimersOf(article->GetEffect()).size());
    EXPECT_EQ(60u, TimersOf(article->GetEffect())[0].interval);
    for (int i = 0; i < 5; ++i) Tick(60);
    EXPECT_EQ(1, article->GetEffect()->GetFrame());

    // Its anchor of (0, 0) becomes the picture's centre.
    ASSERT_TRUE(article->LoadPicture(1));
    int ax = 0, ay = 0;
    article->GetAnchor(&ax, &ay);
    EXPECT_EQ(3, ax);
    EXPECT_EQ(3, ay);
    POINT tile = {5, 5};
    ASSERT_TRUE(m_map->AddItem(&tile, article, 0));

    EXPECT_EQ(1, article->OnCommand(4, 0, 0));
    ITimerSink* sink = article;
    ASSERT_EQ(1u, TimersOf(sink).size());
    EXPECT_EQ(31u, TimersOf(sink)[0].interval);
    EXPECT_EQ("ViewCore!!CStaticObjArticle::CreateThrowAni", TimersOf(sink)[0].name);
    std::vector<int> heights;
    for (int n = 0; n < 20; ++n) {
        Tick(31);
        if (n < 19) {
            EXPECT_TRUE(article->IsThrowing()) << n;
            EXPECT_EQ(100, article->GetDrawLayer()) << n;
            EXPECT_EQ(1u, TimersOf(sink).size()) << n;
            heights.push_back(article->GetThrowHeight());
            EXPECT_EQ(Rect(-3, -3 - heights.back(), 3, 3 - heights.back()), article->GetRect());
        }
    }
    const std::vector<int> expected = {0, 11, 21, 30, 38, 45, 50, 54, 57, 59, 60, 59, 57, 54, 50, 45, 38, 30, 21};
    EXPECT_EQ(expected, heights);
    EXPECT_FALSE(article->IsThrowing());
    EXPECT_EQ(10, article->GetDrawLayer());
    EXPECT_TRUE(TimersOf(sink).empty());
    EXPECT_EQ(Rect(-3, -3, 3, 3), article->GetRect());

    // Released in the middle of a throw, it stops the throw and lets its effect go.
    article->OnCommand(4, 0, 0);
    Tick(31);
    m_map->RemoveItem(&tile, article, 0);
    article->Release();
    EXPECT_EQ(0, LiveTimers());
    EXPECT_EQ(0, Refs(kPlain));
    EXPECT_EQ(0, g_ViewResources.PicCache().GetRefCount(kFx + PIC_KEY_MAGIC));
}

TEST_F(StaticObjTest, ArticleRecordsAndProperties) {
    int32_t record[2] = {kPlain, 0};
    EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_STATIC_ARTICLE, record, 7));
    CStaticObjArticle* article = static_cast<CStaticObjArticle*>(m_factory.CreateItem(ITEM_CLASS_STATIC_ARTICLE, record, 8));
    ASSERT_NE(nullptr, article);
    EXPECT_EQ(nullptr, article->GetEffect());
    EXPECT_TRUE(TimersOf(article).empty());
    const std::string longName(40, 'a');
    EXPECT_EQ(1, article->OnCommand(1, 1, INT_PTR(longName.c_str())));
    char name[64] = {};
    EXPECT_EQ(1, article->OnCommand(2, 1, INT_PTR(name)));
    EXPECT_EQ(std::string(36, 'a'), name);
    int flag = 1;
    EXPECT_EQ(1, article->OnCommand(1, 2, INT_PTR(&flag)));
    EXPECT_EQ(1, article->OnCommand(1, 5, INT_PTR(&flag)));
    WORD colour = 0x1234, back = 0;
    EXPECT_EQ(1, article->OnCommand(1, 3, INT_PTR(&colour)));
    EXPECT_EQ(1, article->OnCommand(2, 3, INT_PTR(&back)));
    EXPECT_EQ(0x1234, back);
    article->Release();
}

TEST_F(StaticObjTest, TheNameMarkerHighlightsAndHitsItsBitmap) {
    CStaticObjNamed* named = static_cast<CStaticObjNamed*>(Make(ITEM_CLASS_STATIC_NAMED, kPlain));
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(33, named->GetClassID());
    EXPECT_EQ(NAMED_BASE_COLOR, named->GetCurrentColor());
    // Without a bitmap: an empty rectangle, never hit.
    RECT r = Rect(-1000, -1000, 1000, 1000);
    EXPECT_EQ(Rect(0, 0, 0, 0), named->GetRect());
    EXPECT_FALSE(named->HitTest(&r));

    HMODULE raster = GetModuleHandleA("Raster.dll");
    PFN_CreateIBitmap createBitmap = ModuleExport<PFN_CreateIBitmap>(raster, "CreateIBitmap");
    IBitmap* bitmap = nullptr;
    ASSERT_TRUE(createBitmap && createBitmap(1, &bitmap, 0));
    ASSERT_TRUE(bitmap->SetSize(40, 20));
    bitmap->Fill(0xFFFF);
    EXPECT_EQ(1, named->OnCommand(1, 4, INT_PTR(bitmap)));
    EXPECT_EQ(Rect(-20, -75, 20, -55), named->GetRect());
    r = Rect(-20, -75, -19, -74);
    EXPECT_TRUE(named->HitTest(&r));
    r = Rect(20, -75, 30, -70);
    EXPECT_FALSE(named->HitTest(&r));
    r = Rect(0, -55, 5, -50);
    EXPECT_FALSE(named->HitTest(&r));
    // Drawn by Update at alpha 128, 65 pixels up; Draw draws nothing.
    POINT at = {200, 200};
    m_canvas->Fill(0);
    named->Draw(m_canvas, &at, 0);
    EXPECT_EQ(0, At(200, 135));
    named->Update(m_canvas, &at, 0);
    EXPECT_NE(0, At(200, 135));
    EXPECT_EQ(0, At(200, 146));

    const std::string longName(30, 'x');
    named->OnCommand(1, 1, INT_PTR(longName.c_str()));
    EXPECT_EQ(std::string(20, 'x'), named->GetName());
    WORD blue = 0x001F;
    named->OnCommand(1, 3, INT_PTR(&blue));
    EXPECT_EQ(0x001F, named->GetCurrentColor());
    named->EnableColorVariant(1, 1);
    EXPECT_EQ(0xF800, named->GetCurrentColor());
    named->LoadPicture(0);
    EXPECT_EQ(0x001F, named->GetCurrentColor());
    named->EnableColorVariant(1, 0);
    named->EnableColorVariant(0, 0);
    EXPECT_EQ(0x001F, named->GetCurrentColor());
    named->Release();
    bitmap->Release();
}

TEST_F(StaticObjTest, DestructionGivesThePictureBack) {
    CStaticObj* obj = Make(ITEM_CLASS_STATIC_OBJ7, kHouse);
    ASSERT_TRUE(obj->LoadPicture(1));
    EXPECT_EQ(1, Refs(kHouse));
    delete static_cast<CItemObj*>(obj);
    EXPECT_EQ(0, Refs(kHouse));
}

}  // namespace
