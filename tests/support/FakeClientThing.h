// A client thing for view tests: it stands on a tile the test sets and carries the statuses
// the test gives it (its view status list); every other operation answers plainly.
#ifndef CLIENT_TESTS_SUPPORT_FAKECLIENTTHING_H
#define CLIENT_TESTS_SUPPORT_FAKECLIENTTHING_H

#include "IClientThing.h"

#include <vector>

namespace testsupport {

class FakeStatus final : public IThingStatus {
public:
    explicit FakeStatus(int id) : m_id(id) {}
    int Reserved0() override { return 0; }
    int GetStatusId() override { return m_id; }

private:
    int m_id;
};

class FakeStatusList final : public IThingStatusList {
public:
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
    int GetCount() override { return int(statuses.size()); }
    IThingStatus* GetAt(int i) override { return unsigned(i) < statuses.size() ? &statuses[size_t(i)] : nullptr; }
    std::vector<FakeStatus> statuses;
};

class FakeClientThing final : public IClientThing {
public:
    POINT tile = {0, 0};
    FakeStatusList list;
    int listQueries = 0;
    int lastListKind = -1;
    // The statuses of the view list (replacing what it held).
    void SetStatuses(const std::vector<int>& ids) {
        list.statuses.clear();
        for (int id : ids) list.statuses.emplace_back(id);
    }

    void Release() override {}
    int Reserved1() override { return 0; }
    ThingId GetId() override { return ThingId{7, 0}; }
    int Reserved3() override { return 0; }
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
    CItemObj* GetViewItem() override { return nullptr; }
    int Reserved22() override { return 0; }
    const char* GetInfoText() override { return nullptr; }
    int Reserved24() override { return 0; }
    int Reserved25() override { return 0; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    int Reserved28() override { return 0; }
    int Reserved29() override { return 0; }
    IThingStatusList* GetStatusList(int kind) override {
        ++listQueries;
        lastListKind = kind;
        return kind == THING_STATUS_LIST_VIEW ? &list : nullptr;
    }
};

}  // namespace testsupport

#endif
