/*
 * Reads each recipe node into a record: its id and texts, a numbered run of materials, then the
 * refining time, result and script function. The base loader stores the record under the secret
 * id.
 */
#include "CConfigSecret.h"

#include <stdio.h>

namespace {
const char* const kSecretFiles[] = {"Data\\Scp\\secret.res"};

LoaderSpec SecretSpec() {
    LoaderSpec spec = MakeLoaderSpec(kSecretFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Reparse);
    spec.root = RecordRoot::Index1;
    return spec;
}
}  // namespace

CConfigSecret::CConfigSecret() : CKeyedLoader<int, SecretRecord>(SecretSpec()) {}

Fill CConfigSecret::FillNode(IScriptNode* node, const char*, int* key, SecretRecord* r) {
    r->secretid = NodeInt(node, "secretid", 0);
    NodeText(node, "condition", r->condition);
    r->magicbottlegoodsid = NodeInt(node, "magicbottlegoodsid", 0);
    NodeText(node, "magicbottlesource", r->magicbottlesource);
    r->stufftotal = NodeInt(node, "stufftotal", 0);
    // The loop stops at 20 entries, but stufftotal keeps the number read: a total of 25 fills 20
    // entries and still says 25, so code walking the materials needs its own bound. A total of 0
    // or less reads none.
    for (int k = 1; k <= r->stufftotal && k <= 20; ++k) {
        SecretMaterial& m = r->materials[k - 1];
        char name[32];
        NumberedKey(name, "stuffgoodsid", k);
        m.goodsId = NodeInt(node, name, 0);
        NumberedKey(name, "stuffnum", k);
        m.number = NodeInt(node, name, 1);
        NumberedKey(name, "stuffsource", k);
        NodeText(node, name, m.source);
    }
    r->epuratetime = NodeInt(node, "epuratetime", 1);
    NodeText(node, "epurateresult", r->epurateresult);
    NodeText(node, "epurateluafunction", r->epurateluafunction);
    r->countonlineprecision = NodeInt(node, "countonlineprecision", 5);
    // Raises smaller values, zero and negatives included, to 5; larger ones stay.
    if (r->countonlineprecision < 5) r->countonlineprecision = 5;
    *key = r->secretid;
    return Fill::Store;
}
