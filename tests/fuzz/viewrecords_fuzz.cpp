// Fuzz target of the values the view data files hand the drawing code: the input holds a
// bmp.rcf, an ani.rcf and a magic.res (a 16-bit little-endian length and the bytes of each
// record file, the rest is magic.res), which the resource object loads through its own step
// (LoadScripts) over a resource manager that reads them from the input (the other files of
// that step are empty). Every top-level record of the two record files becomes a static
// object, a masked one, an article with an effect of magic.res, an animated object and a
// masked one; every magic.res record a sprite, a loop sprite and a projectile. Each has a
// picture (the same small one for every id), and is drawn, measured, placed at a tile (its
// footprint from its bounds), hit-tested and dirtied; those that a timer never ends are timed.
#include "CAniLoader.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CItemObj.h"
#include "CMagic.h"
#include "CMagicLoop.h"
#include "CMagicSingleDir.h"
#include "CStaticObjArticle.h"
#include "CViewResources.h"
#include "IResMgr.h"
#include "MagicCreate.h"
#include "RecordFormat.h"
#include "RecordingCanvas.h"
#include "ScriptParser.h"
#include "ViewCoreState.h"
#include "pictures_fuzz_support.h"

#include "AniWriter.h"
#include "RleWriter.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A record file over bytes a record-format reader accepted, answering as the resource
// manager's does (handles are record index + 1; of top-level records sharing an id, the last).
class FuzzRecordFile final : public IRecordFile {
public:
    FuzzRecordFile(std::vector<unsigned char> bytes, recordformat::Layout layout)
        : m_bytes(std::move(bytes)), m_layout(std::move(layout)) {}
    UINT_PTR Find(int id) override {
        UINT_PTR found = 0;
        for (uint32_t i = 0; i < m_layout.topCount; ++i)
            if (m_layout.records[i].id == id) found = i + 1;
        return found;
    }
    int GetId(UINT_PTR r) override { return Valid(r) ? At(r).id : 0; }
    void Release() override { delete this; }
    const void* GetData(UINT_PTR r) override { return Valid(r) ? m_bytes.data() + At(r).dataOffset : nullptr; }
    int GetSize(UINT_PTR r) override { return Valid(r) ? int(At(r).dataSize) : 0; }
    int GetBlockCount(UINT_PTR r) override { return Valid(r) ? int(At(r).blockCount) : 0; }
    int GetBlockOffset(UINT_PTR r, int i) override { return Block(r, i) ? int(Block(r, i)->offset) : 0; }
    int GetBlockSize(UINT_PTR r, int i) override { return Block(r, i) ? int(Block(r, i)->size) : 0; }
    int GetChildCount(UINT_PTR r) override { return Valid(r) ? int(At(r).childCount) : 0; }
    UINT_PTR GetChild(UINT_PTR r, int i) override {
        if (!Valid(r) || i < 0 || uint32_t(i) >= At(r).childCount) return 0;
        return UINT_PTR(At(r).firstChild) + uint32_t(i) + 1;
    }

    // The ids of the top-level records.
    std::vector<int> TopIds() const {
        std::vector<int> ids;
        for (uint32_t i = 0; i < m_layout.topCount; ++i) ids.push_back(m_layout.records[i].id);
        return ids;
    }

private:
    bool Valid(UINT_PTR r) const { return r >= 1 && r <= m_layout.records.size(); }
    const recordformat::Record& At(UINT_PTR r) const { return m_layout.records[r - 1]; }
    const recordformat::Block* Block(UINT_PTR r, int i) const {
        if (!Valid(r) || i < 0 || uint32_t(i) >= At(r).blockCount) return nullptr;
        return &m_layout.blocks[At(r).firstBlock + uint32_t(i)];
    }

    std::vector<unsigned char> m_bytes;
    recordformat::Layout m_layout;
};

// The resource manager of one input: bmp.rcf, ani.rcf and magic.res from it, every other
// record file and document empty.
class FuzzResMgr final : public IResMgr {
public:
    std::vector<unsigned char> bmp, ani;
    std::string magic;
    std::vector<int> bmpIds, aniIds;

    int Reserved0() override { return 0; }
    int Reserved1() override { return 0; }
    IScriptDocument* LoadDocument(const char* path, int, const char*) override {
        const std::string text = EndsWith(path, "magic.res") ? magic : std::string();
        scriptparse::ScriptError error;
        std::unique_ptr<scriptparse::CScriptDocumentImpl> doc =
            scriptparse::ParseDocumentScript(text.data(), text.size(), path, &error);
        if (!doc) return nullptr;
        doc->SetOwnedByCaller(true);
        return doc.release();
    }
    int Reserved3() override { return 0; }
    IRecordFile* LoadRecordFile(const char* path) override {
        std::vector<unsigned char> bytes;
        std::vector<int>* ids = nullptr;
        if (EndsWith(path, "\\bmp.rcf")) bytes = bmp, ids = &bmpIds;
        if (EndsWith(path, "\\ani.rcf")) bytes = ani, ids = &aniIds;
        if (bytes.empty()) bytes = EmptyRecordFile();
        recordformat::Layout layout;
        std::string error;
        if (!recordformat::ReadLayout(bytes.data(), bytes.size(), &layout, &error)) return nullptr;
        FuzzRecordFile* file = new FuzzRecordFile(std::move(bytes), std::move(layout));
        if (ids) *ids = file->TopIds();
        return file;
    }
    int Reserved5() override { return 0; }
    void Release() override {}

private:
    static bool EndsWith(const char* path, const char* name) {
        size_t n = strlen(path), m = strlen(name);
        return n >= m && strcasecmp(path + n - m, name) == 0;
    }
    // A record file of no records: the header alone.
    static std::vector<unsigned char> EmptyRecordFile() {
        std::vector<unsigned char> bytes(recordformat::kHeaderSize, 0);
        memcpy(bytes.data(), recordformat::kMagic, 4);
        bytes[recordformat::kOffVersion] = uint8_t(recordformat::kVersion);
        bytes[recordformat::kOffHeaderSize] = uint8_t(recordformat::kHeaderSize);
        bytes[recordformat::kOffRecordTable] = uint8_t(recordformat::kHeaderSize);
        bytes[recordformat::kOffBlockTable] = uint8_t(recordformat::kHeaderSize);
        return bytes;
    }
};

// One small picture and one small animation, served under every name.
struct Pictures {
    std::vector<uint8_t> sfp, mfp;
    IFileSystem* statics = nullptr;
    IFileSystem* animations = nullptr;
    Pictures() {
        rlewriter::IndexedPicture picture;
        picture.width = 6;
        picture.height = 4;
        picture.indices.assign(24, 1);
        for (size_t i = 0; i < picture.indices.size(); i += 3) picture.indices[i] = 0;
        const uint16_t palette[2] = {0, 0xF800};
        std::string error;
        Check(rlewriter::BuildSfp(picture, palette, 2, &sfp, &error));
        aniwriter::MfpContent content;
        for (int f = 0; f < 4; ++f) {
            aniwriter::Frame frame;
            Check(aniwriter::MakeFrame(picture, f, 3 - f, &frame, &error));
            content.frames.push_back(frame);
        }
        Check(aniwriter::BuildMfp(content, &mfp, &error));
        statics = picfuzz::NewFileSystemOfEveryName(sfp.data(), sfp.size());
        animations = picfuzz::NewFileSystemOfEveryName(mfp.data(), mfp.size());
    }
};

CItemClassFactory& Factory() {
    static CItemClassFactory* factory = [] {
        ViewCoreSetGlobal(nullptr);
        return new CItemClassFactory();
    }();
    return *factory;
}

// Takes a length-prefixed part of the input.
std::vector<unsigned char> Part(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        size = 0;
        return {};
    }
    size_t n = size_t(data[0]) | size_t(data[1]) << 8;
    data += 2;
    size -= 2;
    if (n > size) n = size;
    std::vector<unsigned char> part(data, data + n);
    data += n;
    size -= n;
    return part;
}

// Draws, measures, places at a tile (the map view is absent: the footprint and the corners are
// worked out all the same), hit-tests and dirties; then gives the item back.
// Timed too when asked (objects whose timer never ends them).
void Exercise(CItemObj* item, testsupport::RecordingCanvas* canvas, bool timed = false) {
    if (!item) return;
    if (CViewObj* obj = dynamic_cast<CViewObj*>(item)) {
        obj->LoadPicture(1);
        const POINT at = {400, 300};
        for (int round = 0; round < 2; ++round) {
            obj->Draw(canvas, &at, 0);
            obj->Update(canvas, &at, 0);
            obj->GetRect();
            int x = 0, y = 0;
            obj->GetAnchor(&x, &y);
            const POINT tile = {100, 100};
            obj->SetTilePos(&tile, nullptr);
            const RECT probe = {-3, -3, 3, 3};
            obj->HitTest(&probe);
            obj->UpdateDirtyRect(canvas, &at);
            if (ITimerSink* sink = timed ? dynamic_cast<ITimerSink*>(item) : nullptr) sink->OnTimer(0);
        }
    }
    ViewCoreReleaseItem(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pictures pictures;
    static FuzzResMgr resMgr;
    resMgr.bmp = Part(data, size);
    resMgr.ani = Part(data, size);
    resMgr.magic.assign(reinterpret_cast<const char*>(data), size);
    resMgr.bmpIds.clear();
    resMgr.aniIds.clear();
    CItemClassFactory& factory = Factory();
    g_ViewResources.PicCache().SetHost(picfuzz::Host());
    if (g_ViewResources.LoadScripts(&resMgr)) {
        CPicCache& cache = g_ViewResources.PicCache();
        testsupport::RecordingCanvas canvas(nullptr);
        canvas.recordDraws = false;
        // Every magic.res record: its picture, then the sprites of it.
        std::vector<int> magicIds;
        if (IScriptDocument* doc = g_ViewResources.GetMagicDocument())
            for (int i = 1; i < doc->GetRootCount() && magicIds.size() < 16; ++i)
                if (IScriptNode* node = doc->GetRoot(i)) magicIds.push_back(node->GetRow());
        for (int id : magicIds) {
            if (id <= 0) continue;
            CAni* ani = cache.GetMagicPic(pictures.animations, id);
            if (!ani) continue;
            CAniLoader::LoadAni(ani);
            int32_t record = id;
            Exercise(factory.CreateItem(ITEM_CLASS_MAGIC, &record, 4), &canvas);
            EffectLoopInfo loop;
            memset(&loop, 0, sizeof loop);
            bool present = false;
            if (LoadEffectLoop(id, &loop, &present) && present) {
                // Kept looping, its timer never ends it.
                CMagicLoop* sprite = new CMagicLoop();
                sprite->OnCreateItem(&loop, int(sizeof loop));
                sprite->SetLooping(1);
                Exercise(sprite, &canvas, true);
                MagicSingleDirRecord r;
                memset(&r, 0, sizeof r);
                memcpy(&r.magic, &loop.base, sizeof r.magic);
                r.startX = r.startY = 10;
                r.targetX = r.targetY = 12;
                r.nDir = 1;
                r.framesPerDir = 4;
                r.turnStep = 1.0f;
                r.speedDivisor = 25;
                r.flightLength = 3;
                CMagicSingleDir* arrow = new CMagicSingleDir();
                arrow->OnCreateItem(&r, int(sizeof r));
                Exercise(arrow, &canvas);
            }
            cache.ReleasePic(id + PIC_KEY_MAGIC);
        }
        // Every bmp.rcf record as the static classes, with the first magic record as an
        // article's effect.
        const int effect = magicIds.empty() ? 0 : magicIds[0];
        for (size_t i = 0; i < resMgr.bmpIds.size() && i < 16; ++i) {
            const int id = resMgr.bmpIds[i];
            if (!cache.GetStaticPic(pictures.statics, id)) continue;
            int32_t record[2] = {id, effect};
            for (int classId : {ITEM_CLASS_STATIC_OBJ, ITEM_CLASS_STATIC_MULTI_OCC, ITEM_CLASS_STATIC_ARTICLE})
                Exercise(factory.CreateItem(classId, record, classId == ITEM_CLASS_STATIC_ARTICLE ? 8 : 4), &canvas);
            cache.ReleasePic(id + PIC_KEY_STATIC);
        }
        for (size_t i = 0; i < resMgr.aniIds.size() && i < 16; ++i) {
            const int id = resMgr.aniIds[i];
            CAni* ani = cache.GetAniPic(pictures.animations, id);
            if (!ani) continue;
            CAniLoader::LoadAni(ani);
            int32_t record = id;
            for (int classId : {ITEM_CLASS_ANI_OBJ, ITEM_CLASS_ANI_MULTI_OCC})
                Exercise(factory.CreateItem(classId, &record, 4), &canvas, true);
            cache.ReleasePic(id + PIC_KEY_ANI);
        }
        Check(cache.GetInUseCount() == 0);
    }
    g_ViewResources.Close();
    return 0;
}
