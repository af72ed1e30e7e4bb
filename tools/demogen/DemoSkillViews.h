// The skill displays of the demo world: skill_view.res records for the plain attack and a
// skill of every kind of display (table 0, a record of two levels among them), view effects
// (table 1: revive 0, effects 1 and 6), status appearances (table 2: two auras, the four
// footprints), a record found only in SamsaraSkill_view.res, and the magic.res records they
// name (each drawn by a generated animation of the magic pack).
//
//   skill  kind                      magics
//   0      plain attack              -
//   4      general                   run 2301, explode 2302, be-hit 2307
//   5      general (Samsara only)    run 2315
//   7, 69  no show, none             -
//   8      single direction          projectile 2303, explode 2304 (two levels)
//   30     area units                unit 2305
//   23     units on one tile         unit 2305
//   92     arrow shower              -
//   94     directions over an area   projectile 2303, explode 2304
//   1, 6, 83, 1376  circles of 1, 5, 8 and the aimed one: 2306
//   225    circle by status          2308 under status 501, else 2306
//   222    single direction by status  2308 + 2309 under status 501, else 2303 + 2304
//   table 3, records 0..6: the monster marks, magics 2316..2322
#ifndef TOOLS_DEMOGEN_DEMOSKILLVIEWS_H
#define TOOLS_DEMOGEN_DEMOSKILLVIEWS_H

#include "ViewData.h"

namespace demogen {

// The statuses the status-checking skills test, and the demo's aura statuses.
const int kDemoStatusA = 501;
const int kDemoStatusB = 502;
// The monster marks of table 3: records 0..6, record r showing magic kDemoMarkMagic + r.
const int kDemoMarkRecords = 7;
const int kDemoMarkMagic = 2316;

// Adds the skill-view records and their magic records to the view data.
void AddDemoSkillViews(ViewDataDef* data);

}  // namespace demogen

#endif
