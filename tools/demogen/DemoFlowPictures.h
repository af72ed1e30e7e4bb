// The floating pictures of the demo: the magic.res records of the pictures the view library's
// floating-picture codes name (codes 135..216), and their animations: a small badge of one
// frame, coloured by the picture id.
#ifndef TOOLS_DEMOGEN_DEMOFLOWPICTURES_H
#define TOOLS_DEMOGEN_DEMOFLOWPICTURES_H

#include "ViewData.h"

#include <stdint.h>

#include <vector>

namespace demogen {

// The picture ids of the floating pictures (each named by one or two codes).
const std::vector<int>& DemoFlowPictureIds();
// Appends their magic.res records (anchor at the badge's centre, Delay 30).
void AddDemoFlowPictureRecords(ViewDataDef* data);
// The animation of a floating picture; false (out untouched) for another id.
bool DemoFlowPictureAnimation(int id, std::vector<uint8_t>* out);

}  // namespace demogen

#endif
