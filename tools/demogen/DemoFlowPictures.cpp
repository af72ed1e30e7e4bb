/*
 * Builds the demo's floating pictures: one fixed list of ids drives both the records appended to
 * the view data and the badge animation made on request. A badge is painted as palette indices,
 * encoded into a single frame and wrapped as a palette animation. The caller's buffer is swapped
 * in last, so a failed encoding leaves it as it was.
 */
#include "DemoFlowPictures.h"

#include "AniWriter.h"
#include "RleWriter.h"

#include <algorithm>
#include <string>

namespace demogen {

namespace {

const int kBadgeWidth = 22;
const int kBadgeHeight = 18;

}  // namespace

const std::vector<int>& DemoFlowPictureIds() {
    static const std::vector<int> ids = {10145, 10146, 10147, 10148, 10149, 10150, 10151, 10153, 10154, 10155, 10156,
                                         10157, 10158, 10159, 10160, 10163, 10164, 10165, 10166, 10167, 10168, 10170,
                                         10171, 10173, 10175, 10176, 10177, 10179, 10180, 10181, 10182, 10183, 10184,
                                         10185, 10186, 10187, 10188, 10189, 10190, 10191, 10192, 10193};
    return ids;
}

void AddDemoFlowPictureRecords(ViewDataDef* data) {
    if (!data) return;
    for (int id : DemoFlowPictureIds())
        data->magics.push_back(
            KeyedDef{"magic", id, {{"Anchor", {kBadgeWidth / 2, kBadgeHeight / 2}}, {"Delay", {30}}}});
}

bool DemoFlowPictureAnimation(int id, std::vector<uint8_t>* out) {
    const std::vector<int>& ids = DemoFlowPictureIds();
    if (!out || std::find(ids.begin(), ids.end(), id) == ids.end()) return false;
    aniwriter::MfpContent content;
    content.type = aniwriter::kTypeMfpPalette;
    // Index 1 the rim, 2 the face (a hue of the id), 3 the mark.
    const int n = id - 10145;
    // Packs a 5-6-5 colour. For id 10145 n is 0 and the parts are 0, 20 and 31, giving 0x029F. The
    // green step 13 is odd, so ids less than 64 apart never share a face colour.
    const uint16_t face = uint16_t((((n * 7) % 32) << 11) | (((n * 13 + 20) % 64) << 5) | ((31 - n % 32) & 31));
    content.palette = {0, 0x2104, face, 0xFFFF};
    rlewriter::IndexedPicture p;
    p.width = kBadgeWidth;
    p.height = kBadgeHeight;
    p.key = 0;
    p.indices.assign(size_t(p.width) * size_t(p.height), 0);
    const double cx = (kBadgeWidth - 1) / 2.0, cy = (kBadgeHeight - 1) / 2.0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy, d = dx * dx + dy * dy;
            uint8_t v = 0;
            // The ellipse test works on scaled distances: pixel (1, 8) has d of about 0.82 and is
            // rim, while (0, 8) has about 1.003 and keeps index 0, the key.
            if (d <= 1.0) v = d > 0.7 ? 1 : 2;
            if (v == 2 && ((x + y + n) % 5 == 0)) v = 3;
            p.indices[size_t(y) * size_t(p.width) + size_t(x)] = v;
        }
    aniwriter::Frame frame;
    std::string error;
    if (!aniwriter::MakeFrame(p, 0, 0, &frame, &error)) return false;
    content.frames.push_back(frame);
    std::vector<uint8_t> bytes;
    if (!aniwriter::BuildMfp(content, &bytes, &error)) return false;
    out->swap(bytes);
    return true;
}

}  // namespace demogen
