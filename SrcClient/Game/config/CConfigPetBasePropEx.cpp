/*
 * Reads three integer arrays and a block of named constants from the root node of a document. A
 * table of keys, member pointers and defaults drives the constants, so a single loop fills the
 * block. The values live in the object from construction on and are overwritten in place by each
 * parse.
 */
#include "CConfigPetBasePropEx.h"

#include <string.h>

namespace {
const char* const kPetBasePropExFiles[] = {"data\\scp\\PetBasePropEx.res"};

LoaderSpec PetBasePropExSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kPetBasePropExFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Reparse);
    // Keeps the loader from clearing before a parse, as this class holds fixed members that are
    // overwritten instead.
    spec.clearOnParse = false;
    return spec;
}

// The constants, in the order of their block, with the value a missing key stands for.
struct ConstantKey {
    const char* key;
    // A pointer to member, so that the parse loop can write any constant without naming it.
    int PetBaseConstants::*field;
    int missing;
};
const ConstantKey kConstantKeys[] = {
    {"celerity_rateof_ps", &PetBaseConstants::celerity_rateof_ps, 3},
    {"mental_rateof_ms", &PetBaseConstants::mental_rateof_ms, 3},
    {"force_rateof_pa", &PetBaseConstants::force_rateof_pa, 40},
    {"mental_rateof_ma", &PetBaseConstants::mental_rateof_ma, 40},
    {"constit_rateof_pd", &PetBaseConstants::constit_rateof_pd, 150},
    {"wisdom_rateof_md", &PetBaseConstants::wisdom_rateof_md, 150},
    {"celerity_rateof_veracity", &PetBaseConstants::celerity_rateof_veracity, 5},
    {"celerity_rateof_hedge", &PetBaseConstants::celerity_rateof_hedge, 2},
    {"constit_rateof_hp", &PetBaseConstants::constit_rateof_hp, 400},
    {"default_physics_suddenly", &PetBaseConstants::default_physics_suddenly, 1},
    {"default_magic_suddenly", &PetBaseConstants::default_magic_suddenly, 1},
    {"default_base_veracity", &PetBaseConstants::default_base_veracity, 40},
    {"default_base_hedge", &PetBaseConstants::default_base_hedge, 2},
    {"veracity_rate", &PetBaseConstants::veracity_rate, 20},
    {"hedge_rate", &PetBaseConstants::hedge_rate, 20},
    {"attack_rate", &PetBaseConstants::attack_rate, 20},
};
// Counts the block as ints, so a constant added there without a row here stops the build. This
// relies on the block holding nothing but ints.
static_assert(sizeof kConstantKeys / sizeof kConstantKeys[0] == sizeof(PetBaseConstants) / sizeof(int),
              "one key per constant");
}  // namespace

CConfigPetBasePropEx::CConfigPetBasePropEx() : CConfigLoader(PetBasePropExSpec()) {
    // The getters may be called before a load and then read zeros.
    memset(m_potentialAdd, 0, sizeof m_potentialAdd);
    memset(m_growRate, 0, sizeof m_growRate);
    memset(m_carryRate, 0, sizeof m_carryRate);
    memset(&m_constants, 0, sizeof m_constants);
}

int CConfigPetBasePropEx::ParseScript(IScriptTable*, IScriptDocument* document, const char*) {
    IScriptNode* root = RecordNode(document);
    // Without a root nothing has been written yet, so the earlier values stand.
    if (!root) return 0;
    NodeIntArray(root, "PotentialAdd", m_potentialAdd);
    NodeIntArray(root, "Grow_rate", m_growRate);
    NodeIntArray(root, "Carry_rate", m_carryRate);
    // A missing key sets the default from its row, not the value of the last load: without
    // force_rateof_pa the constant becomes 40.
    for (const ConstantKey& k : kConstantKeys) m_constants.*k.field = NodeInt(root, k.key, k.missing);
    return 1;
}
