// The game module: hands back no interface; its creation is journalled.
#include "StandIn.h"

#include "IGameModule.h"

MODULE_EXPORT int CreateGameModule(int version, CGlobal* global) {
    int mode = StandInFactory("PlayCore", "CreateGameModule", "version=%d global=0x%llx", version, StandInPtr(global));
    return mode == STANDIN_FAIL ? 0 : 1;
}
