// The effect factory of FxLink.dll, reached through IGlobal::GetEffectFactory (the
// configuration manager asks it for the property of an attribute id).
#ifndef CLIENT_INCLUDE_IEFFECTFACTORY_H
#define CLIENT_INCLUDE_IEFFECTFACTORY_H

class CGlobal;

struct IEffectFactory {
    // slot 0
    virtual void Release() = 0;
    // slots 1-2
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    // slot 3: the property id an attribute id adds to
    virtual int GetPropertyId(int attributeId) = 0;
    // slot 4: the value an attribute id adds
    virtual int GetPropertyValue(int attributeId) = 0;
};

// Export of FxLink.dll: (out factory, global, 0) -> nonzero on success.
typedef int (*PFN_CreateEffectFactory)(IEffectFactory** out, CGlobal* global, int reserved);

#endif
