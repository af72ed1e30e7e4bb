// The client world: registration, the thing map, the five server-message handlers at their
// length limits, the three event sinks, the colour routines.
#include "ClientWorldTestSupport.h"

#include "CClientWorld.h"
#include "FakeClientThing.h"
#include "ITimerAxis.h"
#include "test_paths.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using cwtest::Journal;
using cwtest::MessageBoxes;

namespace {

// Gives the unparameterised tests a suite name of their own; each one starts with the world
// already created by SetUp.
class ClientWorldTest : public cwtest::WorldTest {};

// ---- creation -------------------------------------------------------------------------------

TEST_F(ClientWorldTest, CreateRegistersFiveHandlersAndThreeSinksInOrder) {
    // The test does not call Create itself: SetUp did so after clearing the journal, so the
    // entries read here are the ones that call left.
    std::vector<std::string> handlers = Journal("Pilot", "RegisterHandler");
    ASSERT_EQ(handlers.size(), 5u);
    const char* subs[] = {"sub=5", "sub=1", "sub=2", "sub=4", "sub=11"};
    for (size_t i = 0; i < 5; ++i) {
        // The space after the 5 keeps a longer number such as main=50 from matching.
        EXPECT_NE(handlers[i].find("main=5 "), std::string::npos) << handlers[i];
        EXPECT_NE(handlers[i].find(subs[i]), std::string::npos) << handlers[i];
    }
    std::vector<std::string> subscriptions = Journal("SignalBus", "Subscribe");
    ASSERT_EQ(subscriptions.size(), 3u);
    const char* events[] = {"event=4257 type=3 source=0 by=CClientWorld::Create",
                            "event=4263 type=3 source=0 by=CClientWorld::Create",
                            "event=2 type=13 source=0 by=CClientWorld::Create"};
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(subscriptions[i].find(events[i]), std::string::npos) << subscriptions[i];
    // The two times can be compared for equality because SetUp put the clock under manual control
    // and nothing here moves it.
    EXPECT_EQ(g_Global.m_dwMapLoadTime, g_Global.m_TimerAxisHelper.GetAxis()->GetTime());
}

// ---- thing map ------------------------------------------------------------------------------

// A thing of the test's own; its release may take other things out of the map.
class LocalThing final : public testsupport::FakeClientThing {
public:
    // Without a map, Release only notes the id; the map is needed for a thing that takes itself or
    // others out.
    LocalThing(DWORD low, DWORD high, std::vector<DWORD>* released, IThingMap* map = nullptr)
        : FakeClientThing(ThingId{low, high}), m_released(released), m_map(map) {}
    // Notes the low half of the id, then removes the victim before the thing itself, so the map
    // shrinks by up to two entries during one release. It does not delete the object, which stays
    // with the test that made it.
    void Release() override {
        m_released->push_back(id.low);
        if (m_map && m_victim) m_map->Remove(m_victim);
        if (m_map) m_map->Remove(this);
    }

    // Has an effect only when the thing was given a map.
    IClientThing* m_victim = nullptr;

private:
    std::vector<DWORD>* m_released;
    IThingMap* m_map;
};

// The things live on the stack and note each Release in the shared list, so the empty list at the
// end proves that neither removal nor Clear releases anything.
TEST(ThingMapTest, AddFindRemoveAndGetAll) {
    std::vector<DWORD> released;
    CThingMap map;
    LocalThing a(1, 7, &released), b(2, 7, &released), sameIdAsA(1, 7, &released), otherHigh(1, 8, &released);
    EXPECT_EQ(map.Add(&a), 1);
    EXPECT_EQ(map.Add(&b), 1);
    EXPECT_EQ(map.Add(&sameIdAsA), 0);
    EXPECT_EQ(map.Add(nullptr), 0);
    EXPECT_EQ(map.Add(&otherHigh), 1);  // both halves make the id
    EXPECT_EQ(map.Find(1, 7), &a);
    EXPECT_EQ(map.Find(1, 8), &otherHigh);
    EXPECT_EQ(map.Find(3, 7), nullptr);
    // Kept as a reference, not a copy, so that the later checks see the removals through it: three
    // entries, then one after b and a have gone.
    std::vector<IClientThing*>& all = map.GetAll();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(map.RemoveById(2, 7), 1);
    EXPECT_EQ(map.RemoveById(2, 7), 0);
    EXPECT_EQ(map.Remove(&sameIdAsA), 1);  // removes by id: a's entry
    // Callers may hold on to the vector: GetAll still hands out the same one after entries have
    // been removed.
    EXPECT_EQ(&map.GetAll(), &all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], &otherHigh);
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_TRUE(released.empty());
}

TEST(ThingMapTest, ReleaseAllToleratesReleasesThatRemoveThingsFromTheMap) {
    std::vector<DWORD> released;
    CThingMap map;
    std::vector<LocalThing*> things;
    // Release leaves the object allocated, so all six can be deleted at the end, whether or not
    // the map released them.
    for (DWORD i = 0; i < 6; ++i) things.push_back(new LocalThing(i, 0, &released, &map));
    // The first thing's release also takes another one out: that one is then never released
    // by the map (it is no longer in it), the others each exactly once.
    things[0]->m_victim = things[1];
    for (LocalThing* t : things) ASSERT_EQ(map.Add(t), 1);
    map.ReleaseAll();
    EXPECT_EQ(map.Count(), 0u);
    // Sorting brings equal ids together, since adjacent_find only compares neighbours.
    std::sort(released.begin(), released.end());
    EXPECT_TRUE(std::adjacent_find(released.begin(), released.end()) == released.end()) << "a thing released twice";
    // The count depends on the order of release: five if thing 0 goes before thing 1 and takes it
    // out, six if thing 1 has already had its turn.
    EXPECT_GE(released.size(), 5u);
    for (LocalThing* t : things) delete t;
}

// ---- (5,1) and (5,2) ------------------------------------------------------------------------

struct SyncCase {
    // One form of the thing-sync message: its sub number, and the journal names of the factory
    // call that creates a thing and the one that updates it.
    int sub;
    const char* create;
    const char* update;
};

// Runs each test below once for every message form, on a fresh world each time.
class SyncTest : public cwtest::WorldTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncTest, LengthLimitsCreateThenUpdate) {
    const SyncCase& k = GetParam();
    // Short payloads: nothing asked of the factory.
    EXPECT_EQ(c.deliver(5, k.sub, nullptr, 20), 0);
    // One byte less than the 12-byte header.
    EXPECT_EQ(Sync(k.sub, 10, 1, 3, "", 11), 0);
    EXPECT_EQ(StandInCallCount("EntityLink", k.create), 0);
    // Exactly 12 bytes: a thing with an empty body.
    EXPECT_EQ(Sync(k.sub, 10, 1, 3, "", 12), 1);
    std::vector<std::string> made = Journal("EntityLink", k.create);
    ASSERT_EQ(made.size(), 1u);
    // The journal prints the id as high:low, while Sync and Find take the low half first, so low
    // 10 and high 1 read as 1:10. With no body there is no first byte, shown as -1.
    EXPECT_EQ(made[0], "kind=3 id=1:10 length=0 first=-1");
    ASSERT_NE(World().GetThingMap()->Find(10, 1), nullptr);
    // The same id again: updated, not created.
    EXPECT_EQ(Sync(k.sub, 10, 1, 3, std::string("\x09xyz", 4)), 1);
    EXPECT_EQ(StandInCallCount("EntityLink", k.create), 1);
    std::vector<std::string> updates = Journal("EntityLink", k.update);
    ASSERT_EQ(updates.size(), 1u);
    // The factory sees only the body: the 4 bytes after the header, the first of them 9.
    EXPECT_EQ(updates[0], "id=1:10 length=4 first=9");
    // The two forms must not be mixed: the update call of the other form has to stay unused.
    EXPECT_EQ(StandInCallCount("EntityLink", strcmp(k.update, "Update") == 0 ? "UpdateEx" : "Update"), 0);
    // Another id: a second thing; the body from offset 12 on.
    EXPECT_EQ(Sync(k.sub, 11, 1, 4, std::string("\x05\x06", 2)), 1);
    EXPECT_EQ(Journal("EntityLink", k.create).back(), "kind=4 id=1:11 length=2 first=5");
    EXPECT_EQ(World().GetThingMap()->GetAll().size(), 2u);
    // No game-side creature stands behind the stand-in's things: no status list, no part.
    IClientThing* thing = World().GetThingMap()->Find(11, 1);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetPart(THING_PART_STATUS), nullptr);
    EXPECT_EQ(thing->GetPart(0), nullptr);
    EXPECT_FALSE(ThingHasStatus(thing, 0));
}

TEST_P(SyncTest, NullFactoryResultMissingFactoryOrWorldAnswerZero) {
    const SyncCase& k = GetParam();
    // Makes the factory answer null. The call itself is still journalled, which is why the count
    // at the end is 1 and not 0.
    c.setCreateNull(1);
    EXPECT_EQ(Sync(k.sub, 1, 0, 1, "ab"), 0);
    EXPECT_EQ(World().GetThingMap()->GetAll().size(), 0u);
    c.setCreateNull(0);

    // Kept so that the real factory can be put back before the next check, which must fail for
    // want of a world alone.
    IClientThingFactory* factory = g_Global.m_pThingFactory;
    g_Global.m_pThingFactory = nullptr;
    EXPECT_EQ(Sync(k.sub, 1, 0, 1, "ab"), 0);
    g_Global.m_pThingFactory = factory;

    g_Global.m_pClientWorld = nullptr;
    EXPECT_EQ(Sync(k.sub, 1, 0, 1, "ab"), 0);
    g_Global.m_pClientWorld = &World();
    EXPECT_EQ(StandInCallCount("EntityLink", k.create), 1);  // only the null answer
}

// The id in the message and the id the new thing reports can differ, so the lookup before creation
// does not rule out a clash when the thing is added.
TEST_P(SyncTest, NewThingWithTakenIdIsReleasedNotLeaked) {
    const SyncCase& k = GetParam();
    ASSERT_EQ(Sync(k.sub, 1, 0, 1, ""), 1);
    // Kept to show later that the entry is still this very object and not a replacement with the
    // same id.
    IClientThing* first = World().GetThingMap()->Find(1, 0);
    // The factory hands out a thing that reports the id already present.
    c.setIdOverride(1, 1, 0);
    // No thing 2 is in the map, so one is created; it reports id 1, the map refuses it, and the
    // message is answered 0.
    EXPECT_EQ(Sync(k.sub, 2, 0, 1, ""), 0);
    EXPECT_EQ(World().GetThingMap()->Find(1, 0), first);
    EXPECT_EQ(World().GetThingMap()->Find(2, 0), nullptr);
    // Of the two things made, only the first is alive; the single release below belongs to the
    // refused one.
    EXPECT_EQ(c.thingCount(), 1);
    EXPECT_EQ(StandInCallCount("EntityLink", "ThingRelease"), 1);
}

// Sub 1 goes with the plain factory calls and sub 2 with the Ex calls.
INSTANTIATE_TEST_SUITE_P(Forms, SyncTest,
                         ::testing::Values(SyncCase{1, "CreateThing", "Update"}, SyncCase{2, "CreateThingEx", "UpdateEx"}));

// ---- (5,5) ----------------------------------------------------------------------------------

TEST_F(ClientWorldTest, ThingMessageLengthLimits) {
    // The thing that the cases below address: low 5, high 2.
    ASSERT_EQ(Sync(1, 5, 2, 1, ""), 1);
    // The body starts with a two-byte message number, low byte first: 0x22 0x01 is 0x0122, or 290.
    // What follows from offset 10 goes to the thing, so the five-byte body leaves 3 bytes, the
    // first being 7.
    struct Case {
        std::string body;  // after the 8-byte id
        DWORD low;
        int answer;
        const char* seen;  // the thing's journal line, or null
    } cases[] = {
        {std::string("\x21", 1), 5, 0, nullptr},                                   // 9 bytes
        {std::string("\x21\x00", 2), 5, 1, "id=2:5 message=33 length=0 first=-1"},  // exactly 10
        {std::string("\x22\x01\x07\x08\x09", 5), 5, 1, "id=2:5 message=290 length=3 first=7"},
        {std::string("\x21\x00\x01", 3), 6, 0, nullptr},  // no such thing
    };
    for (const Case& k : cases) {
        // Clears the journal so that each case sees its own entries only; the thing made above
        // stays in the map.
        StandInReset();
        std::string payload(8, '\0');
        // The high half is the same in every case, so low 6 alone makes the id unknown.
        DWORD high = 2;
        memcpy(&payload[0], &k.low, 4);
        memcpy(&payload[4], &high, 4);
        payload += k.body;
        EXPECT_EQ(c.deliver(5, 5, payload.data(), int(payload.size())), k.answer) << payload.size();
        std::vector<std::string> seen = Journal("EntityLink", "OnMessage");
        if (k.seen) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], k.seen);
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
    EXPECT_EQ(c.deliver(5, 5, nullptr, 10), 0);
    // The payload below would be accepted with a world in place, so the 0 comes from the missing
    // world.
    g_Global.m_pClientWorld = nullptr;
    // The length is given because the literal holds zero bytes, at the first of which the string
    // would otherwise end.
    std::string payload("\x05\0\0\0\x02\0\0\0\x21\0", 10);
    EXPECT_EQ(c.deliver(5, 5, payload.data(), 10), 0);
    g_Global.m_pClientWorld = &World();
}

// ---- releasing things -----------------------------------------------------------------------

TEST_F(ClientWorldTest, ReleaseThingsReleasesEveryThingOnce) {
    // The ids run from 0 to 19 in the low half and share the high half 9, so the map holds twenty
    // separate entries.
    for (DWORD i = 0; i < 20; ++i) ASSERT_EQ(Sync(1, i, 9, 1, ""), 1);
    ASSERT_EQ(c.thingCount(), 20);
    World().ReleaseThings();  // each thing also takes itself out of the map as it goes
    EXPECT_EQ(c.thingCount(), 0);
    // Twenty releases for twenty things: with none left alive, none was skipped and none released
    // twice.
    EXPECT_EQ(StandInCallCount("EntityLink", "ThingRelease"), 20);
    EXPECT_EQ(World().GetThingMap()->GetAll().size(), 0u);
}

TEST_F(ClientWorldTest, ReleaseThingsWithKeepFlagForgetsThem) {
    for (DWORD i = 0; i < 3; ++i) ASSERT_EQ(Sync(2, i, 0, 1, ""), 1);
    // A copy is needed here, since ReleaseThings empties the map's own vector and these pointers
    // are then the only way to reach the things.
    std::vector<IClientThing*> things = World().GetThingMap()->GetAll();
    World().SetKeepFlag(1);
    World().ReleaseThings();
    EXPECT_EQ(World().GetThingMap()->GetAll().size(), 0u);
    EXPECT_EQ(StandInCallCount("EntityLink", "ThingRelease"), 0);
    // Forgotten by the map but still alive. They have to be released before the test ends, or
    // TearDown would report them as left over.
    EXPECT_EQ(c.thingCount(), 3);
    World().SetKeepFlag(0);
    for (IClientThing* t : things) t->Release();  // the owner elsewhere ends them
}

// ---- (5,4) ----------------------------------------------------------------------------------

std::string EnterPayload(DWORD kind, DWORD mapId, DWORD x, DWORD y) {
    // Four 32-bit values in the order kind, map id, x, y: 16 bytes, the least that the handler
    // accepts.
    std::string p(16, '\0');
    memcpy(&p[0], &kind, 4);
    memcpy(&p[4], &mapId, 4);
    memcpy(&p[8], &x, 4);
    memcpy(&p[12], &y, 4);
    return p;
}

TEST_F(ClientWorldTest, EnterMapShortOrOtherKind) {
    std::string p = EnterPayload(1, 7, 1, 1);
    // One byte short of the four values.
    EXPECT_EQ(c.deliver(5, 4, p.data(), 15), 0);
    EXPECT_EQ(c.deliver(5, 4, nullptr, 16), 0);
    // Both kinds are answered 1 with no message box and with the controller still bound, unlike
    // the failed entry of kind 1 in the next test.
    for (DWORD kind : {0u, 2u}) {
        p = EnterPayload(kind, 7, 1, 1);
        EXPECT_EQ(c.deliver(5, 4, p.data(), 16), 1);
    }
    EXPECT_EQ(StandInCallCount("TerrainPane", nullptr), 0);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_NE(g_MapViewHelper.Controller().Get(), nullptr);
}

TEST_F(ClientWorldTest, FailedEnterMapShowsBothTextsAndReleasesControllerAfterDispatch) {
    // Not a real window, just a value to recognise: the second box must carry it as its owner,
    // while the first has none.
    g_Global.m_hWnd = reinterpret_cast<HWND>(0x1234);
    // Gives the world one thing, so that the count of 0 after the failure shows a release and not
    // an empty start.
    ASSERT_EQ(Sync(1, 1, 0, 1, ""), 1);
    std::string p = EnterPayload(1, 77, 3, 4);  // no configuration manager: the map is unknown
    EXPECT_EQ(c.deliver(5, 4, p.data(), 20), 0);

    std::vector<cwtest::MessageBoxRecord> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "地图载入失败:MapID = 77,请确保资源更新完整");
    EXPECT_EQ(boxes[0].caption, "地图载入失败!");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, unsigned(MB_OK));
    EXPECT_EQ(boxes[1].text, "地图载入失败:MapID = 77, x = 3, y = 4");
    EXPECT_EQ(boxes[1].caption, "载入地图失败");
    EXPECT_EQ(boxes[1].owner, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(boxes[1].type, unsigned(MB_ICONWARNING));

    // The world's things and the item factory are gone; the controller waits for its
    // dispatch to return.
    EXPECT_EQ(c.thingCount(), 0);
    EXPECT_EQ(g_Global.m_pClientWorld, nullptr);
    EXPECT_EQ(g_Global.m_pItemFactory, nullptr);
    // The failure is handled inside the controller's own dispatch, with its code still on the call
    // stack. Releasing it there would pull it away from under the return, so the release is only
    // marked as pending.
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 0);
    EXPECT_TRUE(g_MapViewHelper.IsControllerReleasePending());
    ASSERT_NE(g_MapViewHelper.Controller().Get(), nullptr);

    // A second entry the let-go controller still delivers in the same dispatch is refused
    // without a try (no third box, nothing loaded without the item factory).
    EXPECT_EQ(c.deliver(5, 4, p.data(), 20), 0);
    EXPECT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(g_Global.m_pMapView, nullptr);

    // The dispatch has returned by now, so the release that was put off can be carried out; the
    // counts below show it happens once and outside any dispatch.
    g_MapViewHelper.ReleaseDeferred();
    EXPECT_EQ(g_MapViewHelper.Controller().Get(), nullptr);
    EXPECT_FALSE(g_MapViewHelper.IsControllerReleasePending());
    EXPECT_EQ(StandInCallCount("Pilot", "Release"), 1);
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 0);
    g_Global.m_hWnd = nullptr;
}

TEST_F(ClientWorldTest, ReleaseOutsideDispatchReleasesControllerAtOnce) {
    // No message is being delivered here, so nothing is put off and the pending flag stays clear.
    g_MapViewHelper.Release();
    EXPECT_EQ(g_MapViewHelper.Controller().Get(), nullptr);
    EXPECT_FALSE(g_MapViewHelper.IsControllerReleasePending());
}

// ---- (5,11) ---------------------------------------------------------------------------------

std::vector<std::pair<std::string, DWORD>> g_commands;

// Stands in for the application's command function. As a plain function it has no object to write
// to, hence the global list; the text is copied at once into a string, so the list does not depend
// on the handler's buffer.
int RecordCommand(int id, INT_PTR text, INT_PTR colour) {
    EXPECT_EQ(id, 1115);
    g_commands.emplace_back(reinterpret_cast<const char*>(text), DWORD(colour));
    return 1;
}

TEST_F(ClientWorldTest, PlayTimeTextIsReadWithinItsPayload) {
    // The list is global and would otherwise carry over entries from an earlier run.
    g_commands.clear();
    g_pfnAppCommand = RecordCommand;
    // The first 12 bytes are not part of the text. Filling them with a visible value would show up
    // in the recorded text if reading began too early.
    std::string p(12, '\x7f');
    p += "时间到";
    p.resize(140, '\0');
    // The full size is 140 bytes: 12 in front and 128 of text. One byte less is refused.
    EXPECT_EQ(c.deliver(5, 11, p.data(), 139), 0);
    EXPECT_EQ(c.deliver(5, 11, nullptr, 140), 0);
    EXPECT_EQ(c.deliver(5, 11, p.data(), 140), 1);
    // An unterminated text ends at the payload's end: 128 bytes.
    std::string full(12, '\0');
    full += std::string(128, 'A');
    EXPECT_EQ(c.deliver(5, 11, full.data(), int(full.size())), 1);
    // Only the two accepted messages reached the command; the short and the null one left no
    // entry.
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[0].first, "时间到");
    EXPECT_EQ(g_commands[0].second, 0xFFD02Du);
    EXPECT_EQ(g_commands[1].first, std::string(128, 'A'));
    g_pfnAppCommand = nullptr;
    EXPECT_EQ(c.deliver(5, 11, p.data(), 140), 1);  // no application: still handled
}

// ---- events ---------------------------------------------------------------------------------

TEST_F(ClientWorldTest, ServerInfoEventOfExactly40Bytes) {
    // The log path is relative, so the scratch directory has to be in place before the first event
    // is sent.
    testsupport::ScratchDir scratch("serverinfo");  // the system log goes to Log\syslog.txt here
    PlatClockSetLocalTime(2024, 11, 1, 30, 23, 0, 1, 0);
    // A copy, because GetServerInfo returns a pointer to the live record, which could not show a
    // change by itself.
    ServerBaseInfo before = *World().GetServerInfo();
    // One byte more than a valid record, so that the length of 41 below stays inside the array.
    unsigned char bytes[41];
    // Leaves the 32-byte name without a terminator; the stored name must come out as 31 letters
    // and a closing zero.
    memset(bytes, 'N', sizeof bytes);
    int32_t id = 12, type = 3;
    // The record is the name in bytes 0 to 31, the server id at 32 and the type at 36, which makes
    // 40.
    memcpy(bytes + 32, &id, 4);
    memcpy(bytes + 36, &type, 4);
    // The answer 1 says only that a sink was reached, not that it took the data; the unchanged
    // record shows the refusal.
    for (int length : {39, 41, 0}) {
        EXPECT_EQ(c.send(4263, 3, bytes, length), 1);
        EXPECT_EQ(memcmp(World().GetServerInfo(), &before, sizeof before), 0) << length;
    }
    EXPECT_EQ(c.send(4263, 3, nullptr, 40), 1);
    EXPECT_EQ(memcmp(World().GetServerInfo(), &before, sizeof before), 0);
    EXPECT_EQ(c.send(4263, 3, bytes, 40), 1);
    ServerBaseInfo* info = World().GetServerInfo();
    EXPECT_EQ(std::string(info->name), std::string(31, 'N'));  // terminated within its 32 bytes
    EXPECT_EQ(info->serverId, 12);
    EXPECT_EQ(info->serverType, 3);
    EXPECT_EQ(c.send(4263, 4, bytes, 40), 0);  // another source type reaches no sink
    // The one record taken is in the system log, dated.
    std::string log;
    ASSERT_TRUE(testsupport::ReadFileBytes("Log\\syslog.txt", &log));
    // Comparing the whole file also shows that the refused events wrote no line.
    EXPECT_EQ(log, "2024-11-30 23:00:01 set server baseinfo: name:" + std::string(31, 'N') +
                       ", serverid:12, serverType:3\r\n");
}

TEST_F(ClientWorldTest, ChangeMapEventOfExactly16Bytes) {
    cwtest::FakeUIManager ui;
    // The map id comes last in the event but second in the stored request, so four different
    // values are used to reveal a mix-up.
    DWORD fields[4] = {21, 22, 23, 1234};  // a, b, c, map id
    // The length is right here, so the missing UI manager alone stops the request before it gets
    // to the loader.
    EXPECT_EQ(c.send(4257, 3, fields, 16), 1);  // no UI manager: nothing
    EXPECT_TRUE(m_Loader.calls.empty());
    g_Global.m_pUIManager = &ui;
    // The length must match exactly: one byte less and one byte more are both ignored, though the
    // event still reaches its sink.
    EXPECT_EQ(c.send(4257, 3, fields, 15), 1);
    EXPECT_EQ(c.send(4257, 3, fields, 17), 1);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(c.send(4257, 3, fields, 16), 1);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"0 171", "4 171 5", "4 90 0"}));
    EXPECT_EQ(c.inputEnabled(), 0);
    // The full client stores the request (a, map id, b, c) and sends it.
    EXPECT_EQ(m_Loader.calls, (std::vector<std::string>{"Store 21 1234 22 23", "Send"}));
}

TEST_F(ClientWorldTest, IgnoredEventDoesNothing) {
    // This is the third subscription made by Create, so the event is delivered and answered 1,
    // with or without data, yet leads to no loader call.
    EXPECT_EQ(c.send(2, 13, "x", 1), 1);
    EXPECT_EQ(c.send(2, 13, nullptr, 0), 1);
    EXPECT_TRUE(m_Loader.calls.empty());
}

// ---- colours --------------------------------------------------------------------------------

TEST(ColourTest, Rgb565BothWays) {
    // Packing drops the low 3, 2 and 3 bits, so 7,3,7 becomes 0. Unpacking fills them with the
    // lowest bits of the kept value: blue 44 is kept as 5 and returns as 5 * 8 + 5 = 45, or 0x2D,
    // and green 210 is kept as 52 and returns as 208, or 0xD0.
    struct Case {
        int r, g, b;
        WORD cell;
        DWORD rgb;
    } cases[] = {
        {0, 0, 0, 0x0000, 0x000000},
        {255, 255, 255, 0xFFFF, 0xFFFFFF},
        {255, 210, 44, 0xFE85, 0xFFD02D},
        {8, 4, 8, 0x0821, 0x090509},
        {7, 3, 7, 0x0000, 0x000000},
    };
    for (const Case& k : cases) {
        // A start value that none of the cases expects, so a cell left unwritten cannot pass.
        WORD cell = 0x5555;
        EXPECT_EQ(SetRgb565(&cell, k.r, k.g, k.b), k.cell);
        EXPECT_EQ(cell, k.cell);
        EXPECT_EQ(Rgb565To888(k.cell), k.rgb) << k.r << "," << k.g << "," << k.b;
    }
}

}  // namespace
