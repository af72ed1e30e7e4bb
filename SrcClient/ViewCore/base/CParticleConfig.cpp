#include "CParticleConfig.h"

#include "IScriptManager.h"
#include "TextCut.h"

#include <string.h>

namespace {

int ReadInt(IScriptNode* node, const char* key, int def) {
    int value = def;
    // A key holding anything but one integer reads as its default.
    if (!node->GetInt(key, &value, def)) value = def;
    return value;
}

// A key of default 0 kept within -bound .. bound.
int ReadBounded(IScriptNode* node, const char* key, int bound) {
    return BoundedValue(ReadInt(node, key, 0), -bound, bound);
}

}  // namespace

CParticleEmitter::CParticleEmitter()
    : m_nId(0),
      m_nAnimationId(0),
      m_pAnimation(nullptr),
      m_nPartAlpha(255),
      m_nLife(10),
      m_nSpawnCount(5),
      m_nXSpeedMin(0),
      m_nXSpeedMax(0),
      m_nYSpeedMin(0),
      m_nYSpeedMax(0),
      m_nXAddSpeed(0),
      m_nYAddSpeed(0),
      m_nXSampleStep(5),
      m_nYSampleStep(5),
      m_nXDrawOffset(0),
      m_nYDrawOffset(0),
      m_nAlphaBegin(255),
      m_nAlphaEnd(255),
      m_nCount(0) {
    m_szName[0] = '\0';
    memset(m_Particles, 0, sizeof m_Particles);
}

CParticleConfig& CParticleConfig::Instance() {
    static CParticleConfig table;
    return table;
}

CParticleConfig::CParticleConfig() : m_nLargestId(-1) {}

CParticleConfig::~CParticleConfig() { Clear(); }

void CParticleConfig::Clear() {
    // Templates never hold an animation (only live emitters fetch one when they draw).
    for (auto& entry : m_templates) delete entry.second;
    m_templates.clear();
}

const CParticleEmitter* CParticleConfig::Find(int id) const {
    auto it = m_templates.find(id);
    return it == m_templates.end() ? nullptr : it->second;
}

BOOL CParticleConfig::Load(IScriptDocument* document) {
    Clear();
    m_nLargestId = -1;
    IScriptNode* root = document ? document->GetRoot() : nullptr;
    if (!root) return FALSE;
    const int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        IScriptNode* node = root->GetChild(i);
        if (!node) return FALSE;
        CParticleEmitter* t = new CParticleEmitter();
        t->m_nId = ReadInt(node, "ID", 0);
        if (t->m_nId > m_nLargestId) m_nLargestId = t->m_nId;
        t->m_nAnimationId = ReadInt(node, "ResID", 0);
        t->m_nPartAlpha = BoundedValue(ReadInt(node, "PartAlpha", 255), 0, PARTICLE_ALPHA_MAX);
        // The age of a particle is a byte that must reach 3 x life, and the alpha step
        // divides by the life.
        t->m_nLife = BoundedValue(ReadInt(node, "Life", 10), PARTICLE_LIFE_MIN, PARTICLE_LIFE_MAX);
        t->m_nSpawnCount = BoundedValue(ReadInt(node, "PerCaiyangNum", 5), 0, PARTICLE_MAX);
        // Speeds, accelerations and draw offsets: bounded so that every particle's arithmetic
        // stays defined over its whole life (see PARTICLE_SPEED_MAX).
        t->m_nXSpeedMin = ReadBounded(node, "X_Speed_Min", PARTICLE_SPEED_MAX);
        t->m_nXSpeedMax = ReadBounded(node, "X_Speed_Max", PARTICLE_SPEED_MAX);
        t->m_nYSpeedMin = ReadBounded(node, "Y_Speed_Min", PARTICLE_SPEED_MAX);
        t->m_nYSpeedMax = ReadBounded(node, "Y_Speed_Max", PARTICLE_SPEED_MAX);
        t->m_nXAddSpeed = ReadBounded(node, "X_Add_Speed", PARTICLE_ACCELERATION_MAX);
        t->m_nYAddSpeed = ReadBounded(node, "Y_Add_Speed", PARTICLE_ACCELERATION_MAX);
        // The sampling grid steps: at least 1 pixel, and small enough to share one key.
        t->m_nXSampleStep = BoundedValue(ReadInt(node, "X_CaiYang", 5), 1, PARTICLE_SAMPLE_STEP_MAX);
        t->m_nYSampleStep = BoundedValue(ReadInt(node, "Y_CaiYang", 5), 1, PARTICLE_SAMPLE_STEP_MAX);
        t->m_nXDrawOffset = ReadBounded(node, "X_DrawOffset", PARTICLE_DRAW_OFFSET_MAX);
        t->m_nYDrawOffset = ReadBounded(node, "Y_DrawOffset", PARTICLE_DRAW_OFFSET_MAX);
        t->m_nAlphaBegin = BoundedValue(ReadInt(node, "Alpha_Begin", 255), 0, PARTICLE_ALPHA_MAX);
        t->m_nAlphaEnd = BoundedValue(ReadInt(node, "Alpha_End", 255), 0, PARTICLE_ALPHA_MAX);
        CopyCut(t->m_szName, PARTICLE_NAME_CAP, node->GetName() ? node->GetName() : "");
        if (m_templates.count(t->m_nId)) {
            delete t;
            return FALSE;
        }
        m_templates[t->m_nId] = t;
    }
    return TRUE;
}
