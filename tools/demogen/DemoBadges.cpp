/*
 * Supplies the two demo badges, both as records in the view data and as .sfp pictures drawn on
 * request, with the ids and the size shared so that record and picture agree.
 */
#include "DemoBadges.h"

#include "DemoDrawing.h"
#include "RleWriter.h"

#include <string>

namespace demogen {

namespace {

const int kBadgeIds[2] = {3221, 3222};
const int kBadgeSize = 14;

}  // namespace

void AddDemoBadges(ViewDataDef* data) {
    for (int id : kBadgeIds)
        data->statics.push_back({id, kBadgeSize / 2, kBadgeSize / 2, 0, 0, 0, 0, std::string()});
}

std::vector<uint8_t> DemoBadgePicture(int id) {
    using namespace drawing;
    if (id != kBadgeIds[0] && id != kBadgeIds[1]) return {};
    // A round shield: gold for the first badge, silver for the second, with a dark rim.
    Canvas c(kBadgeSize, kBadgeSize);
    // With r = 7 the rim disc has radius 6.5 and the face 5, so a ring about 1.5 pixels wide stays
    // visible. The rim must be drawn first or it would cover the face.
    const double r = kBadgeSize / 2.0;
    c.Disc(r, r, r - 0.5, r - 0.5, 66);
    c.Disc(r, r, r - 2, r - 2, id == kBadgeIds[0] ? 48 : 20);
    c.Outline();
    const std::vector<uint16_t> palette =
        id == kBadgeIds[0] ? ShadesPalette(250, 200, 40, 200, 60, 40) : ShadesPalette(200, 200, 210, 40, 60, 200);
    std::vector<uint8_t> out;
    std::string error;
    rlewriter::BuildSfp(c.pic, palette.data(), int(palette.size()), &out, &error);
    return out;
}

}  // namespace demogen
