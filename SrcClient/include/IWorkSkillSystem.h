// The work-skill system of CraftLink.dll, reached through IGlobal::GetWorkSkillSystem.
#ifndef CLIENT_INCLUDE_IWORKSKILLSYSTEM_H
#define CLIENT_INCLUDE_IWORKSKILLSYSTEM_H

class CGlobal;

struct IWorkSkillSystem {
    // slot 0
    virtual void Release() = 0;
};

// Export of CraftLink.dll: (out system, global, 0) -> nonzero on success.
typedef int (*PFN_CreateWorkSkillSystemObject)(IWorkSkillSystem** out, CGlobal* global, int reserved);

#endif
