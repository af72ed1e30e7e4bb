// The demo world's pictures and animations: every file the generator writes into the six
// packs opens through the cache's getters, decodes and draws something.
#include "pictures_support.h"

#include "DemoPictures.h"

namespace {

using namespace pictest;

class DemoPicturesTest : public PicturesFixture {
protected:
    DemoPicturesTest() : PicturesFixture("demopictures") {}
};

// Pixels of the canvas that differ from the background.
int Changed(ICanvas* canvas) {
    std::vector<WORD> now = rastertest::ReadPixels(canvas);
    std::vector<WORD> before = Untouched(canvas->GetWidth(), canvas->GetHeight());
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
    return n;
}

TEST_F(DemoPicturesTest, EveryGeneratedFileOpensDecodesAndDraws) {
    std::string error;
    ASSERT_TRUE(demogen::WritePicturePacks(".", &error)) << error;
    FileSystemPtr packs[6];
    for (int i = 0; i < 6; ++i) {
        packs[i] = packtest::Create(demogen::kViewPackPaths[i], FILE_SYSTEM_PACK);
        ASSERT_TRUE(packs[i]) << demogen::kViewPackPaths[i];
    }
    IFileSystem* parts[3] = {packs[3].get(), packs[4].get(), packs[5].get()};
    demogen::ViewDataDef data = demogen::DemoViewData();
    // The loops below check every generated file: there must be files of every kind.
    ASSERT_FALSE(data.statics.empty());
    ASSERT_FALSE(data.anis.empty());
    ASSERT_FALSE(data.magics.empty());
    ASSERT_FALSE(data.bodyParts.empty());
    StartLoaders();
    {
        CPicCache cache(&m_host);
        for (const demogen::StaticObjDef& s : data.statics) {
            CPic* pic = cache.GetStaticPic(packs[0].get(), s.id);
            ASSERT_NE(pic, nullptr) << s.id;
            auto canvas = BackgroundCanvas(96, 96);
            pic->Draw(canvas->canvas.get(), 0, 0, 0, nullptr);
            // The badges beside a name are small; every other scene picture fills its base.
            const bool badge = s.id == 3221 || s.id == 3222;
            EXPECT_GT(Changed(canvas->canvas.get()), badge ? 100 : 500) << s.id;
        }
        std::vector<CAni*> anis;
        for (const demogen::AniObjDef& a : data.anis) anis.push_back(cache.GetAniPic(packs[1].get(), a.id));
        for (const demogen::KeyedDef& m : data.magics) anis.push_back(cache.GetMagicPic(packs[2].get(), m.row));
        for (CAni* a : anis) {
            ASSERT_NE(a, nullptr);
            a->GetFrame(0);
        }
        std::vector<CAniGroup*> groups;
        for (const demogen::BodyPartDef& p : data.bodyParts) {
            CAniGroup* g = cache.GetBodyPartPic(parts, p.id);
            ASSERT_NE(g, nullptr) << p.id;
            int present = 0;
            for (uint8_t b : p.presence) present += b == 1 ? 1 : 0;
            EXPECT_EQ(g->GetActionCount(), present) << p.id;
            g->IsActionLoaded(0);
            groups.push_back(g);
        }
        ASSERT_TRUE(WaitUntil([&] {
            for (CAni* a : anis)
                if (a->GetState() != ANI_STATE_LOADED) return false;
            for (CAniGroup* g : groups)
                if (g->GetActionState(0) != ANI_STATE_LOADED) return false;
            return true;
        }));
        for (CAni* a : anis) {
            auto canvas = BackgroundCanvas(64, 64);
            for (int f = 0; f < a->GetFrameCount(); ++f) {
                ASSERT_NE(a->GetFrame(f), nullptr) << a->GetRequestId() << " frame " << f;
            }
            a->Draw(canvas->canvas.get(), 0, 0, 0, 0, nullptr, 0);
            EXPECT_GT(Changed(canvas->canvas.get()), 10) << a->GetRequestId();
        }
        for (CAniGroup* g : groups) {
            ASSERT_NE(g->IsActionLoaded(0), nullptr) << g->GetRequestId();
            for (int d = 0; d < 8; ++d) {
                // The frames lie in the type's box, the anchor at the point between the feet.
                auto canvas = BackgroundCanvas(128, 128);
                g->Draw(canvas->canvas.get(), 0, 0, d, 0, 0, 0, nullptr, nullptr);
                EXPECT_GT(Changed(canvas->canvas.get()), 4) << g->GetRequestId() << " direction " << d;
            }
        }
    }
}

}  // namespace
