// CViewResources: ViewCore's single resource object. It opens the six packed file systems the
// pictures and animations are read from (PackStore.dll, bound through CGlobal's
// m_FileSystemHelper), loads the record files and documents that describe creatures, body
// parts, static and animated objects, magic sprites, skills, colours and particles (through
// the resource manager, CGlobal's m_ResMgrHelper), reads the frame-order file FrameSort.Dat,
// builds the per-creature-type tables from Creature.rcf and holds the action configuration.
//
// Call sites (the library's export and its factory):
//   start-up:  g_ViewResources.Init(global)    -> FALSE after a logged failure
//   Reload:    g_ViewResources.Init(global)    (closes what the previous run opened first)
//   Release:   g_ViewResources.Close()
//
// Every getter checks its arguments: a creature type outside 0..599, a type without a record,
// an action outside 0..22 or an id without a record answers -1, 0, null or FALSE as its
// comment says. The creature tables point into the data of Creature.rcf: they are valid only
// while the record file is open, and Close clears them before it releases the file.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CVIEWRESOURCES_H
#define CLIENT_VIEWCORE_BASE_CVIEWRESOURCES_H

#include "win32.h"

#include "CActionConfig.h"
#include "CPicCache.h"
#include "IResMgr.h"

#include <vector>

class CGlobal;
struct IFileSystem;
struct IRecordFile;
struct IResMgr;
struct IScriptDocument;
struct IScriptNode;

#define VIEW_CREATURE_TYPES 600         // creature types 0..599
#define VIEW_ACTION_COUNT 23            // actions (creature states) 0..22
#define VIEW_MODULE_COUNT 32            // body-part modules (part slots) 0..31
#define VIEW_DELAY_COLUMNS 9            // entries of each delay table
#define CREATURE_TYPE_RECORD_MIN 309    // bytes of a Creature.rcf type record
#define CREATURE_RECORD_MIN 40          // bytes of a Creature.rcf record found by creature id
#define BODYPART_RECORD_HEAD 11         // action-presence bytes at the start of a BodyPart.rcf record
#define BODYPART_ENTRY_SIZE 12          // a colour-variant entry: three 32-bit integers
#define STATIC_RECORD_SIZE 24           // bytes GetStaticRecord copies
#define ANI_RECORD_SIZE 32              // bytes GetAniRecord copies

// The six packs, in the order Init opens them.
enum ViewPack {
    VIEW_PACK_BMP = 0,
    VIEW_PACK_ANI = 1,
    VIEW_PACK_MAGIC = 2,
    VIEW_PACK_BODYPART = 3,
    VIEW_PACK_BODYPART2 = 4,
    VIEW_PACK_BODYPART3 = 5,
    VIEW_PACK_COUNT = 6
};

// What GetCreatureRecord copies out of a Creature.rcf record found by creature id: the 32-bit
// integer 40 bytes before the record's end, the record's first 32 bytes, the 12 bytes 36
// bytes before its end and the six 32-bit integers of its last 24 bytes.
struct CreatureRecordCopy {
    int nCreatureType;       // the record's creature type (its integer at size - 40)
    BYTE abHead[32];         // the record's first 32 bytes
    int anAttackStates[3];   // the 12 bytes at size - 36: the three plain-attack states (-1: none)
    int anTail[6];           // the six integers at size - 24: pre-attack state, skill-attack
                             // state, attack, idle, hit and die sounds
};
static_assert(sizeof(CreatureRecordCopy) == 4 + 32 + 12 + 24, "CreatureRecordCopy holds the copied fields only");

// A magic sprite's record of magic.res (GetMagicInfo).
struct MagicSpriteInfo {
    short nAnchorX;
    short nAnchorY;
    short nDelay;           // ms per frame
    short nLife;
    short nOffsetX;
    short nOffsetY;
    signed char nLoopStartIndex;
    signed char nLoopEndIndex;
};

// Effect records the readers fill from a magic.res or skill-view record (32-bit fields, in
// this order). A field the readers do not name keeps what the caller set; so do the anchor
// and offset of a record without those keys.
struct ActionEffectInfo {
    int nMagicId;
    int nAnchorX, nAnchorY;     // "Anchor"
    int nDelay;                 // "Delay" (60)
    int nOffsetX, nOffsetY;     // "Offset"
    int bAddCrtHeight;          // "bAddCrtHeight" (0)
    int nDrawOrder;             // "DrawOrder" (0)
    int nCallerValue;           // the caller's
    int nSoundId;               // "SoundID" (0)
    int bSoundLoop;             // "bSoundLoop" (0)
    int nLoopTime;              // "LoopTime" (1)
    int nLoopStartIndex;        // "LoopStartIndex" (-1)
    int nLoopEndIndex;          // "LoopEndIndex" (-1)
};
struct EffectInfo {
    int nMagicId;
    int nAnchorX, nAnchorY;     // "Anchor"
    int nOffsetX, nOffsetY;     // "Offset"
    int nDelay;                 // "Delay" (30)
    int nLayerValue;            // "LayerValue" (1)
    int nSoundId;               // "SoundID" (0)
    int bSoundLoop;             // "bSoundLoop" (0)
};
static_assert(sizeof(EffectInfo) == 36, "EffectInfo begins with the 36-byte magic record");
// The longer records, each beginning with EffectInfo.
struct EffectLifeInfo {
    EffectInfo base;
    int nLife;                  // "Life" (-1)
};
struct EffectLifeLoopInfo {
    EffectLifeInfo base;
    int nLoopStartIndex;        // "LoopStartIndex" (0)
    int nLoopEndIndex;          // "LoopEndIndex" (0)
};
struct EffectStepInfo {
    EffectLifeLoopInfo base;
    int nCallerValue;           // the caller's
    int nStepOffsetX, nStepOffsetY;  // "StepOffset"
};
struct EffectDirsInfo {
    EffectInfo base;
    int anCallerValues[4];      // the caller's
    int nDir;                   // "nDir" (1)
    int nFramesPerDir;          // "FramesPerDir" (1)
};
struct EffectLifeDirsInfo {
    EffectLifeInfo base;
    int nFramesPerDir;          // "FramesPerDir" (1)
};
struct EffectLoopInfo {
    EffectInfo base;
    int nLoopStartIndex;        // "LoopStartIndex" (0)
    int nLoopEndIndex;          // "LoopEndIndex" (0)
};
static_assert(sizeof(EffectLifeLoopInfo) == 48 && sizeof(EffectStepInfo) == 60 && sizeof(EffectDirsInfo) == 60 &&
                  sizeof(EffectLifeDirsInfo) == 44 && sizeof(EffectLoopInfo) == 44,
              "the effect records keep their 32-bit layouts");

// The fixed text every LoadDocument call of ViewCore passes (the resource manager's contract).
#define VIEW_DOCUMENT_TAG RESMGR_DOCUMENT_TAG

class CViewResources {
public:
    CViewResources();
    ~CViewResources();
    CViewResources(const CViewResources&) = delete;
    CViewResources& operator=(const CViewResources&) = delete;

    // Opens and loads everything (packs, record files, documents, title colours, particles,
    // FrameSort.Dat and the creature tables, the action configuration). The first failure is
    // logged and answers FALSE; what was opened before stays open until Close. A second run
    // (Reload) first releases the previous run's packs and empties the tables; its record
    // files and documents, which views may still point into, stay until Close. The host's
    // root directory is only read: the data folder is built in a buffer of this object.
    BOOL Init(CGlobal* global);
    // Clears the creature tables (they point into Creature.rcf) and what holds files of the
    // packs, then releases the file systems, record files and documents (each under its own
    // guard), frees the frame-order tables and makes the script manager forget the action
    // configuration. Safe to call twice.
    void Close();
    // The record files and documents of the data folder's scp folder through the resource
    // manager, the title colours and the particle table (Init's steps after the packs); the
    // first failure is logged and answers FALSE. Uses the data folder Init built (empty
    // before: the paths start at "\scp\").
    BOOL LoadScripts(IResMgr* resMgr);
    // FrameSort.Dat and the creature tables of Creature.rcf; called by Init once the record
    // files are open. Uses the data folder Init built.
    BOOL LoadCreatureTables(CGlobal* global);

    // ---- creature types (type 0..599) ----
    // The type's anchor x, y; 0, 0 for a type without a record.
    void GetCreatureAnchor(int type, int out[2]) const;
    // Frame delay at a column of the type's first delay table; -1 unless 0 <= column <= 8.
    int GetCreatureDelayByColumn(int type, int column) const;
    // Walk, run or ride delay at a speed level; -1 unless 0 <= level <= 8.
    int GetWalkDelay(int type, int level) const;
    int GetRunDelay(int type, int level) const;
    int GetRideDelay(int type, int level) const;
    // Walk speed for action 1, run speed for 2, ride speed for 18, else 0.
    float GetMoveSpeed(int type, int action) const;
    // The type's availability byte of the action equals 1.
    BOOL HasAction(int type, int action) const;
    // The type's magic-frame and sound-frame bytes of the action; 0 when refused.
    int GetActionMagicFrame(int type, int action) const;
    int GetActionSoundFrame(int type, int action) const;
    // GetCreatureDelayByColumn at the type's column byte of the action; -1 when refused.
    int GetActionDelay(int type, int action) const;
    // Head height, be-hit loop start and end (frames counted from 1), idle action 0..255;
    // 0 when refused.
    int GetCreatureHeadHeight(int type) const;
    int GetBeHitLoopStart(int type) const;
    int GetBeHitLoopEnd(int type) const;
    int GetCreatureIdleAction(int type) const;
    // The type's 23 action numbers of ActionConfig.cse, or null.
    const short* GetActionConfig(int type) const;

    // ---- frame order (FrameSort.Dat) ----
    // The body-part drawing order of a frame: copies at most capacity bytes of the order row
    // into out and answers how many it copied; -1 for a null out, a type outside the file's
    // types, an action, direction or frame outside the type's dimensions, or a row index
    // beyond the type's rows. frameCount is not used.
    int GetFrameSortRow(BYTE* out, int capacity, int type, int frameCount, int frame, int action, int direction) const;
    // Types read from FrameSort.Dat (at most 600).
    int GetFrameSortTypeCount() const { return m_nFrameSortTypes; }

    // ---- records ----
    // Part list of a creature record: for each child whose part slot is below 32 and whose
    // picture record (its child 0) holds at least 4 bytes, pictureIds[slot], and alphas[slot]
    // and variants[slot] as the record's size says. Slots not named keep the caller's values.
    // FALSE when the id has no record or an array is null.
    BOOL GetCreatureParts(int creatureId, int pictureIds[VIEW_MODULE_COUNT], BYTE alphas[VIEW_MODULE_COUNT],
                          BYTE variants[VIEW_MODULE_COUNT]) const;
    // Copies the fields of CreatureRecordCopy; FALSE (nothing written) when the id has no
    // record or the record is shorter than 40 bytes.
    BOOL GetCreatureRecord(int id, CreatureRecordCopy* out) const;
    // The data of the BodyPart.rcf record (at least its 11 action-presence bytes), or null;
    // *size (when size is not null) becomes the record's size in bytes, 0 without a record.
    const BYTE* GetBodyPartRecord(int ignored, int id, int* size = nullptr) const;
    // The index-th 12-byte colour-variant entry of the BodyPart.rcf record, or null.
    const BYTE* GetBodyPartEntry(int id, int index) const;
    // The magic.res record of a magic id (1 and above) into out; FALSE when there is none.
    BOOL GetMagicInfo(int magicId, MagicSpriteInfo* out) const;
    // The first 32 bytes of the ani.rcf record; FALSE (nothing copied) when absent or shorter.
    BOOL GetAniRecord(int id, BYTE out[ANI_RECORD_SIZE]) const;
    // Data block 0 of the ani.rcf record, at most capacity bytes; 0 when absent.
    int GetAniOccupantMask(int id, BYTE* buffer, int capacity) const;
    // The first 24 bytes of the bmp.rcf record; FALSE (nothing copied) when absent or shorter.
    BOOL GetStaticRecord(int id, BYTE out[STATIC_RECORD_SIZE]) const;
    // Data block 0 of the bmp.rcf record, at most capacity bytes; 0 when absent.
    int GetStaticOccupantMask(int id, BYTE* buffer, int capacity) const;
    // Answers 1 (the value is not used).
    int QueryResource(int value) const;

    // ---- effect property readers ----
    // Each reads its keys from the record into the record given (a key the record lacks
    // takes its default) and answers TRUE; FALSE for a null node or record. They use nothing
    // of the resource object's state.
    static BOOL ReadActionEffect(IScriptNode* node, ActionEffectInfo* out);
    static BOOL ReadEffect(IScriptNode* node, EffectInfo* out);
    static BOOL ReadEffectLife(IScriptNode* node, EffectLifeInfo* out);
    static BOOL ReadEffectLifeLoop(IScriptNode* node, EffectLifeLoopInfo* out);
    static BOOL ReadEffectStep(IScriptNode* node, EffectStepInfo* out);
    static BOOL ReadEffectDirs(IScriptNode* node, EffectDirsInfo* out);
    static BOOL ReadEffectLifeDirs(IScriptNode* node, EffectLifeDirsInfo* out);
    static BOOL ReadEffectLoop(IScriptNode* node, EffectLoopInfo* out);

    // ---- what the other view classes read ----
    // A pack (ViewPack), or null before Init opened it.
    IFileSystem* GetFileSystem(int pack) const;
    // The skill documents (read by the skill kinds) and magic.res; null before Init.
    IScriptDocument* GetMagicDocument() const { return m_pMagicDoc; }
    IScriptDocument* GetSkillViewDocument() const { return m_pSkillViewDoc; }
    IScriptDocument* GetSamsaraSkillViewDocument() const { return m_pSamsaraSkillViewDoc; }
    // The title colours of ColorList.res (RGB565), in file order.
    int GetTitleColorCount() const { return int(m_TitleColors.size()); }
    WORD GetTitleColor(int index) const;
    // The data folder Init built: the host's root directory and "\Data".
    const char* GetDataDir() const { return m_szDataDir; }

    CActionConfig& ActionConfig() { return m_ActionConfig; }

    // ---- pictures (the picture cache, over the packs Init opened) ----
    // A static picture of the bmp pack, an animation of the ani or magic pack, a body-part
    // group of the three body-part packs; null when the pack is not open or the picture
    // cannot be made. Each answer holds a reference of the cache, given back by ReleasePic.
    CPic* GetStaticPic(int id) { return m_PicCache.GetStaticPic(m_pPacks[VIEW_PACK_BMP], id); }
    CAni* GetAniPic(int id) { return m_PicCache.GetAniPic(m_pPacks[VIEW_PACK_ANI], id); }
    CAni* GetMagicPic(int id) { return m_PicCache.GetMagicPic(m_pPacks[VIEW_PACK_MAGIC], id); }
    CAniGroup* GetBodyPartPic(int id) {
        IFileSystem* const packs[3] = {m_pPacks[VIEW_PACK_BODYPART], m_pPacks[VIEW_PACK_BODYPART2],
                                       m_pPacks[VIEW_PACK_BODYPART3]};
        return m_PicCache.GetBodyPartPic(packs, id);
    }
    BOOL ReleasePic(int key) { return m_PicCache.ReleasePic(key); }
    void AddUsedMemory(int amount) { m_PicCache.AddUsedMemory(amount); }
    CPicCache& PicCache() { return m_PicCache; }

private:
    struct FrameSortType {
        BYTE actions, directions, frames, rowLength, rowCount;
        std::vector<BYTE> rows;   // rowCount x rowLength
        std::vector<BYTE> index;  // [action][direction][frame]
    };
    // Creature tables of one type: a pointer into the Creature.rcf type record (at least 309
    // bytes) and the fields the views read most.
    struct CreatureType {
        const BYTE* pRecord;
        int anchor[2];
        int headHeight;
        int beHitLoopStart;
        int beHitLoopEnd;
        int idleAction;
    };

    void ReleaseFiles();
    void RetireFiles();
    void ClearCreatureTables();
    void ClearFrameSort();
    const CreatureType* TypeRecord(int type) const;
    const BYTE* ActionBytes(int type, int action, int tableOffset) const;
    int DelayAt(int type, int tableOffset, int index) const;
    BOOL LoadFrameSort(const char* path);
    BOOL LoadCreatureTypes(const char* path);
    void LoadTitleColors();
    int CopyBlock0(IRecordFile* file, int id, BYTE* buffer, int capacity) const;
    BOOL CopyHead(IRecordFile* file, int id, BYTE* out, int count) const;

    char m_szDataDir[MAX_PATH];
    IFileSystem* m_pPacks[VIEW_PACK_COUNT];
    IRecordFile* m_pBmpRcf;
    IRecordFile* m_pAniRcf;
    IRecordFile* m_pCreatureRcf;
    IRecordFile* m_pBodyPartRcf;
    IScriptDocument* m_pMagicDoc;
    IScriptDocument* m_pSkillViewDoc;
    IScriptDocument* m_pSamsaraSkillViewDoc;
    IScriptDocument* m_pColorListDoc;
    IScriptDocument* m_pNpcOccDoc;
    int m_nFrameSortTypes;
    FrameSortType m_FrameSort[VIEW_CREATURE_TYPES];
    CreatureType m_Creatures[VIEW_CREATURE_TYPES];
    std::vector<WORD> m_TitleColors;
    // Record files and documents of an earlier Init, kept until Close.
    std::vector<IRecordFile*> m_RetiredRecordFiles;
    std::vector<IScriptDocument*> m_RetiredDocuments;
    CActionConfig m_ActionConfig;
    CPicCache m_PicCache;
};

// The library's resource object, defined with ViewCore's other process-wide objects.
extern CViewResources g_ViewResources;

#endif
