#include "DemoVehicleViews.h"

namespace demogen {

void AddDemoVehicleViews(ViewDataDef* data) {
    // 1: a boar carrying a wolf-skin saddle; the boar goes behind the rider facing up (0..3)
    // and in front facing down (4..7), the saddle the other way round. It shakes 3 pixels,
    // one step every 100 ms; the rider sits on it (state 6, frame 0) and runs as it stands.
    std::vector<int> layers;
    for (int d = 0; d < 8; ++d) layers.push_back(d < 4 ? 5 : 15);
    for (int d = 0; d < 8; ++d) layers.push_back(d < 4 ? 12 : 2);
    data->vehicleViews.push_back(KeyedDef{"vehicle", 1,
                                          {{"PicID", {1001, 1003}},
                                           {"DrawInDir", layers},
                                           {"VehicleOffsetX", {4}},
                                           {"VehicleOffsetY", {-6}},
                                           {"ActorOffsetY", {22}},
                                           {"VehicleStateStand", {0}},
                                           {"VehicleStateRun", {2}},
                                           {"BoyStateStand", {6, 0}},
                                           {"BoyStateRun", {6, 0}},
                                           {"GirlStateStand", {6, 0}},
                                           {"GirlStateRun", {6, 0}},
                                           {"ShakeMaxLen", {3}},
                                           {"ShakeSpeed", {100}},
                                           {"ActorNameOffsetY", {18}},
                                           {"EffectOffsetX", {0}},
                                           {"EffectOffsetY", {16}},
                                           {"ShowWeaponFlag", {1}}}});
    // 2: the rider takes the shape of the wolf (creature 1003) and nothing else.
    data->vehicleViews.push_back(KeyedDef{"vehicle", 2, {{"ChangeShapID", {1003}}}});
    // 3: a bandit's cloak the rider vanishes under: one part, always in front, facing down.
    data->vehicleViews.push_back(KeyedDef{"vehicle", 3,
                                          {{"PicID", {1002}},
                                           {"DrawInDir", std::vector<int>(8, 10)},
                                           {"VehicleStateStand", {0}},
                                           {"VehicleStateRun", {1}},
                                           {"OnlyDir", {4}},
                                           {"NotShowHoster", {1}}}});
}

}  // namespace demogen
