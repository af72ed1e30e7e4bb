/*
 * Draws the demo's creatures in code and packs them as .msp body parts. A picture id is resolved
 * to a creature type, a module and a look; for each action, direction and frame the figure is
 * posed about a ground point, one module of it is drawn on a canvas, outlined, cropped and
 * encoded. Since every module of a body uses the same pose calculation, separately stored parts
 * line up when they are stacked. Drawn frames are kept in a cache under a lock and shared by parts
 * that differ only in palette. The remaining functions describe the same bodies as data: modules,
 * present actions, frame counts and drawing order.
 */
#include "DemoBodies.h"

#include "DemoDrawing.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace demogen {

using namespace drawing;

namespace {

const double kPi = 3.14159265358979323846;

// Palette of a body part: 1..32 the part's own colour, 33..64 a second colour, 65 black,
// 66 white, then one colour per action, skin tones and metal.
const int kActionColour = 67;  // 67..89
const int kSkin = 90;          // 90..97, dark to light
const int kMetal = 98;         // 98..105, dark to light
// One past the last metal shade (98 + 8). It must grow with any band added after it.
const int kPaletteSize = 106;

// Takes the shades of the id and resizes them to the full length first, so that the indexed writes
// for actions, skin and metal stay inside the vector.
std::vector<uint16_t> BodyPalette(int id) {
    std::vector<uint16_t> p = PaletteFor(id);
    p.resize(kPaletteSize, 0);
    for (int a = 0; a < 23; ++a) {
        int r, g, b;
        // Spreads the 23 actions round the colour circle in whole degrees: action 1 gets 15,
        // action 22 gets 344.
        Hue(a * 360 / 23, &r, &g, &b);
        // Lighter for the even actions, so neighbours differ in brightness as well.
        const int lift = a % 2 ? 0 : 60;
        // Scaling to three quarters leaves room for the lift: a component of 255 becomes 191 + 60
        // = 251, still within 8 bits.
        p[size_t(kActionColour + a)] = Rgb565(r * 3 / 4 + lift, g * 3 / 4 + lift, b * 3 / 4 + lift);
    }
    for (int i = 0; i < 8; ++i) p[size_t(kSkin + i)] = Rgb565(150 + i * 12, 100 + i * 12, 70 + i * 10);
    for (int i = 0; i < 8; ++i) p[size_t(kMetal + i)] = Rgb565(90 + i * 22, 95 + i * 22, 105 + i * 20);
    return p;
}

// Serves both as a position and as a vector, in canvas pixels with y growing downwards, so a
// negative y in the poses below means up.
struct Pt {
    double x, y;
};
Pt operator+(Pt a, Pt b) { return Pt{a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return Pt{a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double k) { return Pt{a.x * k, a.y * k}; }

// Turns p about the centre c by angle (radians, clockwise on the screen).
Pt Turn(Pt p, Pt c, double angle) {
    // Because y grows downwards, this usual rotation formula looks clockwise: a quarter turn takes
    // (1, 0) from the centre to (0, 1), from right to below.
    const double s = sin(angle), k = cos(angle);
    const Pt d = p - c;
    return Pt{c.x + d.x * k - d.y * s, c.y + d.x * s + d.y * k};
}

// The facing on the screen: forward (ground plane, depth halved) and the body's side axis.
struct Facing {
    // Neither vector has a constant length on the screen: the halved y shortens them when they
    // point up or down.
    Pt forward, side;
    bool away;     // the back is turned to the viewer
    double sign;   // -1 facing left, 1 right, 0 straight up or down
};
// Expects 0..7. Direction 0 gives forward (0, -0.5) and side (1, 0); direction 2 gives forward (1,
// 0) and side (0, 0.5). The side axis points to the figure's own right in each direction, which
// makes limb index 1 the right one.
Facing FacingOf(int direction) {
    const double a = direction * kPi / 4;  // 0 up, clockwise
    Facing f;
    f.forward = Pt{sin(a), -cos(a) * 0.5};
    f.side = Pt{cos(a), sin(a) * 0.5};
    f.away = direction == 7 || direction == 0 || direction == 1;
    f.sign = direction >= 1 && direction <= 3 ? 1 : direction >= 5 && direction <= 7 ? -1 : 0;
    return f;
}

// 17 and 18 are left out between the two ranges: PoseHuman gives them a raised stance of their
// own.
bool IsAttack(int action) { return (action >= 11 && action <= 16) || (action >= 19 && action <= 22); }

// ---- the humanoid ---------------------------------------------------------------------------

struct HumanPose {
    // The hip is the middle of the body; the legs start 4 units to either side of it. In the
    // arrays 0 is the left limb and 1 the right.
    Pt neck, hip, head;
    Pt shoulder[2], elbow[2], hand[2], knee[2], foot[2];
    double headRadius = 6;
};

// Works in stages that must keep their order: numbers chosen by action, then trunk and head, then
// default limbs, then hands replaced for special actions, then elbows, and last the fall, which
// turns the finished figure.
HumanPose PoseHuman(Pt ground, int action, int direction, int frame, int frames) {
    const Facing f = FacingOf(direction);
    // Never reaches 1, so a looped action does not show its first pose twice: 8 frames run from 0
    // to 0.875.
    const double t = frames > 1 ? double(frame) / frames : 0;  // 0..1 over the cycle
    const double swing = sin(2 * kPi * t);
    // Reaches 1 on the last frame, so a single movement is completed: 6 frames give 0, 0.2 up to
    // 1. A single frame shows the end pose.
    const double once = frames > 1 ? double(frame) / (frames - 1) : 1;  // 0..1 over a one-off
    HumanPose p;
    double stride = 0, bob = 0, armSwing = 0, lean = 0;
    double hipHeight = 22, neckHeight = 40;
    if (action == 1) stride = 5, bob = fabs(swing), armSwing = 3;
    if (action == 2) stride = 8, bob = 2 * fabs(swing), armSwing = 6, lean = 3;
    // Alternates between 0 and 1 pixel; a positive bob lowers the body while the feet stay where
    // they are.
    if (action == 0 || action == 17) bob = frame % 2;
    if (action == 6) hipHeight = 10, neckHeight = 28;
    if (action == 17 || action == 18) hipHeight = 30, neckHeight = 48, bob = action == 18 ? 2 * fabs(swing) : bob;
    // A triangle over the action: 0 at the start, -4 in the middle, 0 at the end, so the upper
    // body tips back and returns.
    if (action == 5) lean = -4 * (1 - fabs(once - 0.5) * 2);
    p.hip = ground + Pt{0, -hipHeight + bob};
    p.neck = ground + Pt{0, -neckHeight + bob} + f.forward * (lean * 2);
    p.head = p.neck + Pt{0, -8} + f.forward * (lean * 0.5);
    for (int s = 0; s < 2; ++s) {
        const double side = s ? 1 : -1;
        // The legs are half a cycle apart: one is forward while the other is back.
        const double leg = s ? -swing : swing;
        p.shoulder[s] = p.neck + f.side * (side * 7) + Pt{0, 2};
        const Pt hip = p.hip + f.side * (side * 4);
        p.foot[s] = ground + f.side * (side * 4) + f.forward * (stride * leg);
        // These two lines replace the walking foot. They must come before the knee, which is
        // placed from the final foot.
        if (action == 6) p.foot[s] = ground + f.side * (side * 5) + f.forward * 10;
        if (action == 17 || action == 18) p.foot[s] = hip + f.side * (side * 8) + Pt{0, 12};
        p.knee[s] = (hip + p.foot[s]) * 0.5 + f.forward * (action == 6 ? 6 : 1.5 + fabs(leg) * 1.5);
        // The minus sign swings each arm against the leg on its own side.
        p.hand[s] = p.shoulder[s] + Pt{0, 15} + f.forward * (-armSwing * leg);
        if (action == 17 || action == 18) p.hand[s] = p.shoulder[s] + f.forward * 10 + Pt{0, 8};
    }
    if (action == 4) {  // idle: a wave of the weapon hand
        p.hand[1] = p.shoulder[1] + f.side * 5 + Pt{0, -12 - 3 * swing};
    } else if (action >= 7 && action <= 10) {  // casting: both hands up, circling
        // Hands are held higher for each later action: 6, 9, 12 and 15 units above the shoulder
        // for 7 to 10. The two hands circle half a turn apart.
        const double height = 6 + (action - 7) * 3;
        for (int s = 0; s < 2; ++s)
            p.hand[s] = p.shoulder[s] + Pt{3 * cos(2 * kPi * t + s * kPi), -height + 3 * sin(2 * kPi * t + s * kPi)} +
                        f.forward * 4;
    } else if (IsAttack(action)) {
        // Cycles through three movements: 11, 14 and 20 slash, 12, 15 and 21 thrust, 13, 16, 19
        // and 22 sweep.
        const int style = (action - 11) % 3;
        if (style == 0) {  // a slash from above and behind to forward and down
            // Runs from -40 to 150 degrees, measured from straight up towards the front. At the
            // start the hand is about 11 above the shoulder and behind it, at the end 13 below and
            // in front.
            const double phi = (-40 + 190 * once) * kPi / 180;
            p.hand[1] = p.shoulder[1] + f.forward * (15 * sin(phi)) + Pt{0, -15 * cos(phi)};
        } else if (style == 1) {  // a thrust: the hand goes straight out
            // Goes from 4 out to 18 at half time and back to 4; the left foot steps along by 0.3
            // of it, at most 5.4.
            const double reach = 4 + 14 * sin(kPi * once);
            p.hand[1] = p.shoulder[1] + f.forward * reach + Pt{0, 3};
            p.foot[0] = p.foot[0] + f.forward * (reach * 0.3);
        } else {  // a sweep round the body
            // A full circle that starts and ends at the figure's right side.
            const double phi = 2 * kPi * once;
            p.hand[1] = p.shoulder[1] + f.side * (12 * cos(phi)) + f.forward * (12 * sin(phi)) + Pt{0, 2};
        }
    }
    // Comes after all changes to the hands, since the forearm and the weapon take their direction
    // from elbow to hand.
    for (int s = 0; s < 2; ++s) p.elbow[s] = (p.shoulder[s] + p.hand[s]) * 0.5 + Pt{0, 2} - f.forward * 1.5;
    if (action == 3) {  // dying: the body falls over sideways about the feet
        // Facing right turns anticlockwise and facing left clockwise, so a figure seen from the
        // side falls on its back. The angle grows to 80 degrees on the last frame.
        const double angle = (f.sign >= 0 ? -1 : 1) * once * 80 * kPi / 180;
        Pt* points[] = {&p.neck, &p.hip, &p.head};
        for (Pt* q : points) *q = Turn(*q, ground, angle);
        for (int s = 0; s < 2; ++s) {
            // Each joint turns by the same angle about the same point, so the figure keeps its
            // shape as it falls.
            Pt* limbs[] = {&p.shoulder[s], &p.elbow[s], &p.hand[s], &p.knee[s], &p.foot[s]};
            for (Pt* q : limbs) *q = Turn(*q, ground, angle);
        }
    }
    return p;
}

// Draws a single module; a number that is not listed draws nothing. Within a module later strokes
// cover earlier ones.
void DrawHumanModule(Canvas& c, int module, int look, int action, int direction, const HumanPose& p) {
    const Facing f = FacingOf(direction);
    // Fixed shades inside the two colour bands: 21 of 1..32 and 51 of 33..64. A part is recoloured
    // through its palette, without new pixels.
    const int own = 1 + 20, second = 33 + 18;
    switch (module) {
    case 0:  // torso in the action's colour
        c.Line(p.neck.x, p.neck.y + 2, p.hip.x, p.hip.y, 11, kActionColour + action);
        break;
    case 1:  // armour on the chest
        c.Line(p.neck.x, p.neck.y + 3, (p.neck.x + p.hip.x) / 2, (p.neck.y + p.hip.y) / 2, 9, own);
        if (look) c.Line(p.neck.x, p.neck.y + 6, (p.neck.x + p.hip.x) / 2, (p.neck.y + p.hip.y) / 2 - 1, 3, 66);
        break;
    case 2: {  // head: the face turned with the facing, hair behind
        c.Disc(p.head.x, p.head.y, p.headRadius, p.headRadius, kSkin + 5);
        // Hair sits 3 units behind the face. Seen from the front it is pushed up and partly hidden
        // behind nothing but the head's rim; seen from behind it is widened to the full head
        // radius.
        const Pt back = p.head - f.forward * 3 + Pt{0, -2};
        c.Disc(back.x, back.y, p.headRadius * (f.away ? 1.0 : 0.8), p.headRadius * 0.7, second);
        if (!f.away) {
            for (int s = -1; s <= 1; s += 2) {
                const Pt eye = p.head + f.forward * 4 + f.side * (s * 2.2);
                // Only directions 2 and 6 have a forward x beyond 0.9; the diagonals have about
                // 0.71 and keep both eyes. In profile the eye on the lower, nearer side remains.
                if (f.sign != 0 && (s > 0) != (f.sign > 0) && fabs(f.forward.x) > 0.9) continue;  // the far eye in profile
                c.Put(int(eye.x), int(eye.y), 65);
            }
        }
        break;
    }
    case 3:  // helmet
        c.Disc(p.head.x, p.head.y - 3, p.headRadius + 0.5, p.headRadius * 0.6, own);
        if (look) c.Line(p.head.x, p.head.y - 7, p.head.x - f.forward.x * 6, p.head.y - 12, 2, 66);
        break;
    case 4:  // arms
        for (int s = 0; s < 2; ++s) {
            c.Line(p.shoulder[s].x, p.shoulder[s].y, p.elbow[s].x, p.elbow[s].y, 3.5, kSkin + 3);
            c.Line(p.elbow[s].x, p.elbow[s].y, p.hand[s].x, p.hand[s].y, 3, kSkin + 4);
        }
        break;
    case 5:  // gloves
        for (int s = 0; s < 2; ++s) c.Disc(p.hand[s].x, p.hand[s].y, look ? 2.5 : 2, look ? 2.5 : 2, own);
        break;
    case 6:  // legs and feet
        for (int s = 0; s < 2; ++s) {
            const Pt hip = p.hip + f.side * (s ? 4 : -4);
            c.Line(hip.x, hip.y, p.knee[s].x, p.knee[s].y, 4, second);
            c.Line(p.knee[s].x, p.knee[s].y, p.foot[s].x, p.foot[s].y - 1, 3.5, second);
        }
        break;
    case 7:  // boots
        for (int s = 0; s < 2; ++s) {
            const Pt toe = p.foot[s] + f.forward * 1.5;
            c.Disc(toe.x, toe.y - 1.5, 3, look ? 2.5 : 2, own);
        }
        break;
    case 20:
    case 21: {  // the weapon in the right hand along the forearm, and the gleam at its tip
        Pt along = p.hand[1] - p.elbow[1];
        const double length = sqrt(along.x * along.x + along.y * along.y);
        // Makes the forearm direction one unit long. If hand and elbow coincide there is no
        // direction to take, so the weapon points down instead of dividing by almost zero.
        along = length > 0.01 ? along * (1.0 / length) : Pt{0, 1};
        // Worked out alike for 20 and 21, so the gleam of one part sits on the blade tip of the
        // other.
        const Pt tip = p.hand[1] + along * 18;
        if (module == 20) {
            c.Line(p.hand[1].x, p.hand[1].y, tip.x, tip.y, 2.5, kMetal + 5);
            // The guard: a line through the hand at right angles to the blade, 3 units to each
            // side.
            c.Line(p.hand[1].x - along.y * 3, p.hand[1].y + along.x * 3, p.hand[1].x + along.y * 3,
                   p.hand[1].y - along.x * 3, 2, kMetal + 1);
        } else {
            // A glint on the tip, a flash while striking.
            const double r = IsAttack(action) ? 2.5 : 1.2;
            c.Disc(tip.x, tip.y, r, r, 66);
        }
        break;
    }
    default:
        break;
    }
}

// ---- the beast ------------------------------------------------------------------------------

void DrawBeastModule(Canvas& c, int module, int action, int direction, Pt ground, int frame, int frames) {
    // The pose is recalculated here for each module from the same inputs, so body, legs, head and
    // tail agree although each call draws just one of them. The two time values mean the same as
    // in PoseHuman.
    const Facing f = FacingOf(direction);
    const double t = frames > 1 ? double(frame) / frames : 0;
    const double swing = sin(2 * kPi * t);
    const double once = frames > 1 ? double(frame) / (frames - 1) : 1;
    double stride = 0, bob = 0, height = 16, headLift = 0, lunge = 0;
    if (action == 1) stride = 4, bob = fabs(swing);
    if (action == 2) stride = 7, bob = 2 * fabs(swing);
    if (action == 0) bob = frame % 2;
    // Positive values lower the head, negative ones raise it, so this dips by 6 at half time while
    // 7 and 8 lift it.
    if (action == 4) headLift = 6 * sin(kPi * once);          // sniffing the ground
    if (action == 5) lunge = -3 * (1 - fabs(once - 0.5) * 2);  // recoil
    if (action == 6) height = 8;                               // lying down
    if (action == 7 || action == 8) headLift = -6 * sin(kPi * once) - (action == 8 ? 3 : 0);  // howling
    if (action == 12) lunge = 6 * sin(kPi * once);                                             // a bite
    // Forward by 8 and up by 6 at half time, back at the start position on the last frame.
    if (action == 13) lunge = 8 * sin(kPi * once), bob = -6 * sin(kPi * once);                // a pounce
    Pt body = ground + Pt{0, -height + bob} + f.forward * lunge;
    const Pt front = body + f.forward * 12, rear = body - f.forward * 12;
    Pt head = body + f.forward * 17 + Pt{0, -6 + headLift};
    const double angle = action == 3 ? (f.sign >= 0 ? -1 : 1) * once * 80 * kPi / 180 : 0;
    // Each point must pass through this before it is drawn, or that piece would stay upright while
    // the rest falls in action 3.
    auto at = [&](Pt p) { return angle != 0 ? Turn(p, ground, angle) : p; };
    switch (module) {
    case 0: {
        const Pt a = at(rear), b = at(front);
        c.Line(a.x, a.y, b.x, b.y, 13, kActionColour + action);
        break;
    }
    case 1: {  // the mane along the back
        const Pt a = at(body + Pt{0, -6} - f.forward * 4), b = at(body + Pt{0, -6} + f.forward * 10);
        c.Line(a.x, a.y, b.x, b.y, 4, 1 + 22);
        break;
    }
    case 2: {
        const Pt h = at(head);
        c.Disc(h.x, h.y, 6, 5, 1 + 14);
        const Pt snout = at(head + f.forward * 5 + Pt{0, 1});
        c.Disc(snout.x, snout.y, 3, 2.5, 1 + 10);
        if (!f.away) {
            for (int s = -1; s <= 1; s += 2) {
                const Pt eye = at(head + f.forward * 3 + f.side * (s * 2.5) + Pt{0, -1.5});
                c.Put(int(eye.x), int(eye.y), 66);
            }
        }
        break;
    }
    case 3:  // horns
        for (int s = -1; s <= 1; s += 2) {
            const Pt a = at(head + f.side * (s * 3) + Pt{0, -4}), b = at(head + f.side * (s * 5) + Pt{0, -10});
            c.Line(a.x, a.y, b.x, b.y, 2, 66);
        }
        break;
    case 6:  // four legs, front and back pairs stepping in turn
        for (int k = 0; k < 4; ++k) {
            // Legs 0 and 1 are the front pair, 2 and 3 the rear; odd ones are on the right.
            const Pt hipAt = body + f.forward * (k < 2 ? 9 : -9) + f.side * (k % 2 ? 4 : -4) + Pt{0, 3};
            // The two signs make diagonal legs move together: 0 with 3, and 1 with 2.
            const double leg = (k < 2 ? swing : -swing) * (k % 2 ? -1 : 1);
            // The foot follows the lunge but not the bob, so in a pounce the body rises while the
            // feet keep to the ground line.
            Pt foot = ground + f.forward * ((k < 2 ? 9 : -9) + stride * leg + lunge) + f.side * (k % 2 ? 4 : -4);
            if (action == 6) foot = hipAt + f.forward * 6 + Pt{0, 3};
            const Pt a = at(hipAt), b = at(foot);
            c.Line(a.x, a.y, b.x, b.y - 1, 3.5, 33 + 14);
        }
        break;
    case 8: {  // the tail, wagging
        // Starts at the rear of the body and swings 3 units to either side once per cycle.
        const Pt a = at(rear), b = at(rear - f.forward * 8 + f.side * (3 * swing) + Pt{0, -7});
        c.Line(a.x, a.y, b.x, b.y, 2.5, 33 + 20);
        break;
    }
    default:
        break;
    }
}

// ---- picture ids -----------------------------------------------------------------------------

struct PartIdentity {
    int type = 0, module = 0, look = 0;
};

// Resolves an id to what has to be drawn, and returns false for ids outside the two numbering
// schemes or for a module the body lacks. In that last case *out has already been filled in, so it
// counts only when the result is true.
bool IdentifyPart(int id, PartIdentity* out) {
    if (id >= 100000) {  // a bare part of a player occupation: 100000 + occupation x 1000 + part x 10 + 1..4
        // Pairs of part number and module. 102034 has part 34 / 10 = 3 and so becomes module 6;
        // the occupation and the last digit do not affect the drawing.
        static const int kNudeModules[][2] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {32, 20}};
        const int part = (id % 1000) / 10;
        for (const auto& m : kNudeModules)
            if (m[0] == part) {
                out->type = kDemoPlayerType;
                out->module = m[1];
                out->look = 0;
                return true;
            }
        return false;
    }
    if (id < 20000 || id >= 30000) return false;
    // Hundreds give the creature type: 20308 belongs to type 3. The last two digits hold the
    // module, raised by kDemoEquipLook for the second look.
    out->type = (id - 20000) / 100;
    out->look = (id % 100) >= kDemoEquipLook ? 1 : 0;
    out->module = (id % 100) % kDemoEquipLook;
    const std::vector<int> modules = DemoBodyModules(out->type);
    return std::find(modules.begin(), modules.end(), out->module) != modules.end();
}

// Cuts the canvas down to the smallest rectangle holding all non-zero pixels and returns its
// corner, which becomes the frame's offset. Pixels from (10, 5) to (12, 9) give a 3 x 5 picture at
// (10, 5).
rlewriter::IndexedPicture Cropped(const Canvas& c, int* left, int* top) {
    // Starts with an inside-out rectangle, so the first pixel found sets all four edges, and x1
    // still at -1 means that none was found.
    int x0 = c.pic.width, y0 = c.pic.height, x1 = -1, y1 = -1;
    for (int y = 0; y < c.pic.height; ++y)
        for (int x = 0; x < c.pic.width; ++x)
            if (c.pic.indices[size_t(y) * size_t(c.pic.width) + size_t(x)]) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    rlewriter::IndexedPicture out;
    out.key = 0;
    if (x1 < 0) {  // nothing drawn: a 1 x 1 transparent frame at (0, 0), which bounds skip
        out.width = out.height = 1;
        out.indices.assign(1, 0);
        *left = *top = 0;
        return out;
    }
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.indices.push_back(c.pic.indices[size_t(y) * size_t(c.pic.width) + size_t(x)]);
    *left = x0;
    *top = y0;
    return out;
}

}  // namespace

// Types 1 and 3 are beasts; any other number, known or not, counts as a humanoid.
DemoBodyKind DemoBodyKindOf(int creatureType) {
    return creatureType == 1 || creatureType == 3 ? kBodyBeast : kBodyHumanoid;
}

// The one list of modules per body: DemoBodyParts creates parts from it and IdentifyPart refuses
// creature ids outside it. A number added here needs a case in the matching draw function, or its
// frames come out blank.
std::vector<int> DemoBodyModules(int creatureType) {
    if (DemoBodyKindOf(creatureType) == kBodyBeast) return {0, 1, 2, 3, 6, 8};
    return {0, 1, 2, 3, 4, 5, 6, 7, 20, 21};
}

// Fills all 23 entries. Beasts keep 0..8, 12 and 13, types 2 and 4 keep 0..16 without 9 and 11,
// and the rest keep everything.
void DemoBodyPresence(int creatureType, uint8_t presence[23]) {
    for (int a = 0; a < 23; ++a) presence[a] = 1;
    if (DemoBodyKindOf(creatureType) == kBodyBeast) {
        for (int a = 0; a < 23; ++a) presence[a] = (a <= 8 || a == 12 || a == 13) ? 1 : 0;
    } else if (creatureType == 2 || creatureType == 4) {
        for (int a = 0; a < 23; ++a) presence[a] = (a != 9 && a != 11 && a <= 16) ? 1 : 0;
    }
}

// Shared by both kinds of body, so a beast's 12 and 13 also get the 6 frames of an attack. The
// poses are spread over whatever count is returned here.
int DemoActionFrames(int action) {
    switch (action) {
    case 1: case 2: case 18: return 8;
    case 3: case 4: return 6;
    case 6: return 2;
    case 0: case 5: case 17: return 4;
    default: return IsAttack(action) ? 6 : 4;
    }
}

std::vector<BodyPartDef> DemoBodyParts(int creatureType) {
    std::vector<BodyPartDef> parts;
    uint8_t presence[23];
    DemoBodyPresence(creatureType, presence);
    for (int module : DemoBodyModules(creatureType)) {
        // Only the player type has a second look, and only for its odd modules: 1, 3, 5, 7 and 21.
        const bool secondLook = creatureType == kDemoPlayerType && (module % 2 == 1);
        for (int look = 0; look <= (secondLook ? 1 : 0); ++look) {
            BodyPartDef p;
            p.id = DemoCreaturePicture(creatureType, module + look * kDemoEquipLook);
            memcpy(p.presence, presence, sizeof p.presence);
            p.variants = {{30, 10, -5}, {120, 0, 10}, {-60, -20, 0}};  // colour entries 1..3
            parts.push_back(p);
        }
    }
    return parts;
}

// Builds eight rows of drawing order, one per direction, and an index that names a row for each
// action, direction and frame.
framesort::FrameSortType DemoBodyFrameSort(int creatureType, int frames) {
    framesort::FrameSortType t;
    t.actions = 23;
    t.directions = 8;
    t.frames = uint8_t(frames);
    t.rowLength = 16;
    t.rowCount = 8;
    const bool beast = DemoBodyKindOf(creatureType) == kBodyBeast;
    for (int d = 0; d < 8; ++d) {
        const bool away = d == 7 || d == 0 || d == 1;
        const bool toward = d >= 3 && d <= 5;
        std::vector<uint8_t> row;
        // Rows list modules from back to front. A beast walking away has its head (2) farthest and
        // its tail (8) nearest; in the other directions this is reversed.
        if (beast)
            row = away ? std::vector<uint8_t>{2, 6, 0, 8} : std::vector<uint8_t>{8, 6, 0, 2};
        else if (away)
            row = {20, 6, 4, 0, 2};  // the weapon behind the back
        else if (toward)
            row = {6, 0, 2, 4, 20};
        else
            row = {6, 0, 4, 2, 20};
        row.push_back(28);  // the placeholder of the micro client
        // Rows are joined end to end, so each must be filled to the fixed length of 16 or the
        // following rows would shift.
        row.resize(t.rowLength, 0xFF);
        t.rows.insert(t.rows.end(), row.begin(), row.end());
    }
    // The order depends on direction alone, so each entry is simply d. The nesting sets the
    // position: entry (a x 8 + d) x frames + f.
    for (int a = 0; a < 23; ++a)
        for (int d = 0; d < 8; ++d)
            for (int f = 0; f < frames; ++f) t.index.push_back(uint8_t(d));
    return t;
}

// Makes the complete .msp content of one part: resolves the id, fetches or draws its frames, then
// adds the palette of this id. Returns false for a null out, an unknown id or a frame that cannot
// be encoded, and *out is then unchanged.
bool DemoBodyPartContent(const BodyPartDef& part, aniwriter::MspContent* out) {
    PartIdentity who;
    if (!out || !IdentifyPart(part.id, &who)) return false;
    const int presenceBytes = part.presenceBytes == 11 ? 11 : 23;
    // The frames depend on the body, the module, the look and the actions only: parts that
    // share them (the bare parts of every occupation) differ in their palettes alone.
    uint32_t actions = 0;
    // Packs the present actions into bits, as part of the cache key. Only the value 1 counts as
    // present.
    for (int action = 0; action < presenceBytes; ++action)
        if (part.presence[action] == 1) actions |= 1u << action;
    const std::tuple<int, int, int, uint32_t> key(who.type, who.module, who.look, actions);
    static std::mutex lock;
    static std::map<std::tuple<int, int, int, uint32_t>, std::vector<std::vector<aniwriter::Frame>>> drawn;
    // Held until the function returns, so a second thread asking for the same part waits and then
    // finds the frames, and the entry can be copied below without being disturbed.
    std::lock_guard<std::mutex> hold(lock);
    auto found = drawn.find(key);
    if (found == drawn.end()) {
        const CreatureTypeDef type = MakeCreatureType(who.type);
        const Pt ground{double(type.anchorX), double(type.anchorY)};
        const bool beast = DemoBodyKindOf(who.type) == kBodyBeast;
        std::vector<std::vector<aniwriter::Frame>> sequences;
        for (int action = 0; action < presenceBytes; ++action) {
            // Absent actions take no sequences and later ones move up. Without 9 and 11, action 10
            // is the tenth present and fills sequences 72 to 79, not 80 to 87.
            if (!(actions & (1u << action))) continue;
            const int frames = DemoActionFrames(action);
            for (int d = 0; d < 8; ++d) {
                std::vector<aniwriter::Frame> sequence;
                for (int f = 0; f < frames; ++f) {
                    // Twice the anchor wide, so the ground point is in the middle, with 8 rows
                    // below it for feet and outline.
                    Canvas c(type.anchorX * 2, type.anchorY + 8);
                    if (beast) {
                        DrawBeastModule(c, who.module, action, d, ground, f, frames);
                    } else {
                        DrawHumanModule(c, who.module, who.look, action, d, PoseHuman(ground, action, d, f, frames));
                    }
                    // Must come before the crop, so that the outline is counted in the frame's
                    // bounds.
                    c.Outline();
                    int left = 0, top = 0;
                    rlewriter::IndexedPicture picture = Cropped(c, &left, &top);
                    aniwriter::Frame frame;
                    std::string error;
                    // Leaves before anything is stored, so the cache never holds a half-drawn
                    // part.
                    if (!aniwriter::MakeFrame(picture, left, top, &frame, &error)) return false;
                    sequence.push_back(frame);
                }
                sequences.push_back(sequence);
            }
        }
        // A part without actions still gets one action of eight empty sequences.
        if (sequences.empty()) sequences.resize(8);
        found = drawn.emplace(key, std::move(sequences)).first;
    }
    aniwriter::MspContent content;
    content.type = aniwriter::kTypeMspPalette;
    // Taken from the id rather than the cache, as parts with the same frames may differ in colour.
    content.palette = BodyPalette(part.id);
    content.sequences = found->second;
    *out = content;
    return true;
}

}  // namespace demogen
