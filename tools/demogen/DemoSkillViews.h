// The skill displays of the demo world: skill_view.res records for the plain attack and a
// skill of every kind of display (table 0, a record of two levels among them), view effects
// (table 1: revive 0, effects 1 and 6), status appearances (table 2: two auras, the four
// footprints), a record found only in SamsaraSkill_view.res, and the magic.res records they
// name (each drawn by a generated animation of the magic pack).
//
//   skill  kind                      magics (2101..2107: the skill sprites of DemoMagic.h)
//   0      plain attack              -
//   4      general                   run 2301, explode 2302, be-hit 2307
//   5      general (Samsara only)    run 2315
//   7, 69  no show, none             -
//   8      single direction          dart 2103, burst 2106 (two levels)
//   30     area units                falling unit 2105
//   23     units on one tile         falling unit 2105
//   92     arrow shower              -
//   94     directions over an area   dart 2103, burst 2106
//   1, 6, 83  circles of 1, 5, 8     fan of 8 directions 2101 (6 shown at creation)
//   1376   aimed circle              fan of 32 directions 2102
//   225    circle by status          2101 under status 501, else 2306
//   222    single direction by status  dart of 32 directions 2104 + burst 2106 under status
//          501, else 2303 + 2304
//   table 2: status 501's aura 2323 (three copies), status 502's aura 2310 (tinted)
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
// Status A's aura: a magic whose record asks for three phase-shifted copies (LoopNum 3).
const int kDemoAuraCopiesMagic = 2323;

// Adds the skill-view records and their magic records to the view data.
void AddDemoSkillViews(ViewDataDef* data);

}  // namespace demogen

#endif
