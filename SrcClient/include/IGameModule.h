// The game module of PlayCore.dll. It hands back no interface: the module hooks itself into
// CGlobal when created.
#ifndef CLIENT_INCLUDE_IGAMEMODULE_H
#define CLIENT_INCLUDE_IGAMEMODULE_H

class CGlobal;

// Export of PlayCore.dll: (version 2, global) -> nonzero on success.
typedef int (*PFN_CreateGameModule)(int version, CGlobal* global);

#endif
