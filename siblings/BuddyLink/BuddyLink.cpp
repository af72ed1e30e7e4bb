// The friend client: three plain interfaces from one factory. In mode STANDIN_PARTIAL the
// third one is left out.
#include "StandIn.h"

#include "IFriendClient.h"

namespace {

// The three clients are separate objects, each released on its own. Each passes its own name to
// Destroy, so that the releases can be told apart.
class CFriendClient : public IFriendClient, public CStandInObject {
public:
    CFriendClient() : CStandInObject("BuddyLink") {}
    void Release() override { Destroy("Release1"); }
};

class CFriendClient2 : public IFriendClient2, public CStandInObject {
public:
    CFriendClient2() : CStandInObject("BuddyLink") {}
    void Release() override { Destroy("Release2"); }
};

class CFriendClient3 : public IFriendClient3, public CStandInObject {
public:
    CFriendClient3() : CStandInObject("BuddyLink") {}
    void Release() override { Destroy("Release3"); }
    STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20) STANDIN_R(21) STANDIN_R(22) STANDIN_R(23) STANDIN_R(24) STANDIN_R(25) STANDIN_R(26) STANDIN_R(27)
    int GetMorale(LONGLONG identity) override {
        (void)identity;
        // The same answer for any identity.
        return 0;
    }
};

}  // namespace

MODULE_EXPORT int CreateFriendClient(int version, CGlobal* global, IFriendClient** first, IFriendClient2** second,
                                     IFriendClient3** third) {
    // Called before the pointers are checked, so refused calls reach StandInFactory too.
    int mode = StandInFactory("BuddyLink", "CreateFriendClient", "version=%d global=0x%llx", version, StandInPtr(global));
    // Tested before anything is created, so a refusal leaves all three out pointers as they were.
    if (!first || !second || !third || mode == STANDIN_FAIL) return 0;
    *first = new CFriendClient();
    *second = new CFriendClient2();
    // In partial mode *third is not written and the call still returns 1, so a caller should set
    // it to null beforehand to notice the gap.
    if (mode != STANDIN_PARTIAL) *third = new CFriendClient3();
    return 1;
}
