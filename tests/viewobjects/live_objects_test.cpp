// The list of live objects of one kind: an object is found by the address of one of its bases
// while it is listed, and no longer once it is unlisted; an address that is no listed
// object's is none, and is never followed.
#include "LiveObjects.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

struct Front {
    virtual ~Front() {}
    int front = 0;
};
struct Back {
    virtual ~Back() {}
    int back = 0;
};
// Back lies after Front in every Listed, at an offset other than 0.
struct Listed : Front, Back {
    int own = 0;
};

TEST(LiveObjectsTest, FoundByTheAddressOfABaseWhileListed) {
    Listed objects[4];
    for (Listed& o : objects) LiveObjects<Listed>::Add(&o);
    ASSERT_NE(static_cast<const void*>(static_cast<Back*>(&objects[0])), static_cast<const void*>(&objects[0]));
    for (Listed& o : objects) {
        EXPECT_EQ(&o, LiveObjects<Listed>::FindByBase(static_cast<const Back*>(&o)));
        EXPECT_EQ(&o, LiveObjects<Listed>::FindByBase(static_cast<const Front*>(&o)));
    }
    // Addresses that are no listed object's Back part: the object's own address, an object
    // never listed, one unlisted, none at all.
    Listed stranger;
    EXPECT_EQ(nullptr, LiveObjects<Listed>::FindByBase(reinterpret_cast<const Back*>(&objects[1])));
    EXPECT_EQ(nullptr, LiveObjects<Listed>::FindByBase(static_cast<const Back*>(&stranger)));
    LiveObjects<Listed>::Remove(&objects[2]);
    EXPECT_EQ(nullptr, LiveObjects<Listed>::FindByBase(static_cast<const Back*>(&objects[2])));
    EXPECT_EQ(&objects[3], LiveObjects<Listed>::FindByBase(static_cast<const Back*>(&objects[3])));
    EXPECT_EQ(nullptr, LiveObjects<Listed>::FindByBase(static_cast<const Back*>(nullptr)));
    // The lookup answers what a walk of the list answers.
    for (Listed* o : std::vector<Listed*>{&objects[0], &objects[1], &objects[2], &objects[3], &stranger}) {
        const Back* address = o;
        Listed* walked = LiveObjects<Listed>::Find([address](Listed* l) { return static_cast<const Back*>(l) == address; });
        EXPECT_EQ(walked, LiveObjects<Listed>::FindByBase(address));
    }
    for (Listed& o : objects) LiveObjects<Listed>::Remove(&o);
    EXPECT_EQ(nullptr, LiveObjects<Listed>::FindByBase(static_cast<const Back*>(&objects[0])));
}

struct Ended {
    int id = 0;
};

// Each end is guarded: the first one fails, and every other object is still ended and
// unlisted (the failing one too), by EndAll and by EndAllChosen (which leaves the objects it
// does not choose listed).
TEST(LiveObjectsTest, AnEndThatFailsDoesNotStopTheOthers) {
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "EndAllChosen" : "EndAll");
        Ended objects[4];
        for (Ended& o : objects) LiveObjects<Ended>::Add(&o);
        std::vector<Ended*> ended;
        auto end = [&ended](Ended* o) {
            ended.push_back(o);
            if (ended.size() == 1) throw std::runtime_error("the release failed");
            LiveObjects<Ended>::Remove(o);
        };
        Ended* kept = &objects[2];
        if (chosen)
            LiveObjects<Ended>::EndAllChosen([kept](Ended* o) { return o != kept; }, end);
        else
            LiveObjects<Ended>::EndAll(end);
        std::vector<Ended*> expected;
        for (Ended& o : objects)
            if (!chosen || &o != kept) expected.push_back(&o);
        std::sort(ended.begin(), ended.end());
        EXPECT_EQ(expected, ended) << "each ended once";
        Ended* left = LiveObjects<Ended>::Find([](Ended*) { return true; });
        EXPECT_EQ(chosen ? kept : nullptr, left);
        for (Ended& o : objects) LiveObjects<Ended>::Remove(&o);
    }
}

}  // namespace
