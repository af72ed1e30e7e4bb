// The list of live objects of one kind: an object is found by the address of one of its bases
// while it is listed, and no longer once it is unlisted; an address that is no listed
// object's is none, and is never followed.
#include "LiveObjects.h"

#include <gtest/gtest.h>

#include <stdint.h>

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

}  // namespace
