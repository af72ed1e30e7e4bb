/*
 * Opens the picture packs and data files under the client's data directory and answers lookups by
 * type, id or index from them. Init works in a fixed order: packs, then LoadScripts, then the
 * tables built from FrameSort.Dat and from the Creature.rcf that LoadScripts opened, then the
 * action configuration. Some getters hand out pointers into the loaded files, so a second Init
 * moves the old record files and documents to retired lists and Close releases them. A lookup that
 * fails answers a fallback such as 0, -1, null or FALSE. The effect readers at the end use no
 * members: they fill a caller's structure from one script node.
 */
#include "CViewResources.h"

#include "CGlobal.h"
#include "CParticleConfig.h"
#include "IFileSystem.h"
#include "IPicHost.h"
#include "ILaunchInfo.h"
#include "IResMgr.h"
#include "IScriptManager.h"
#include "LogPrintf.h"
#include "RecordBounds.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Creature.rcf type record (offsets within the record's data).
const int kOffAnchorX = 0;
const int kOffAnchorY = 4;
const int kOffHeadHeight = 12;
const int kOffWalkSpeed = 16;
const int kOffRunSpeed = 20;
const int kOffRideSpeed = 24;
// Four tables of 32-bit delays start here, 36 bytes apart (28, 64, 100, 136), which leaves room
// for nine entries each. VIEW_DELAY_COLUMNS must not exceed nine, or DelayAt would read from one
// table into the next.
const int kOffDelayByColumn = 28;
const int kOffWalkDelay = 64;
const int kOffRunDelay = 100;
const int kOffRideDelay = 136;
// Four tables of one byte per action follow each other without gaps, 23 bytes each: 208, 231, 254,
// 277, and the idle action at 300. A new action moves every offset after the first table, which
// the second assertion below catches in part.
const int kOffActionColumn = 208;
const int kOffActionAvailable = 231;
const int kOffActionMagicFrame = 254;
const int kOffActionSoundFrame = 277;
const int kOffIdleAction = 300;
// These two integers sit at odd offsets, so they have to be read byte by byte with ReadI32 and not
// through an int pointer.
const int kOffBeHitLoopStart = 301;
const int kOffBeHitLoopEnd = 305;
static_assert(kOffBeHitLoopEnd + 4 == CREATURE_TYPE_RECORD_MIN, "a type record ends with the be-hit loop end");
static_assert(kOffActionSoundFrame + VIEW_ACTION_COUNT == kOffIdleAction, "the per-action tables end at the idle action");

// The three actions that have a move speed.
const int kActionWalk = 1;
const int kActionRun = 2;
const int kActionRide = 18;

// The versioned header: "FRAM", a two-byte version, and two bytes that are not examined. The type
// count follows at offset 8 and the dimension entries at 12.
const int kFrameSortHeaderSize = 8;
const uint32_t kFrameSortVersion = 2;

const char* const kMsgFileSystem = "ERROR: Init Filesystem, file system create failed[%s]";
const char* const kMsgScript = "ERROR: Init Filesystem, script load failed[%s]";

// Puts a little-endian integer together from single bytes, so the address needs no alignment. Each
// byte is widened to unsigned before the shift, because shifting a byte of 128 or more into bit 31
// of a signed int is to be avoided. The bytes FE FF FF FF give -2.
int32_t ReadI32(const BYTE* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Takes the bits through memcpy, since reading an integer through a float pointer would break the
// aliasing rules. The result may be NaN or infinite; GetMoveSpeed filters that.
float ReadF32(const BYTE* p) {
    uint32_t bits = uint32_t(ReadI32(p));
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Clamps each channel to 0..255 first, so that an oversized value cannot spill into the
// neighbouring channel's bits. Red and blue keep 5 bits and green 6: (255, 128, 0) gives 31 << 11
// plus 32 << 5, which is 0xFC00.
WORD Rgb565(int r, int g, int b) {
    r = r < 0 ? 0 : (r > 255 ? 255 : r);
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    b = b < 0 ? 0 : (b > 255 ? 255 : b);
    return WORD(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The host's root directory and "\Data", into out[MAX_PATH]; false when it does not fit. The
// root directory is read, never written.
bool BuildDataDir(const CGlobal* global, char* out) {
    // The output is an empty string on every failure. The search for the terminator is limited to
    // the array's size, so a root without one is refused rather than read past its end.
    out[0] = '\0';
    if (!global) return false;
    const char* root = global->m_szRootDir;
    const void* end = memchr(root, '\0', sizeof global->m_szRootDir);
    if (!end) return false;
    size_t length = size_t(static_cast<const char*>(end) - root);
    static const char kSuffix[] = "\\Data";
    // sizeof kSuffix is 6, the terminator included, so with a MAX_PATH of 260 a root of 254
    // characters still fits and one of 255 does not. The copy below then also writes the
    // terminator.
    if (length + sizeof kSuffix > MAX_PATH) return false;
    memcpy(out, root, length);
    memcpy(out + length, kSuffix, sizeof kSuffix);
    return true;
}

// A path that every file function can take: at most MAX_PATH - 1 characters.
bool PathFits(const std::string& path) { return path.size() < MAX_PATH; }

// Clears the caller's pointer before calling Release, so the slot is already null if Release
// throws or leads back here, and a second call does nothing. A C++ exception is swallowed so that
// the remaining objects of a shut-down are still released.
template <class T>
void ReleaseGuarded(T*& object) {
    T* p = object;
    object = nullptr;
    if (!p) return;
    try {
        p->Release();
    } catch (...) {
    }
}

}  // namespace

// The pack array and the creature table are set in the body because the initialiser list does not
// cover them. Both must be null before the first Init, which releases old packs and clears old
// tables before it loads anything.
CViewResources::CViewResources()
    : m_pBmpRcf(nullptr),
      m_pAniRcf(nullptr),
      m_pCreatureRcf(nullptr),
      m_pBodyPartRcf(nullptr),
      m_pMagicDoc(nullptr),
      m_pSkillViewDoc(nullptr),
      m_pSamsaraSkillViewDoc(nullptr),
      m_pColorListDoc(nullptr),
      m_pNpcOccDoc(nullptr),
      m_nFrameSortTypes(0) {
    m_szDataDir[0] = '\0';
    for (IFileSystem*& pack : m_pPacks) pack = nullptr;
    m_PicCache.SetHost(ViewCorePicHost());
    ClearCreatureTables();
}

// The objects of other modules may be gone by the time the library unloads: the destructor
// only forgets them. Close releases them while their modules live.
CViewResources::~CViewResources() {
    ClearCreatureTables();
    ClearFrameSort();
}

// Returns FALSE at the first step that fails and does not undo the earlier ones: what was opened
// stays in the members until Close releases it or the next Init retires it. A null global or
// missing launch information returns before anything of the previous run is touched.
BOOL CViewResources::Init(CGlobal* global) {
    if (!global) return FALSE;
    ILaunchInfo* launch = global->GetLaunchInfo();
    if (!launch) return FALSE;

    // A second run (the factory's Reload) starts from nothing. Record files and documents of
    // the previous run may still be pointed into by views and effects: they are retired and
    // released by Close.
    ClearCreatureTables();
    // Runs after the creature tables were cleared, as those point into the Creature.rcf that is
    // being retired here.
    RetireFiles();
    ClearFrameSort();
    // LoadTitleColors appends, so without this a reload would put the new colours behind the old
    // ones and every index would still give the old colour.
    m_TitleColors.clear();

    if (!BuildDataDir(global, m_szDataDir)) {
        // The data directory is empty after the failure, so the message takes the root itself,
        // again with a bounded length in case it has no terminator.
        const char* root = global->m_szRootDir;
        const void* end = memchr(root, '\0', sizeof global->m_szRootDir);
        std::string text(root, end ? size_t(static_cast<const char*>(end) - root) : sizeof global->m_szRootDir);
        LogPrintf(kMsgFileSystem, (text + "\\Data").c_str());
        return FALSE;
    }
    const std::string data = m_szDataDir;

    // The micro client opens plain folders by a path relative to the working directory, such as
    // data\res\bmp. Otherwise each pack is one file below the data directory, such as res\bmp.fsp.
    const bool micro = launch->IsMicroClient() != 0;
    const int mode = micro ? FILE_SYSTEM_FOLDER : FILE_SYSTEM_PACK;
    // The position in this list is the pack index that GetFileSystem takes, so the order must stay
    // in step with the callers' indices.
    static const char* const kPackNames[VIEW_PACK_COUNT] = {"bmp", "ani", "magic", "BodyPart", "BodyPart2", "BodyPart3"};
    for (int i = 0; i < VIEW_PACK_COUNT; ++i) {
        std::string path = micro ? std::string("data\\res\\") + kPackNames[i] : data + "\\res\\" + kPackNames[i] + ".fsp";
        if (!PathFits(path) || !global->m_FileSystemHelper.CreateFileSystem(path.c_str(), mode, nullptr, &m_pPacks[i],
                                                                             global->m_ResMgrHelper.GetDownload())) {
            // Whatever a failed call left in the slot is dropped, so that neither Close nor a
            // reload releases it.
            m_pPacks[i] = nullptr;
            LogPrintf(kMsgFileSystem, path.c_str());
            return FALSE;
        }
    }

    if (!LoadScripts(global->m_ResMgrHelper.GetResMgr())) return FALSE;

    // Has to follow LoadScripts: the creature types are read from the record file opened there,
    // not from the disk again.
    if (!LoadCreatureTables(global)) {
        LogPrintf(kMsgScript, "FameSort.Dat");
        return FALSE;
    }

    m_ActionConfig.Load(global->m_pScriptManager);
    return TRUE;
}

BOOL CViewResources::LoadScripts(IResMgr* resMgr) {
    // One file to load and the member that receives it. Exactly one of the two targets is set, and
    // that choice also decides whether the file is loaded as a record file or as a document.
    struct ScriptStep {
        const char* name;
        IRecordFile** recordFile;
        IScriptDocument** document;
    };
    const ScriptStep steps[] = {
        {"bmp.rcf", &m_pBmpRcf, nullptr},
        {"ani.rcf", &m_pAniRcf, nullptr},
        {"magic.res", nullptr, &m_pMagicDoc},
        {"Creature.rcf", &m_pCreatureRcf, nullptr},
        {"BodyPart.rcf", &m_pBodyPartRcf, nullptr},
        {"skill_view.res", nullptr, &m_pSkillViewDoc},
        {"SamsaraSkill_view.res", nullptr, &m_pSamsaraSkillViewDoc},
        {"ColorList.res", nullptr, &m_pColorListDoc},
        {"NpcOcc.res", nullptr, &m_pNpcOccDoc},
    };
    // The first file that fails ends the load, and its path is logged. Without a resource manager
    // that is the first entry. A path that is too long counts as a failed load.
    for (const ScriptStep& step : steps) {
        std::string path = std::string(m_szDataDir) + "\\scp\\" + step.name;
        bool loaded = false;
        if (resMgr && PathFits(path)) {
            if (step.recordFile) {
                *step.recordFile = resMgr->LoadRecordFile(path.c_str());
                loaded = *step.recordFile != nullptr;
            } else {
                *step.document = resMgr->LoadDocument(path.c_str(), 0, VIEW_DOCUMENT_TAG);
                loaded = *step.document != nullptr;
            }
        }
        if (!loaded) {
            LogPrintf(kMsgScript, path.c_str());
            return FALSE;
        }
    }

    // Needs the ColorList document from the loop above. It reports nothing back: a document
    // without usable rows just leaves the colour list empty.
    LoadTitleColors();

    std::string particlePath = std::string(m_szDataDir) + "\\scp\\particle.res";
    IScriptDocument* particles =
        (resMgr && PathFits(particlePath)) ? resMgr->LoadDocument(particlePath.c_str(), 0, VIEW_DOCUMENT_TAG) : nullptr;
    if (!particles) {
        LogPrintf("ERROR: Init filesystem, script load failed[%s]", particlePath.c_str());
        return FALSE;
    }
    // The table copies what it reads: the document is not kept.
    BOOL particlesLoaded = CParticleConfig::Instance().Load(particles);
    // Released before the result is looked at, so the document is freed on the failing path too.
    ReleaseGuarded(particles);
    if (!particlesLoaded) {
        LogPrintf("ERROR:初始化效果数据失败");
        return FALSE;
    }
    return TRUE;
}

// Releases the files of the current run and those retired by earlier runs. From here on, pointers
// handed out by getters such as GetBodyPartRecord, GetBodyPartEntry and GetFileSystem must no
// longer be used. The file slots end up null and the retired lists empty, so a repeated call finds
// no file to release twice.
void CViewResources::Close() {
    m_ActionConfig.Detach();
    // What points into the files goes before the files: the creature tables point into
    // Creature.rcf; the picture cache's pictures hold files of the packs and is cleared here,
    // before the packs close.
    ClearCreatureTables();
    m_PicCache.Clear();
    for (IFileSystem*& pack : m_pPacks) ReleaseGuarded(pack);
    ReleaseFiles();
    for (IRecordFile*& file : m_RetiredRecordFiles) ReleaseGuarded(file);
    m_RetiredRecordFiles.clear();
    for (IScriptDocument*& doc : m_RetiredDocuments) ReleaseGuarded(doc);
    m_RetiredDocuments.clear();
    ClearFrameSort();
}

void CViewResources::ReleaseFiles() {
    ReleaseGuarded(m_pBmpRcf);
    ReleaseGuarded(m_pAniRcf);
    ReleaseGuarded(m_pCreatureRcf);
    ReleaseGuarded(m_pBodyPartRcf);
    ReleaseGuarded(m_pMagicDoc);
    ReleaseGuarded(m_pSkillViewDoc);
    ReleaseGuarded(m_pSamsaraSkillViewDoc);
    ReleaseGuarded(m_pColorListDoc);
    ReleaseGuarded(m_pNpcOccDoc);
}

// Hands ownership of the record files and documents over to the retired lists and empties the
// members, so the next load can fill them without cutting off readers of the old data. Empty slots
// are not listed. Each reload therefore holds on to one more set of files until Close.
void CViewResources::RetireFiles() {
    // Packs may go at once: every file a pack handed out keeps what it needs of it.
    for (IFileSystem*& pack : m_pPacks) ReleaseGuarded(pack);
    IRecordFile** recordFiles[] = {&m_pBmpRcf, &m_pAniRcf, &m_pCreatureRcf, &m_pBodyPartRcf};
    for (IRecordFile** file : recordFiles) {
        if (*file) m_RetiredRecordFiles.push_back(*file);
        *file = nullptr;
    }
    IScriptDocument** documents[] = {&m_pMagicDoc, &m_pSkillViewDoc, &m_pSamsaraSkillViewDoc, &m_pColorListDoc,
                                     &m_pNpcOccDoc};
    for (IScriptDocument** doc : documents) {
        if (*doc) m_RetiredDocuments.push_back(*doc);
        *doc = nullptr;
    }
}

// The record pointers are borrowed from Creature.rcf, so they are forgotten and not freed. A null
// pRecord is what makes TypeRecord treat a type as absent.
void CViewResources::ClearCreatureTables() {
    for (CreatureType& type : m_Creatures) {
        type.pRecord = nullptr;
        type.anchor[0] = type.anchor[1] = 0;
        type.headHeight = 0;
        type.beHitLoopStart = 0;
        type.beHitLoopEnd = 0;
        type.idleAction = 0;
    }
}

void CViewResources::ClearFrameSort() {
    for (FrameSortType& type : m_FrameSort) {
        type.actions = type.directions = type.frames = type.rowLength = type.rowCount = 0;
        // Swapping with an empty vector gives the memory back, whereas clear() would keep the
        // capacity.
        std::vector<BYTE>().swap(type.rows);
        std::vector<BYTE>().swap(type.index);
    }
    m_nFrameSortTypes = 0;
}

void CViewResources::LoadTitleColors() {
    IScriptNode* root = m_pColorListDoc ? m_pColorListDoc->GetRoot() : nullptr;
    if (!root) return;
    // Colours are numbered by accepted rows, not by their place in the document: if the second of
    // three rows is skipped, the third one gets index 1.
    int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        IScriptNode* child = root->GetChild(i);
        if (!child) continue;
        int rgb[3] = {0, 0, 0};
        // A row without three integers of "color" adds no colour.
        if (child->GetIntArray("color", rgb, 3) != 3) continue;
        m_TitleColors.push_back(Rgb565(rgb[0], rgb[1], rgb[2]));
    }
}

WORD CViewResources::GetTitleColor(int index) const {
    // An index out of range gives 0, which is also the value of black, so a caller cannot tell the
    // two apart.
    if (index < 0 || index >= int(m_TitleColors.size())) return 0;
    return m_TitleColors[size_t(index)];
}

// ---- FrameSort.Dat and Creature.rcf ------------------------------------------------------

BOOL CViewResources::LoadCreatureTables(CGlobal* global) {
    // Builds the directory anew from the global. FrameSort.Dat is opened by its path, while the
    // path of Creature.rcf only serves the log, since that file is already loaded. If the frame
    // order fails, the creature types are not read.
    char dataDir[MAX_PATH];
    if (!BuildDataDir(global, dataDir)) return FALSE;
    std::string frameSortPath = std::string(dataDir) + "\\scp\\FrameSort.Dat";
    std::string creaturePath = std::string(dataDir) + "\\scp\\Creature.rcf";
    if (!PathFits(frameSortPath) || !PathFits(creaturePath)) return FALSE;
    if (!LoadFrameSort(frameSortPath.c_str())) return FALSE;
    return LoadCreatureTypes(creaturePath.c_str());
}

// Reads the frame order tables. The file holds a count, then five dimension bytes for every type,
// then for each type its order rows followed by its index, without padding. The old tables are
// dropped first, and a failure at any point leaves none, so GetFrameSortRow answers -1 for
// everything.
BOOL CViewResources::LoadFrameSort(const char* path) {
    ClearFrameSort();
    FILE* file = PlatOpenFile(path, "rb");
    if (!file) {
        LogPrintf(kMsgScript, path);
        return FALSE;
    }
    // Closes the file on every return below, which is why the early returns need no fclose of
    // their own.
    struct Closer {
        FILE* f;
        ~Closer() { fclose(f); }
    } closer{file};

    // Every count and offset of the file is measured against its real size.
    if (fseek(file, 0, SEEK_END) != 0) return FALSE;
    long end = ftell(file);
    if (end < 0 || fseek(file, 0, SEEK_SET) != 0) return FALSE;
    const uint64_t size = uint64_t(end);

    BYTE header[kFrameSortHeaderSize];
    if (size < sizeof header || fread(header, 1, sizeof header, file) != sizeof header) {
        LogPrintf(kMsgScript, path);
        return FALSE;
    }
    uint64_t count;
    uint64_t dataStart;
    // Magic and version must both match. Anything else is read in the old layout, where the first
    // byte is the type count (at most 255) and the dimension entries start at offset 1.
    if (memcmp(header, "FRAM", 4) == 0 && (uint32_t(header[4]) | (uint32_t(header[5]) << 8)) == kFrameSortVersion) {
        BYTE countBytes[4];
        if (size < 12 || fread(countBytes, 1, 4, file) != 4) return FALSE;
        count = uint32_t(ReadI32(countBytes));
        dataStart = 12;
    } else {
        count = header[0];
        dataStart = 1;
        LogPrintf("警告!： FrameSort.Dat 格式是旧的 生物种类=%d个\n", int(count));
    }
    if (count == 0) {
        LogPrintf(kMsgScript, path);
        return FALSE;
    }
    // Checked before anything is allocated or skipped. The sum is done in 64 bits, so even the
    // largest 32-bit count cannot wrap. With 600 types in the versioned layout the file needs at
    // least 12 + 3000 = 3012 bytes.
    if (dataStart + 5 * count > size) return FALSE;

    // Only the first 600 types are kept; the order rows begin after every dimension entry.
    const int types = int(count < VIEW_CREATURE_TYPES ? count : VIEW_CREATURE_TYPES);
    std::vector<BYTE> dims(size_t(types) * 5);
    if (fseek(file, long(dataStart), SEEK_SET) != 0 || fread(dims.data(), 1, dims.size(), file) != dims.size())
        return FALSE;
    // Uses the count from the file and not the capped one: the dimension entries of types beyond
    // the limit still lie before the first order row.
    uint64_t offset = dataStart + 5 * count;
    for (int i = 0; i < types; ++i) {
        const BYTE* d = &dims[size_t(i) * 5];
        // The five bytes are actions, directions, frames, row length and row count. For 2, 8, 4,
        // 10, 3 the rows take 10 * 3 = 30 bytes and the index 2 * 8 * 4 = 64, so the next type
        // starts 94 bytes further on.
        const uint64_t rowBytes = uint64_t(d[3]) * d[4];
        const uint64_t indexBytes = uint64_t(d[0]) * d[1] * d[2];
        if (offset + rowBytes + indexBytes > size) {
            ClearFrameSort();
            return FALSE;
        }
        FrameSortType& type = m_FrameSort[i];
        type.actions = d[0];
        type.directions = d[1];
        type.frames = d[2];
        type.rowLength = d[3];
        type.rowCount = d[4];
        type.rows.resize(size_t(rowBytes));
        type.index.resize(size_t(indexBytes));
        // The offset fits a long, as it was just checked against a size that came from ftell. A
        // type with zero rows or an empty index skips that read, because data() of an empty vector
        // must not be relied on.
        if (fseek(file, long(offset), SEEK_SET) != 0 ||
            (rowBytes && fread(type.rows.data(), 1, type.rows.size(), file) != type.rows.size()) ||
            (indexBytes && fread(type.index.data(), 1, type.index.size(), file) != type.index.size())) {
            ClearFrameSort();
            return FALSE;
        }
        offset += rowBytes + indexBytes;
    }
    // Set only once all types are in, so the lookup never sees a half-filled table.
    m_nFrameSortTypes = types;
    return TRUE;
}

// Fills the table from the first child of record 0, whose children are the types in order of their
// number. The path only serves the log. The record bytes are not copied: pRecord points into the
// file's data, so the table must be cleared before that file is released.
BOOL CViewResources::LoadCreatureTypes(const char* path) {
    ClearCreatureTables();
    IRecordFile* file = m_pCreatureRcf;
    UINT_PTR root = file ? file->Find(0) : 0;
    if (!root) {
        LogPrintf(kMsgScript, path);
        return FALSE;
    }
    UINT_PTR list = file->GetChild(root, 0);
    if (!list) return FALSE;
    int count = file->GetChildCount(list);
    if (count >= VIEW_CREATURE_TYPES) {
        LogPrintf("Creature.rcf 生物种类过大%d，上限是%d\n", count, VIEW_CREATURE_TYPES);
        count = VIEW_CREATURE_TYPES;
    }
    for (int i = 0; i < count; ++i) {
        UINT_PTR child = file->GetChild(list, i);
        // A missing child ends the walk and leaves this type and all later ones without a record,
        // yet the load still succeeds. A record that is too short, by contrast, costs only its own
        // type.
        if (!child) break;
        const BYTE* record = static_cast<const BYTE*>(file->GetData(child));
        // A type record too short for its fields leaves the type without a record.
        if (!record || file->GetSize(child) < CREATURE_TYPE_RECORD_MIN) continue;
        CreatureType& type = m_Creatures[i];
        type.pRecord = record;
        // Pixels and frame indices kept within bounds here, for the drawing that uses them.
        type.anchor[0] = RecordPixel(ReadI32(record + kOffAnchorX));
        type.anchor[1] = RecordPixel(ReadI32(record + kOffAnchorY));
        type.headHeight = RecordPixel(ReadI32(record + kOffHeadHeight));
        type.idleAction = record[kOffIdleAction];
        type.beHitLoopStart = RecordFrameIndex(ReadI32(record + kOffBeHitLoopStart));
        type.beHitLoopEnd = RecordFrameIndex(ReadI32(record + kOffBeHitLoopEnd));
    }
    return TRUE;
}

// ---- creature-type getters ----------------------------------------------------------------

const CViewResources::CreatureType* CViewResources::TypeRecord(int type) const {
    // The getters of type data pass through this check, so a type out of range and a type without
    // a usable record look the same to them. A non-null result guarantees at least
    // CREATURE_TYPE_RECORD_MIN bytes behind pRecord, so fixed offsets need no further size check.
    if (type < 0 || type >= VIEW_CREATURE_TYPES || !m_Creatures[type].pRecord) return nullptr;
    return &m_Creatures[type];
}

// Finds an action's byte in one of the four per-action tables: action 5 in the table at 208 is
// byte 213. The highest byte reachable is 277 + 22 = 299, well inside the minimum record.
const BYTE* CViewResources::ActionBytes(int type, int action, int tableOffset) const {
    if (action < 0 || action >= VIEW_ACTION_COUNT) return nullptr;
    const CreatureType* t = TypeRecord(type);
    return t ? t->pRecord + tableOffset + action : nullptr;
}

// Reads one entry of a delay table: level 2 of the run delays lies at 100 + 4 * 2 = 108. A bad
// index or an absent type gives -1, but the stored value is not checked, so a -1 in the data looks
// the same.
int CViewResources::DelayAt(int type, int tableOffset, int index) const {
    if (index < 0 || index >= VIEW_DELAY_COLUMNS) return -1;
    const CreatureType* t = TypeRecord(type);
    return t ? ReadI32(t->pRecord + tableOffset + 4 * index) : -1;
}

void CViewResources::GetCreatureAnchor(int type, int out[2]) const {
    if (!out) return;
    const CreatureType* t = TypeRecord(type);
    out[0] = t ? t->anchor[0] : 0;
    out[1] = t ? t->anchor[1] : 0;
}

int CViewResources::GetCreatureDelayByColumn(int type, int column) const { return DelayAt(type, kOffDelayByColumn, column); }
int CViewResources::GetWalkDelay(int type, int level) const { return DelayAt(type, kOffWalkDelay, level); }
int CViewResources::GetRunDelay(int type, int level) const { return DelayAt(type, kOffRunDelay, level); }
int CViewResources::GetRideDelay(int type, int level) const { return DelayAt(type, kOffRideDelay, level); }

float CViewResources::GetMoveSpeed(int type, int action) const {
    const CreatureType* t = TypeRecord(type);
    if (!t) return 0.0f;
    int offset;
    switch (action) {
    case kActionWalk:
        offset = kOffWalkSpeed;
        break;
    case kActionRun:
        offset = kOffRunSpeed;
        break;
    case kActionRide:
        offset = kOffRideSpeed;
        break;
    default:
        return 0.0f;
    }
    // NaN or infinity in the data becomes 0, so it cannot spread into a caller's movement
    // arithmetic. Zero thus also stands for an unknown type or an action without a speed.
    float speed = ReadF32(t->pRecord + offset);
    return isfinite(speed) ? speed : 0.0f;
}

BOOL CViewResources::HasAction(int type, int action) const {
    const BYTE* b = ActionBytes(type, action, kOffActionAvailable);
    // Only the value 1 counts as available; any other non-zero byte means no.
    return b && *b == 1;
}

int CViewResources::GetActionMagicFrame(int type, int action) const {
    const BYTE* b = ActionBytes(type, action, kOffActionMagicFrame);
    return b ? *b : 0;
}

int CViewResources::GetActionSoundFrame(int type, int action) const {
    const BYTE* b = ActionBytes(type, action, kOffActionSoundFrame);
    return b ? *b : 0;
}

// Goes through two tables: the action's byte names a column, and the delay is read from that
// column. If action 5 holds 3 at byte 213, the delay is the integer at 28 + 4 * 3 = 40. A column
// out of range comes back as -1 from DelayAt.
int CViewResources::GetActionDelay(int type, int action) const {
    const BYTE* b = ActionBytes(type, action, kOffActionColumn);
    return b ? GetCreatureDelayByColumn(type, *b) : -1;
}

int CViewResources::GetCreatureHeadHeight(int type) const {
    const CreatureType* t = TypeRecord(type);
    return t ? t->headHeight : 0;
}

int CViewResources::GetBeHitLoopStart(int type) const {
    const CreatureType* t = TypeRecord(type);
    return t ? t->beHitLoopStart : 0;
}

int CViewResources::GetBeHitLoopEnd(int type) const {
    const CreatureType* t = TypeRecord(type);
    return t ? t->beHitLoopEnd : 0;
}

int CViewResources::GetCreatureIdleAction(int type) const {
    const CreatureType* t = TypeRecord(type);
    return t ? t->idleAction : 0;
}

const short* CViewResources::GetActionConfig(int type) const {
    if (type < 0 || type >= VIEW_CREATURE_TYPES) return nullptr;
    return m_ActionConfig.Find(type);
}

// Copies the draw order row for one frame and returns the number of bytes copied, or -1 when the
// type or position is not covered. A buffer shorter than the row gets only its beginning. The
// unnamed parameter has no effect.
int CViewResources::GetFrameSortRow(BYTE* out, int capacity, int type, int, int frame, int action, int direction) const {
    if (!out || type < 0 || type >= m_nFrameSortTypes) return -1;
    const FrameSortType& t = m_FrameSort[type];
    if (action < 0 || action >= t.actions || direction < 0 || direction >= t.directions || frame < 0 || frame >= t.frames)
        return -1;
    // The index runs by action, then direction, then frame. With 8 directions and 4 frames, action
    // 1, direction 2, frame 3 is entry (1 * 8 + 2) * 4 + 3 = 43. Its byte is a row number, and row
    // 2 of length 10 starts at byte 20 of rows.
    size_t at = (size_t(action) * t.directions + size_t(direction)) * t.frames + size_t(frame);
    if (at >= t.index.size()) return -1;
    int row = t.index[at];
    if (row >= t.rowCount) return -1;
    int length = t.rowLength;
    if (capacity < length) length = capacity < 0 ? 0 : capacity;
    if (length > 0) memcpy(out, &t.rows[size_t(row) * t.rowLength], size_t(length));
    return length;
}

// ---- records ------------------------------------------------------------------------------

BOOL CViewResources::GetCreatureParts(int creatureId, int pictureIds[VIEW_MODULE_COUNT], BYTE alphas[VIEW_MODULE_COUNT],
                                      BYTE variants[VIEW_MODULE_COUNT]) const {
    // The arrays are only written for slots that have a usable part, so the caller must fill in
    // the defaults beforehand. TRUE means that the creature record exists, even if no part could
    // be used. Of two parts for the same slot the later one overwrites what it carries.
    if (!pictureIds || !alphas || !variants || !m_pCreatureRcf) return FALSE;
    IRecordFile* file = m_pCreatureRcf;
    UINT_PTR record = file->Find(creatureId);
    if (!record) return FALSE;
    int parts = file->GetChildCount(record);
    for (int i = 0; i < parts; ++i) {
        UINT_PTR part = file->GetChild(record, i);
        if (!part || file->GetSize(part) < 1) continue;
        const BYTE* partData = static_cast<const BYTE*>(file->GetData(part));
        if (!partData) continue;
        int slot = partData[0];
        if (slot >= VIEW_MODULE_COUNT) continue;
        UINT_PTR picture = file->GetChild(part, 0);
        if (!picture) continue;
        int size = file->GetSize(picture);
        const BYTE* p = static_cast<const BYTE*>(file->GetData(picture));
        if (!p || size < 4) continue;
        pictureIds[slot] = ReadI32(p);
        // After the four-byte picture id a single extra byte can mean either thing, and its value
        // decides: 12 is taken as a variant, 200 as an alpha. With two extra bytes or more the
        // order is fixed, alpha first and then variant.
        if (size == 5) {
            if (p[4] <= 15)
                variants[slot] = p[4];
            else
                alphas[slot] = p[4];
        } else if (size >= 6) {
            alphas[slot] = p[4];
            variants[slot] = p[5];
        }
    }
    return TRUE;
}

BOOL CViewResources::GetCreatureRecord(int id, CreatureRecordCopy* out) const {
    if (!out || !m_pCreatureRcf) return FALSE;
    UINT_PTR record = m_pCreatureRcf->Find(id);
    if (!record) return FALSE;
    int size = m_pCreatureRcf->GetSize(record);
    const BYTE* p = static_cast<const BYTE*>(m_pCreatureRcf->GetData(record));
    if (!p || size < CREATURE_RECORD_MIN) return FALSE;
    // The last 40 bytes are found from the end, because the part before them varies in length: the
    // type (4 bytes), three attack states (12) and six tail values (24). In a record of 100 bytes
    // they start at 60, 64 and 76. CREATURE_RECORD_MIN has to cover these 40 bytes as well as the
    // head that is copied from the front.
    out->nCreatureType = ReadI32(p + size - 40);
    memcpy(out->abHead, p, sizeof out->abHead);
    for (int i = 0; i < 3; ++i) out->anAttackStates[i] = ReadI32(p + size - 36 + 4 * i);
    for (int i = 0; i < 6; ++i) out->anTail[i] = ReadI32(p + size - 24 + 4 * i);
    return TRUE;
}

const BYTE* CViewResources::GetBodyPartRecord(int, int id, int* size) const {
    // The size is zeroed first, so a caller that looks only at it sees 0 on every failure. The
    // returned pointer leads into the record file and is not the caller's to free.
    if (size) *size = 0;
    if (!m_pBodyPartRcf) return nullptr;
    UINT_PTR record = m_pBodyPartRcf->Find(id);
    if (!record || m_pBodyPartRcf->GetSize(record) < BODYPART_RECORD_HEAD) return nullptr;
    const BYTE* data = static_cast<const BYTE*>(m_pBodyPartRcf->GetData(record));
    if (data && size) *size = int(m_pBodyPartRcf->GetSize(record));
    return data;
}

const BYTE* CViewResources::GetBodyPartEntry(int id, int index) const {
    if (!m_pBodyPartRcf || index < 0) return nullptr;
    UINT_PTR record = m_pBodyPartRcf->Find(id);
    if (!record) return nullptr;
    // Computed in 64 bits, since a large index times the entry size could overflow an int and slip
    // past the check below. The entry must fit completely; a partial one at the end of the record
    // gives null.
    const int64_t offset = BODYPART_RECORD_HEAD + int64_t(BODYPART_ENTRY_SIZE) * index;
    if (offset + BODYPART_ENTRY_SIZE > m_pBodyPartRcf->GetSize(record)) return nullptr;
    const BYTE* data = static_cast<const BYTE*>(m_pBodyPartRcf->GetData(record));
    return data ? data + offset : nullptr;
}

BOOL CViewResources::GetMagicInfo(int magicId, MagicSpriteInfo* out) const {
    // Record 0 of a document is its root, not a record.
    if (!out || !m_pMagicDoc || magicId < 1) return FALSE;
    IScriptNode* node = m_pMagicDoc->GetRoot(magicId);
    if (!node) return FALSE;
    // Anchor and offset start from what the caller has in the structure, and a component missing
    // from the data keeps that value. The structure must therefore be initialised before the call.
    // Delay, loop indices and life do not depend on it, as they have defaults of their own.
    int anchor[2] = {out->nAnchorX, out->nAnchorY};
    int n = node->GetIntArray("Anchor", anchor, 2);
    if (n >= 1) out->nAnchorX = short(anchor[0]);
    if (n >= 2) out->nAnchorY = short(anchor[1]);
    int value = 30;
    node->GetInt("Delay", &value, 30);
    out->nDelay = short(value);
    value = 0;
    node->GetInt("LoopStartIndex", &value, 0);
    // The loop indices are stored in 8 signed bits and the other fields in 16, so the data has to
    // stay within -128..127 and -32768..32767.
    out->nLoopStartIndex = static_cast<signed char>(value);
    value = 0;
    node->GetInt("LoopEndIndex", &value, 0);
    out->nLoopEndIndex = static_cast<signed char>(value);
    value = 0;
    node->GetInt("Life", &value, 0);
    out->nLife = short(value);
    int offset[2] = {out->nOffsetX, out->nOffsetY};
    n = node->GetIntArray("Offset", offset, 2);
    if (n >= 1) out->nOffsetX = short(offset[0]);
    if (n >= 2) out->nOffsetY = short(offset[1]);
    return TRUE;
}

// Copies all of the bytes or none: a record shorter than count is refused and the output stays
// untouched. The caller's buffer must hold count bytes.
BOOL CViewResources::CopyHead(IRecordFile* file, int id, BYTE* out, int count) const {
    if (!file || !out) return FALSE;
    UINT_PTR record = file->Find(id);
    if (!record || file->GetSize(record) < count) return FALSE;
    const void* data = file->GetData(record);
    if (!data) return FALSE;
    memcpy(out, data, size_t(count));
    return TRUE;
}

// Copies the record's first data block, cut to the buffer's capacity, and returns the number of
// bytes copied. 0 covers a missing record, an empty block and an unusable buffer alike; a result
// equal to the capacity may mean that the block was cut.
int CViewResources::CopyBlock0(IRecordFile* file, int id, BYTE* buffer, int capacity) const {
    if (!file || !buffer || capacity <= 0) return 0;
    UINT_PTR record = file->Find(id);
    if (!record) return 0;
    int size = file->GetBlockSize(record, 0);
    int offset = file->GetBlockOffset(record, 0);
    const BYTE* data = static_cast<const BYTE*>(file->GetData(record));
    if (size <= 0 || offset < 0 || !data) return 0;
    int n = size < capacity ? size : capacity;
    memcpy(buffer, data + offset, size_t(n));
    return n;
}

BOOL CViewResources::GetAniRecord(int id, BYTE out[ANI_RECORD_SIZE]) const { return CopyHead(m_pAniRcf, id, out, ANI_RECORD_SIZE); }

int CViewResources::GetAniOccupantMask(int id, BYTE* buffer, int capacity) const {
    return CopyBlock0(m_pAniRcf, id, buffer, capacity);
}

BOOL CViewResources::GetStaticRecord(int id, BYTE out[STATIC_RECORD_SIZE]) const {
    return CopyHead(m_pBmpRcf, id, out, STATIC_RECORD_SIZE);
}

int CViewResources::GetStaticOccupantMask(int id, BYTE* buffer, int capacity) const {
    return CopyBlock0(m_pBmpRcf, id, buffer, capacity);
}

// Answers 1 for every id without a lookup, so the result does not show that a resource exists.
int CViewResources::QueryResource(int) const { return 1; }

IFileSystem* CViewResources::GetFileSystem(int pack) const {
    // The pack stays owned by this object. The slot is null before Init, after Close and for a
    // pack that failed to open, so callers must check the result.
    return (pack >= 0 && pack < VIEW_PACK_COUNT) ? m_pPacks[pack] : nullptr;
}

// ---- effect property readers ---------------------------------------------------------------

namespace {

// One integer key: its value, or the default when the record lacks it or holds something
// else there.
void ReadKey(IScriptNode* node, const char* key, int* field, int def) {
    if (!node->GetInt(key, field, def)) *field = def;
}

// A key of two integers (pixels): the values it holds, kept within the pixel bounds of the
// data files; a field it does not reach keeps the caller's.
void ReadPair(IScriptNode* node, const char* key, int* first, int* second) {
    // The bounds apply only to values that come from the data; a value kept from the caller is
    // passed on as it was.
    int values[2] = {*first, *second};
    int n = node->GetIntArray(key, values, 2);
    if (n >= 1) *first = RecordPixel(values[0]);
    if (n >= 2) *second = RecordPixel(values[1]);
}

// A key of one frame index, kept within the frame-index bounds of the data files.
void ReadFrameIndex(IScriptNode* node, const char* key, int* field, int def) {
    // The default goes through the bounds as well, including the -1 that ReadActionEffect passes
    // for its loop indices.
    ReadKey(node, key, field, def);
    *field = RecordFrameIndex(*field);
}

}  // namespace

// Anchor and offset have no default here, so the caller must set them before the call; every other
// field is overwritten, with its default if the key is missing. Nothing is written when FALSE is
// returned.
BOOL CViewResources::ReadActionEffect(IScriptNode* node, ActionEffectInfo* out) {
    if (!node || !out) return FALSE;
    ReadKey(node, "Delay", &out->nDelay, 60);
    ReadPair(node, "Anchor", &out->nAnchorX, &out->nAnchorY);
    ReadPair(node, "Offset", &out->nOffsetX, &out->nOffsetY);
    // A flag like the others: one integer, 0 without the key.
    ReadKey(node, "bAddCrtHeight", &out->bAddCrtHeight, 0);
    ReadKey(node, "LoopTime", &out->nLoopTime, 1);
    ReadFrameIndex(node, "LoopStartIndex", &out->nLoopStartIndex, -1);
    ReadFrameIndex(node, "LoopEndIndex", &out->nLoopEndIndex, -1);
    ReadKey(node, "DrawOrder", &out->nDrawOrder, 0);
    ReadKey(node, "SoundID", &out->nSoundId, 0);
    ReadKey(node, "bSoundLoop", &out->bSoundLoop, 0);
    return TRUE;
}

// The common part of the readers below, and the place where their node is checked for null. Anchor
// and offset again keep the caller's values when the key is missing.
BOOL CViewResources::ReadEffect(IScriptNode* node, EffectInfo* out) {
    if (!node || !out) return FALSE;
    ReadPair(node, "Anchor", &out->nAnchorX, &out->nAnchorY);
    ReadPair(node, "Offset", &out->nOffsetX, &out->nOffsetY);
    ReadKey(node, "Delay", &out->nDelay, 30);
    ReadKey(node, "LayerValue", &out->nLayerValue, 1);
    ReadKey(node, "SoundID", &out->nSoundId, 0);
    ReadKey(node, "bSoundLoop", &out->bSoundLoop, 0);
    return TRUE;
}

// Each reader built on another checks its own output before it takes the address of the base
// inside it, and leaves the node check to the innermost ReadEffect. That one fails before it
// writes, so FALSE leaves the structure unchanged. Without the key, the life is -1.
BOOL CViewResources::ReadEffectLife(IScriptNode* node, EffectLifeInfo* out) {
    if (!out || !ReadEffect(node, &out->base)) return FALSE;
    ReadKey(node, "Life", &out->nLife, -1);
    return TRUE;
}

// Here a missing loop index is 0, not the -1 that ReadActionEffect uses, so code that tests for a
// missing loop cannot be shared between the two.
BOOL CViewResources::ReadEffectLifeLoop(IScriptNode* node, EffectLifeLoopInfo* out) {
    if (!out || !ReadEffectLife(node, &out->base)) return FALSE;
    ReadFrameIndex(node, "LoopStartIndex", &out->nLoopStartIndex, 0);
    ReadFrameIndex(node, "LoopEndIndex", &out->nLoopEndIndex, 0);
    return TRUE;
}

// The longest chain: step, loop, life and common part are filled from the same node, innermost
// first. The step offset keeps the caller's values when the key is missing.
BOOL CViewResources::ReadEffectStep(IScriptNode* node, EffectStepInfo* out) {
    if (!out || !ReadEffectLifeLoop(node, &out->base)) return FALSE;
    ReadPair(node, "StepOffset", &out->nStepOffsetX, &out->nStepOffsetY);
    return TRUE;
}

// Both counts default to 1, so an effect without these keys has one direction of one frame. Values
// from the data are taken without bounds, zero and negative ones included.
BOOL CViewResources::ReadEffectDirs(IScriptNode* node, EffectDirsInfo* out) {
    if (!out || !ReadEffect(node, &out->base)) return FALSE;
    ReadKey(node, "nDir", &out->nDir, 1);
    ReadKey(node, "FramesPerDir", &out->nFramesPerDir, 1);
    return TRUE;
}

// Reads no "nDir", unlike ReadEffectDirs, so the number of directions has to be known to the
// caller.
BOOL CViewResources::ReadEffectLifeDirs(IScriptNode* node, EffectLifeDirsInfo* out) {
    if (!out || !ReadEffectLife(node, &out->base)) return FALSE;
    ReadKey(node, "FramesPerDir", &out->nFramesPerDir, 1);
    return TRUE;
}

// Takes the same loop keys as ReadEffectLifeLoop but builds on the common part directly, so a
// "Life" key in the node is ignored.
BOOL CViewResources::ReadEffectLoop(IScriptNode* node, EffectLoopInfo* out) {
    if (!out || !ReadEffect(node, &out->base)) return FALSE;
    ReadFrameIndex(node, "LoopStartIndex", &out->nLoopStartIndex, 0);
    ReadFrameIndex(node, "LoopEndIndex", &out->nLoopEndIndex, 0);
    return TRUE;
}
