// A creation record of the demo data for every class of the view library's class-id table:
// what a test or a tool hands the item class factory to make each class over the demo tree.
//
//   class ids                 resource                                 mask
//   1, 5, 7, 8, 17, 19, 33    a rock (bmp pack)                        none
//   2, 9, 27, 29              a house (bmp pack, footprint block)      the house's footprint
//   3, 13, 32                 the torch (ani pack)                     none
//   4, 16                     the banner (ani pack, footprint block)   the banner's footprint
//   10                        a magic sprite (magic.res)               none
//   11, 23, 24                the first demo monster                   none
//   12                        the player's creature type               none
//
// Class 19 reads 8 bytes (resource id and its effect id, 0); the monsters 8 (id and no
// listener); the others 4.
#ifndef TOOLS_DEMOGEN_DEMOCLASSRECORDS_H
#define TOOLS_DEMOGEN_DEMOCLASSRECORDS_H

#include "ViewData.h"

#include <string>
#include <vector>

namespace demogen {

// The animated object with an occupancy mask (ani.rcf record with a footprint block).
const int kDemoBannerId = 12;

struct DemoClassRecord {
    int classId;
    std::string record;  // the creation record's bytes
    bool masked;         // its resource's record carries an occupancy mask block
};

// Every filled class id, in id order.
std::vector<DemoClassRecord> DemoClassRecords();

// The records only the class table needs (the banner), added to the view data.
void AddDemoClassRecordResources(ViewDataDef* data);

}  // namespace demogen

#endif
