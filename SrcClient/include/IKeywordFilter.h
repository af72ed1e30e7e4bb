// The keyword filter of Censor.dll, reached through IGlobal::GetKeywordFilter. The host never
// releases it.
#ifndef CLIENT_INCLUDE_IKEYWORDFILTER_H
#define CLIENT_INCLUDE_IKEYWORDFILTER_H

class CGlobal;

struct IKeywordFilter {
    // slot 0
    virtual int Reserved0() = 0;
};

// Export of Censor.dll: (out filter) -> nonzero on success.
typedef int (*PFN_CreateKeywordFilter)(IKeywordFilter** out);

#endif
