// The medicine client of PotionLink.dll, reached through IGlobal::GetMedicineClient. The host
// never releases it: the object lives as long as its library.
#ifndef CLIENT_INCLUDE_IMEDICINECLIENT_H
#define CLIENT_INCLUDE_IMEDICINECLIENT_H

class CGlobal;

struct IMedicineClient {
    // slot 0
    virtual int Reserved0() = 0;
};

// Export of PotionLink.dll: (version 2, global, out client) -> nonzero on success.
typedef int (*PFN_CreateMedicineClient)(int version, CGlobal* global, IMedicineClient** out);

#endif
