// The demo world's bodies drawn by the views' own module pass: every demo creature type in
// every action its pictures have and every direction, on one sheet per type (written as a
// .bmp beside the test program, to be looked at), with what a person would check of it: the
// feet stand on the type's anchor, the facing and the action show, a lacking attack falls
// back, and the records, types and order rows agree with the pictures. The character and
// monster previews of the user interface are drawn over the same data on a sheet of their
// own, animated by their frame timers on the manual clock.
#include "CreatureViewHarness.h"
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CConfigManager.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CViewResources.h"
#include "DemoBodies.h"
#include "DemoGen.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kCellW = 88, kCellH = 104;   // one action in one direction
const int kFootX = 44, kFootY = 92;    // where the view's point lies in its cell
const WORD kBackground = 0x4208;       // dark grey

struct Sheet {
    int width = 0, height = 0;
    std::vector<WORD> pixels;
    WORD At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

std::string Bmp(const Sheet& s) { return testsupport::Rgb565Bmp(s.width, s.height, s.pixels.data()); }

using testsupport::BesideTheProgram;

class DemoBodiesTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        m_layout = objtest::Layout();  // the demo's own view data
        for (const demogen::BodyPartDef& part : m_layout.data.bodyParts) {
            aniwriter::MspContent content;
            ASSERT_TRUE(demogen::DemoBodyPartContent(part, &content)) << part.id;
            m_layout.bodyParts[part.id] = content;
        }
        ASSERT_TRUE(OpenParts());
    }

    // A view of the type wearing all its modules (the player in its first looks).
    TestView* Dressed(int type) {
        TestView* view = NewView(type);
        for (int module : demogen::DemoBodyModules(type))
            EXPECT_EQ(1, view->OnCommand(7, module, demogen::DemoCreaturePicture(type, module))) << type << "/" << module;
        DecodeModules(view);
        return view;
    }

    // Draws one cell of the sheet: the view in (state, direction, frame) with its point at the
    // cell's foot point, on a canvas of its own over the sheet's bitmap.
    void DrawCell(TestView* view, int state, int direction, int frame, int left, int top) {
        view->SetKey(state, direction, frame);
        const POINT point{left + kFootX, top + kFootY};
        view->Draw(m_sheetCanvas, &point, 0);
    }

    // The sheet of a type: a row per present action, a column per direction, the middle
    // frame of the action.
    Sheet DrawSheet(int type, std::vector<int>* rows) {
        uint8_t presence[23];
        demogen::DemoBodyPresence(type, presence);
        rows->clear();
        for (int a = 0; a < 23; ++a)
            if (presence[a]) rows->push_back(a);
        rows->push_back(11);  // the fallback of a lacking first attack, last
        Sheet s;
        s.width = 8 * kCellW;
        s.height = int(rows->size()) * kCellH;
        OpenSheet(s.width, s.height);
        TestView* view = Dressed(type);
        for (size_t r = 0; r < rows->size(); ++r)
            for (int d = 0; d < 8; ++d)
                DrawCell(view, (*rows)[r], d, demogen::DemoActionFrames((*rows)[r]) / 2, d * kCellW, int(r) * kCellH);
        s.pixels.resize(size_t(s.width) * size_t(s.height));
        ReadSheet(&s);
        CloseSheet();
        return s;
    }

    void OpenSheet(int width, int height) {
        HMODULE raster = GetModuleHandleA("Raster.dll");
        PFN_CreateIBitmap createBitmap = ModuleExport<PFN_CreateIBitmap>(raster, "CreateIBitmap");
        ASSERT_TRUE(createBitmap && createBitmap(1, &m_sheet, 0));
        ASSERT_TRUE(m_sheet->SetSize(width, height));
        ASSERT_TRUE(m_sheet->Fill(kBackground));
        m_sheetCanvas = viewcoretest::NewCanvas();
        ASSERT_NE(nullptr, m_sheetCanvas);
        m_sheetCanvas->SetSurface(m_sheet);
    }
    void ReadSheet(Sheet* s) {
        s->pixels.resize(size_t(s->width) * size_t(s->height));
        for (int y = 0; y < s->height; ++y) {
            const WORD* row = m_sheet->GetRow(y);
            ASSERT_NE(nullptr, row);
            memcpy(&s->pixels[size_t(y) * size_t(s->width)], row, size_t(s->width) * sizeof(WORD));
        }
    }
    void CloseSheet() {
        if (m_sheetCanvas) m_sheetCanvas->Release();
        if (m_sheet) m_sheet->Release();
        m_sheetCanvas = nullptr;
        m_sheet = nullptr;
    }
    void TearDown() override {
        CloseSheet();
        CreatureViewTest::TearDown();
    }

    IBitmap* m_sheet = nullptr;
    ICanvas* m_sheetCanvas = nullptr;
};

// The drawn pixels of a cell: their count, highest and lowest row, and a fingerprint of the
// picture.
struct Cell {
    int drawn = 0;
    int highest = -1;
    int lowest = -1;
    uint64_t print = 1469598103934665603ull;
};
Cell CellOf(const Sheet& s, int column, int row) {
    Cell c;
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            const WORD p = s.At(column * kCellW + x, row * kCellH + y);
            if (p == kBackground) continue;
            ++c.drawn;
            if (c.highest < 0) c.highest = y;
            c.lowest = y;
            c.print = (c.print ^ (uint64_t(x) << 24 ^ uint64_t(y) << 12 ^ p)) * 1099511628211ull;
        }
    return c;
}

TEST_F(DemoBodiesTest, EveryTypeInEveryPresentActionAndDirection) {
    struct Case {
        int type;
        const char* what;
    } cases[] = {{demogen::kDemoPlayerType, "player"}, {1, "beast"}, {2, "armed-humanoid"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int> rows;
        Sheet sheet = DrawSheet(k.type, &rows);
        ASSERT_TRUE(testsupport::WriteFileBytes(BesideTheProgram("demo-bodies-" + std::string(k.what) + ".bmp"), Bmp(sheet)));
        std::set<uint64_t> allCells;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::set<uint64_t> directions;
            for (int d = 0; d < 8; ++d) {
                const Cell c = CellOf(sheet, d, int(r));
                ASSERT_GT(c.drawn, 150) << "action " << rows[r] << " direction " << d;
                directions.insert(c.print);
                allCells.insert(c.print);
                // Standing, the feet are on the anchor: the lowest pixel is on the view's
                // point or a few pixels below it (the outline, and the nearer feet, which
                // stand lower than the farther ones).
                if (rows[r] == 0) {
                    EXPECT_GE(c.lowest, kFootY - 1) << "direction " << d;
                    EXPECT_LE(c.lowest, kFootY + 6) << "direction " << d;
                    // The type's head height (negative: above the feet) is the line the name
                    // stands on: just above the top of the standing body, never inside it.
                    const int head = kFootY + g_ViewResources.GetCreatureHeadHeight(k.type);
                    EXPECT_LT(head, kFootY) << "direction " << d;
                    EXPECT_LE(head, c.highest) << "direction " << d;
                    EXPECT_LE(c.highest - head, 20) << "direction " << d;
                }
            }
            EXPECT_GE(directions.size(), 6u) << "the facing shows in action " << rows[r];
        }
        // Every action looks different from every other (11, drawn again last, is its fallback).
        EXPECT_GE(allCells.size(), (rows.size() - 1) * 8 - 4);
    }
}

TEST_F(DemoBodiesTest, TheLackingFirstAttackFallsBackAsTheViewsRead) {
    // The beast lacks 9, 10 and 11: its 11 is its run; the armed humanoid lacks 9 and 11: its
    // 11 is its 10; the player has 11 itself.
    struct Case {
        int type;
        int fallback;
    } cases[] = {{1, 2}, {2, 10}, {demogen::kDemoPlayerType, 11}};
    for (const Case& k : cases) {
        OpenSheet(2 * kCellW, kCellH);
        TestView* view = Dressed(k.type);
        const int frame = demogen::DemoActionFrames(11) / 2;
        DrawCell(view, 11, 2, frame, 0, 0);
        DrawCell(view, k.fallback, 2, frame, kCellW, 0);
        Sheet s;
        s.width = 2 * kCellW;
        s.height = kCellH;
        ReadSheet(&s);
        CloseSheet();
        EXPECT_EQ(CellOf(s, 0, 0).print, CellOf(s, 1, 0).print) << "type " << k.type;
        EXPECT_GT(CellOf(s, 0, 0).drawn, 150) << "type " << k.type;
    }
}

TEST_F(DemoBodiesTest, ViewDataAgreesWithThePictures) {
    const demogen::ViewDataDef& data = m_layout.data;
    for (int type = 0; type < int(data.types.size()); ++type) {
        uint8_t presence[23];
        demogen::DemoBodyPresence(type, presence);
        // The type's own action bytes follow its pictures.
        for (int a = 0; a < 23; ++a) EXPECT_EQ(presence[a], data.types[size_t(type)].available[a]) << type << "/" << a;
        // Its order rows name even modules only, at most 16, every frame of the longest action.
        const framesort::FrameSortType& order = data.frameSort[size_t(type)];
        EXPECT_EQ(demogen::kDemoBodyFrames, order.frames);
        EXPECT_LE(order.rowLength, 16);
        for (uint8_t m : order.rows) EXPECT_TRUE(m == 0xFF || m % 2 == 0) << int(m);
        for (int a = 0; a < 23; ++a) EXPECT_LE(demogen::DemoActionFrames(a), order.frames);
    }
    // Each body-part record has the 23 presence bytes of its body, and a group with one
    // sequence per present action and direction.
    for (const demogen::BodyPartDef& part : data.bodyParts) {
        EXPECT_EQ(23, part.presenceBytes);
        int present = 0;
        for (uint8_t b : part.presence) present += b;
        EXPECT_EQ(size_t(present) * 8, m_layout.bodyParts[part.id].sequences.size()) << part.id;
    }
}

// The demo monsters as the monster table answers them (the zeroed record for any other id).
class DemoMonsterTable : public CConfigManager {
public:
    DemoMonsterTable() {
        for (const demogen::MonsterDef& m : demogen::DemoMonsters()) {
            MonsterInfo info;
            memset(&info, 0, sizeof info);
            memcpy(info.columns, m.columns, sizeof info.columns);
            m_records[m.columns[0]] = info;
        }
    }
    const MonsterInfo* GetMonsterInfo(int monsterId) override {
        auto it = m_records.find(monsterId);
        return it != m_records.end() ? &it->second : &m_none;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& r : m_records) ids.push_back(r.first);
        return ids;
    }

private:
    std::map<int, MonsterInfo> m_records;
    MonsterInfo m_none = {};
};

class DemoPreviewsTest : public DemoBodiesTest {
protected:
    void SetUp() override {
        DemoBodiesTest::SetUp();
        if (HasFatalFailure()) return;
        m_monsters.reset(new DemoMonsterTable());
        g_Global.m_pConfigManager = m_monsters.get();
        m_factory = new CItemClassFactory();
    }
    void TearDown() override {
        if (m_factory) m_factory->Release();
        m_factory = nullptr;
        g_Global.m_pConfigManager = nullptr;
        m_monsters.reset();
        DemoBodiesTest::TearDown();
    }
    std::unique_ptr<DemoMonsterTable> m_monsters;
    CItemClassFactory* m_factory = nullptr;
};

// One sheet: a row per preview (the player's character standing, then running and attacking,
// each played by its own act preview; then every demo monster), a column per tick of the
// preview's frame timer. Written as demo-previews.bmp beside the test program.
TEST_F(DemoPreviewsTest, ActorAndMonsterPreviewsAnimateOnTheirTimers) {
    const int kColumns = 8;
    // Act previews 0..2 in states 0 (stand), 2 (run) and 11 (an attack).
    const int actorStates[] = {0, 2, 11};
    for (int i = 0; i < 3; ++i) {
        for (int module : demogen::DemoBodyModules(demogen::kDemoPlayerType))
            ASSERT_TRUE(m_factory->SetActPreviewPart(i, module, demogen::DemoCreaturePicture(demogen::kDemoPlayerType, module), 0, 0));
        m_factory->CreateActPreview(i, demogen::kDemoPlayerType);
        DecodePreviewModules(m_factory->ActPreview(i));
        m_factory->SetActPreviewState(i, actorStates[i]);
    }
    std::vector<int> monsters = m_monsters->Ids();
    if (monsters.size() > MST_PREVIEW_COUNT) monsters.resize(MST_PREVIEW_COUNT);
    ASSERT_GE(monsters.size(), 2u);
    for (size_t i = 0; i < monsters.size(); ++i) {
        m_factory->CreateMstPreview(monsters[i], int(i));
        DecodePreviewModules(m_factory->MstPreview(int(i)));
        ASSERT_NE(MST_PREVIEW_NO_ANCHOR, m_factory->MstPreview(int(i))->GetAnchor().x) << monsters[i];
    }
    const int rows = 3 + int(monsters.size());
    Sheet s;
    s.width = kColumns * kCellW;
    s.height = rows * kCellH;
    OpenSheet(s.width, s.height);
    // Each column one frame later: the clock moves by the shortest frame delay of all.
    int step = 0;
    for (int i = 0; i < 3; ++i) {
        const int d = m_factory->ActPreview(i)->GetFrameDelay();
        if (d > 0 && (step == 0 || d < step)) step = d;
    }
    ASSERT_GT(step, 0);
    // The act preview draws from its origin with no anchor: the portrait's box is placed so
    // that the type's anchor lands on the cell's foot point, as the monster preview's does.
    int anchor[2] = {0, 0};
    g_ViewResources.GetCreatureAnchor(demogen::kDemoPlayerType, anchor);
    std::vector<std::vector<int>> frames(static_cast<size_t>(rows));
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < rows; ++r) {
            POINT at{c * kCellW + kFootX, r * kCellH + kFootY};
            if (r < 3) {
                at.x -= anchor[0];
                at.y -= anchor[1];
                m_factory->DrawActPreview(r, m_sheetCanvas, &at, 0);
                frames[size_t(r)].push_back(m_factory->ActPreview(r)->GetAnimKey().nFrame);
            } else {
                m_factory->DrawMstPreview(m_sheetCanvas, &at, 0, r - 3);
                frames[size_t(r)].push_back(m_factory->MstPreview(r - 3)->GetAnimKey().nFrame);
            }
        }
        Tick(unsigned(step));
    }
    ReadSheet(&s);
    CloseSheet();
    ASSERT_TRUE(testsupport::WriteFileBytes(BesideTheProgram("demo-previews.bmp"), Bmp(s)));
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        std::set<uint64_t> looks;
        for (int c = 0; c < kColumns; ++c) {
            const Cell cell = CellOf(s, c, r);
            EXPECT_GT(cell.drawn, 150) << "column " << c;
            looks.insert(cell.print);
        }
        // The frame timer moves the picture on.
        EXPECT_GE(looks.size(), 2u);
        EXPECT_GE(std::set<int>(frames[size_t(r)].begin(), frames[size_t(r)].end()).size(), 2u);
    }
    // The running and attacking characters play their state once and stand again.
    for (int k = 0; k < 100 && (m_factory->ActPreview(1)->GetAnimKey().nState || m_factory->ActPreview(2)->GetAnimKey().nState); ++k)
        Tick(unsigned(step));
    EXPECT_EQ(0, m_factory->ActPreview(1)->GetAnimKey().nState);
    EXPECT_EQ(0, m_factory->ActPreview(2)->GetAnimKey().nState);
}

}  // namespace
}  // namespace creaturetest
