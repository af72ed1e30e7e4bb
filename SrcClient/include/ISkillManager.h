// The skill manager of AbilityLink.dll, CGlobal member m_pSkillManager.
#ifndef CLIENT_INCLUDE_ISKILLMANAGER_H
#define CLIENT_INCLUDE_ISKILLMANAGER_H

class CGlobal;

struct ISkillManager {
    // slots 0-10
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    // slot 11
    virtual void Release() = 0;
};

// Export of AbilityLink.dll: (version 1, out skill manager, global) -> nonzero on success.
typedef int (*PFN_CreateSkillManager)(int version, ISkillManager** out, CGlobal* global);

#endif
