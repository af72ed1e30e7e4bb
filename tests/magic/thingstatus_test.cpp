// The status list of a thing's game-side creature (part THING_PART_STATUS) as the views and
// the skill kinds read it, over the suites' client thing.
#include "FakeClientThing.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

using testsupport::FakeClientThing;

TEST(ThingStatus, StatusListWalk) {
    FakeClientThing thing;
    EXPECT_FALSE(ThingHasStatus(&thing, 0)) << "an empty list";
    thing.SetStatuses({33322, 33314, 7});
    struct Case {
        int status;
        bool carried;
    };
    for (const Case& c : {Case{33322, true}, Case{7, true}, Case{33314, true}, Case{33315, false}, Case{0, false}})
        EXPECT_EQ(c.carried, ThingHasStatus(&thing, c.status)) << c.status;
    EXPECT_EQ(THING_PART_STATUS, 10);
    EXPECT_NE(nullptr, GetThingStatusList(&thing));
    EXPECT_EQ(nullptr, thing.GetPart(9));
    EXPECT_EQ(nullptr, thing.GetPart(-10));

    // A count past the entries: the missing entries are null and passed over.
    thing.SetReportedCount(10);
    EXPECT_TRUE(ThingHasStatus(&thing, 7));
    EXPECT_FALSE(ThingHasStatus(&thing, 8));
    // A count below 1 lists none.
    for (int count : {0, -1, INT32_MIN}) {
        thing.SetReportedCount(count);
        EXPECT_FALSE(ThingHasStatus(&thing, 7)) << count;
    }
    thing.ClearReportedCount();
    EXPECT_TRUE(ThingHasStatus(&thing, 7));
    thing.RemoveStatus(7);
    EXPECT_FALSE(ThingHasStatus(&thing, 7));

    // No list, no thing.
    thing.SetStatuses({7});
    thing.hasStatusList = false;
    EXPECT_EQ(nullptr, GetThingStatusList(&thing));
    EXPECT_FALSE(ThingHasStatus(&thing, 7));
    EXPECT_FALSE(ThingHasStatus(nullptr, 7));
    EXPECT_EQ(nullptr, GetThingStatusList(nullptr));
}

}  // namespace
