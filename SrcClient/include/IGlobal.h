// IGlobal: the host's context interface, implemented by CGlobal. Every sibling module's
// factory and ViewCore's export receive the address of the one CGlobal; through IGlobal they
// reach the other modules' interfaces and the host's flags.
//
// The getters answer the interface the module's binder holds, or null while that module is
// not bound (before start-up reached it, after it was released, or when it failed to bind).
// IGlobal has no release operation: no module owns CGlobal. Main thread only.
#ifndef CLIENT_INCLUDE_IGLOBAL_H
#define CLIENT_INCLUDE_IGLOBAL_H

struct IColdTimeSystem;
struct ISoundSystem;
struct IChatClient;
struct IController;
struct IFriendClient;
struct IFriendClient2;
struct IFriendClient3;
struct IInteractClient;
struct IContainerMgr;
struct IPKSystem;
struct ITeamClient;
struct IStatusSystem;
struct IEffectFactory;
struct IMedicineClient;
struct IWorkSkillSystem;
struct INpcTradeClient;
struct IKeywordFilter;
struct IClanClient;
struct ILaunchInfo;
struct IAccountClient;
struct IResFileLoader;

struct IGlobal {
    // slot 0: the cool-down system of RechargeKit.dll
    virtual IColdTimeSystem* GetColdTimeSystem() = 0;
    // slot 1: the sound system of SoundKit.dll (null when sound failed to start)
    virtual ISoundSystem* GetSoundSystem() = 0;
    // slot 2: the chat client of TalkLink.dll
    virtual IChatClient* GetChatClient() = 0;
    // slot 3: the controller of Pilot.dll
    virtual IController* GetController() = 0;
    // slot 4: the first interface of BuddyLink.dll
    virtual IFriendClient* GetFriendClient() = 0;
    // slot 5: the interaction client of GestureLink.dll
    virtual IInteractClient* GetInteractClient() = 0;
    // slot 6: the container manager of BagLink.dll
    virtual IContainerMgr* GetContainerMgr() = 0;
    // slot 7: the PK system of DuelLink.dll
    virtual IPKSystem* GetPKSystem() = 0;
    // slot 8: the team client of PartyLink.dll
    virtual ITeamClient* GetTeamClient() = 0;
    // slot 9: the status-effect system of BuffLink.dll
    virtual IStatusSystem* GetStatusSystem() = 0;
    // slot 10: the effect factory of FxLink.dll
    virtual IEffectFactory* GetEffectFactory() = 0;
    // slot 11: the medicine client of PotionLink.dll
    virtual IMedicineClient* GetMedicineClient() = 0;
    // slot 12: the work-skill system of CraftLink.dll
    virtual IWorkSkillSystem* GetWorkSkillSystem() = 0;
    // slot 13: the NPC trade client of BarterLink.dll
    virtual INpcTradeClient* GetNpcTradeClient() = 0;
    // slot 14: the keyword filter of Censor.dll
    virtual IKeywordFilter* GetKeywordFilter() = 0;
    // slot 15: the clan client of GuildLink.dll
    virtual IClanClient* GetClanClient() = 0;
    // slot 16: the software cursor's output switch: while 0, neither the cursor thread draws
    // nor the frame tick presents frames to the window.
    virtual void EnableSoftCursor(int on) = 0;
    // slot 17: the process's launch information
    virtual ILaunchInfo* GetLaunchInfo() = 0;
    // slot 18: the second interface of BuddyLink.dll
    virtual IFriendClient2* GetFriendClient2() = 0;
    // slot 19: the platform account client of PassportLink.dll
    virtual IAccountClient* GetAccountClient() = 0;
    // slot 20: the third interface of BuddyLink.dll
    virtual IFriendClient3* GetFriendClient3() = 0;
    // slot 21: whether the zone-100 flag is exactly 1
    virtual bool IsZone100() = 0;
    // slot 22: stores host flag A; answers 1
    virtual int SetHostFlagA(int value) = 0;
    // slot 23
    virtual void SetZone100(int value) = 0;
    // slot 24
    virtual int GetZone100() = 0;
    // slot 25
    virtual void SetHostFlagB(int value) = 0;
    // slot 26
    virtual int GetHostFlagB() = 0;
    // slot 27: 1 for the 800x600 client, any other value for the 1024x768 client
    virtual int GetClientType() = 0;
    // slot 28
    virtual int GetHostFlagC() = 0;
    // slot 29
    virtual void SetHostFlagC(int value) = 0;
    // slot 30: the micro client's on-demand resource loader
    virtual IResFileLoader* GetResFileLoader() = 0;
};

#endif
