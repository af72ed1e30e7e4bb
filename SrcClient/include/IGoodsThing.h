// The things of goods and the containers that hold them, as the configuration manager reads the
// equipment a creature wears.
//
// A creature's containers are its part THING_PART_CONTAINERS (IClientThing::GetPart). A container
// hands out its items by position; an item names its goods' thing by the 64-bit thing id, and
// that thing, found in the client world's thing map, is an IGoodsThing.
//
// Things of goods are things of their own kind: where a creature's thing describes itself with a
// line of text (GetInfoText), a goods thing also answers the goods id, grade and attributes of
// the goods it stands for. Every other thing is not an IGoodsThing, so a thing id that names a
// creature is never read as goods.
#ifndef CLIENT_INCLUDE_IGOODSTHING_H
#define CLIENT_INCLUDE_IGOODSTHING_H

#include "IClientThing.h"

// The part number of a creature's containers (an IThingContainers).
#define THING_PART_CONTAINERS 28

// One attribute of goods (an extra attribute, or the goods' own).
struct IThingAttribute {
    // slots 0-5
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    // slot 6: the attribute id (the effect factory tells its property and value)
    virtual int GetAttributeId() = 0;
};

// One item of a container.
struct IContainerItem {
    // slot 0
    virtual int Reserved0() = 0;
    // slot 1: the id of the goods' thing
    virtual ThingId GetThingId() = 0;
};

// A container of a creature (its equipment, its bags).
struct IThingContainer {
    // slots 0-3
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4: the item at a position, or null when the position is empty or outside the container
    virtual IContainerItem* GetItem(int position) = 0;
};

// The containers of a creature (part THING_PART_CONTAINERS).
struct IThingContainers {
    // slots 0-22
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
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    virtual int Reserved21() = 0;
    virtual int Reserved22() = 0;
    // slot 23: the container named by a 16-byte identifier (four ints), or null
    virtual IThingContainer* GetContainer(int id0, int id1, int id2, int id3) = 0;
};

// The thing of goods. Its goods operations follow the thing's own ones.
struct IGoodsThing : IClientThing {
    // the goods id of the goods the thing stands for
    virtual int GetGoodsId() = 0;
    // extra attribute 0..9, or null when the goods have none there
    virtual IThingAttribute* GetExtraAttribute(int index) = 0;
    // the goods' grade
    virtual int GetGrade() = 0;
    // the goods' own attribute, or null
    virtual IThingAttribute* GetOwnAttribute() = 0;
};

// The containers part of a thing, or null (no thing, or no such part).
inline IThingContainers* GetThingContainers(IClientThing* thing) {
    return thing ? static_cast<IThingContainers*>(thing->GetPart(THING_PART_CONTAINERS)) : nullptr;
}

// The thing as goods, or null when it is no goods thing (or null).
inline IGoodsThing* AsGoodsThing(IClientThing* thing) { return dynamic_cast<IGoodsThing*>(thing); }

#endif
