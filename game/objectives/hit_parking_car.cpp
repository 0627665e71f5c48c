#include "game/objectives/hit_parking_car.hpp"

#include "engine/core/registry.hpp"

namespace liftpark {

int HitParkingCar_ZR61::counter = 0;
std::string HitParkingCar_ZR61::lastHittedcar;

void register_hit_parking_car(lp::Registry& registry) {
  registry.add<HitParkingCar_ZR61>("HitParkingCar_ZR61")
      .static_field("counter", &HitParkingCar_ZR61::counter)
      .static_field("lastHittedcar", &HitParkingCar_ZR61::lastHittedcar);
}

}  // namespace liftpark
