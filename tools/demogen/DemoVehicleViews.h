// The mounts of the demo (Data\Scp\VehicleView.res): a two-part mount with parts on both sides
// of the rider and a shake (vehicle 1), a shape-change mount (2) and a mount that hides its
// rider (3). Their parts are demo monsters.
#ifndef TOOLS_DEMOGEN_DEMOVEHICLEVIEWS_H
#define TOOLS_DEMOGEN_DEMOVEHICLEVIEWS_H

#include "ViewData.h"

namespace demogen {

// Appends the demo's vehicle rows (one top-level node per vehicle, row = vehicle id).
void AddDemoVehicleViews(ViewDataDef* data);

}  // namespace demogen

#endif
