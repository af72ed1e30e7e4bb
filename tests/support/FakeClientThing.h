// The suites' one client thing: a thing of the client world with the answers a test sets (its
// id, its info text, its view item, its tile and map, the hide-view query, its identity value
// and top-text flag) and a game-side status list whose statuses the test sets (part
// THING_PART_STATUS; every other part is null). Release does nothing; a test that needs more
// derives and overrides it. It counts the view-item and part queries it answers.
#ifndef CLIENT_TESTS_SUPPORT_FAKECLIENTTHING_H
#define CLIENT_TESTS_SUPPORT_FAKECLIENTTHING_H

#include "IClientThing.h"

#include <vector>

namespace testsupport {

class FakeClientThing : public IClientThing {
public:
    explicit FakeClientThing(ThingId thingId = ThingId{1, 0}, const char* text = nullptr)
        : id(thingId), infoText(text) {}
    explicit FakeClientThing(const char* text) : FakeClientThing(ThingId{1, 0}, text) {}
    virtual ~FakeClientThing() = default;
    FakeClientThing(const FakeClientThing&) = delete;
    FakeClientThing& operator=(const FakeClientThing&) = delete;

    // ---- what the test sets ----
    ThingId id;
    const char* infoText;          // GetInfoText (null: none)
    CItemObj* item = nullptr;      // GetViewItem
    POINT tile{0, 0};              // GetTile
    bool hasStatusList = true;     // false: part THING_PART_STATUS is null too
    int itemQueries = 0;           // GetViewItem calls
    int partQueries = 0;           // GetPart calls
    int mapId = 0;                 // GetMapId
    int hideView = 0;              // Query(THING_QUERY_HIDE_VIEW); other queries answer 0
    LONGLONG identity = 0;         // GetIdentityValue
    int topText = 0;               // HasTopText

    // The statuses the creature carries, in list order (a status may be listed twice).
    void SetStatuses(const std::vector<int>& ids) {
        m_list.entries.clear();
        for (int status : ids) AddStatus(status);
    }
    void AddStatus(int status) { m_list.entries.push_back(Status(status)); }
    // Takes the first entry of the status off the list.
    void RemoveStatus(int status) {
        for (auto it = m_list.entries.begin(); it != m_list.entries.end(); ++it)
            if (it->id == status) {
                m_list.entries.erase(it);
                return;
            }
    }
    std::vector<int> Statuses() const {
        std::vector<int> ids;
        for (const Status& s : m_list.entries) ids.push_back(s.id);
        return ids;
    }
    // The count the list reports from now on, whatever it holds (a count past its entries
    // answers null for those indexes); ClearReportedCount goes back to its real size.
    void SetReportedCount(int count) {
        m_list.countSet = true;
        m_list.reportedCount = count;
    }
    void ClearReportedCount() { m_list.countSet = false; }

    // ---- IClientThing ----
    void Release() override {}
    int Reserved1() override { return 0; }
    ThingId GetId() override { return id; }
    int GetMapId() override { return mapId; }
    int Reserved4() override { return 0; }
    POINT GetTile() override { return tile; }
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
    CItemObj* GetViewItem() override {
        ++itemQueries;
        return item;
    }
    int Reserved22() override { return 0; }
    const char* GetInfoText() override { return infoText; }
    int Reserved24() override { return 0; }
    int Query(int query) override { return query == THING_QUERY_HIDE_VIEW ? hideView : 0; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    int Reserved28() override { return 0; }
    int Reserved29() override { return 0; }
    void* GetPart(int part) override {
        ++partQueries;
        if (part == THING_PART_STATUS && hasStatusList) return static_cast<IThingStatusList*>(&m_list);
        return nullptr;
    }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    int Reserved36() override { return 0; }
    int Reserved37() override { return 0; }
    int Reserved38() override { return 0; }
    LONGLONG GetIdentityValue() override { return identity; }
    int HasTopText() override { return topText; }

private:
    struct Status final : IThingStatus {
        explicit Status(int status) : id(status) {}
        int Reserved0() override { return 0; }
        int GetStatusId() override { return id; }
        int id;
    };
    struct StatusList final : IThingStatusList {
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
        int GetCount() override { return countSet ? reportedCount : int(entries.size()); }
        IThingStatus* GetEntry(int index) override {
            if (index < 0 || size_t(index) >= entries.size()) return nullptr;
            return &entries[size_t(index)];
        }
        std::vector<Status> entries;
        bool countSet = false;
        int reportedCount = 0;
    };
    StatusList m_list;
};

}  // namespace testsupport

#endif
