// A client thing whose status list (part 10 of its part query) the test sets: the statuses of
// the status-checking skills and the footprints. Every other slot answers 0 or null.
#ifndef CLIENT_TESTS_SUPPORT_STATUSTHING_H
#define CLIENT_TESTS_SUPPORT_STATUSTHING_H

#include "IClientThing.h"

#include <vector>

namespace testsupport {

// Stands in for a thing whose statuses a test sets. QueryPart hands out the embedded list, which
// reads the public vector through a pointer back to this object. GetCount copies that vector into
// the list's entries and GetEntry answers from the copy, so the count must be asked before the
// entries. The list and its entries belong to this object and die with it.
class StatusThing final : public IClientThing {
public:
    std::vector<int> statuses;   // the entries' status ids, in list order
    bool hasStatusPart = true;   // false: the part query answers null
    int queries = 0;             // part queries asked

    void Release() override {}
    int Reserved1() override { return 0; }
    ThingId GetId() override { return ThingId{7, 0}; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    void Update(const void*, int) override {}
    int Reserved8() override { return 0; }
    void UpdateEx(const void*, int) override {}
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    void OnMessage(WORD, const void*, int) override {}
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    int Reserved17() override { return 0; }
    int Reserved18() override { return 0; }
    int Reserved19() override { return 0; }
    int Reserved20() override { return 0; }
    CItemObj* GetViewItem() override { return nullptr; }
    int Reserved22() override { return 0; }
    const char* GetInfoText() override { return nullptr; }
    int Reserved24() override { return 0; }
    int Reserved25() override { return 0; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    int Reserved28() override { return 0; }
    int Reserved29() override { return 0; }
    // Counts each call, also one that ends in null, so a test sees how often it was asked whatever
    // the part.
    void* QueryPart(int part) override {
        ++queries;
        if (part != THING_PART_STATUS || !hasStatusPart) return nullptr;
        // Set at each query, so that a copied StatusThing, once queried, reads its own statuses
        // and not those of the original.
        m_list.owner = this;
        return static_cast<IThingStatusList*>(&m_list);
    }

private:
    struct Entry final : IThingStatus {
        int id = 0;
        int Reserved0() override { return 0; }
        int GetStatusId() override { return id; }
    };
    struct List final : IThingStatusList {
        StatusThing* owner = nullptr;
        std::vector<Entry> entries;
        int Reserved0() override { return 0; }
        int Reserved1() override { return 0; }
        int Reserved2() override { return 0; }
        int Reserved3() override { return 0; }
        int Reserved4() override { return 0; }
        int Reserved5() override { return 0; }
        int Reserved6() override { return 0; }
        int Reserved7() override { return 0; }
        int Reserved8() override { return 0; }
        int Reserved9() override { return 0; }
        int Reserved10() override { return 0; }
        // Takes the statuses as they are now: {5, 9} gives two entries with ids 5 and 9. A later
        // change of the vector shows only after the next call, and a growing list may move its
        // entries, so earlier entry pointers must not be kept.
        int GetCount() override {
            entries.resize(owner->statuses.size());
            for (size_t i = 0; i < entries.size(); ++i) entries[i].id = owner->statuses[i];
            return int(entries.size());
        }
        // The bounds are those of the last GetCount; before the first one every index answers
        // null.
        IThingStatus* GetEntry(int index) override {
            if (index < 0 || size_t(index) >= entries.size()) return nullptr;
            return &entries[size_t(index)];
        }
    };
    List m_list;
};

}  // namespace testsupport

#endif
