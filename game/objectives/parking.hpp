#pragma once
// The parking spots of the Elevated levels. A spot reacts to a car that collides with it: it freezes the
// car, resets the hit count and either hands the player the next car of the level (through the stored
// "SelectedPlayer" and "PreviousPlayer", which the vehicle manager watches) or wins the level after a
// camera move. Parking_ZR61 chooses by the car's name, Parkingtwoo_ZR61 by whether a next spot follows.
//
// Every scene object looked up by tag or name ("MainCamera", "Main Camera", "VManager", "arrow",
// "parkpointt", "truckCam1", "truckCam2"), a car's rigid body and `counterBack` must be there when the
// handling reaches them; when one is not, one log line names it and the handling ends at that step.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/media/ui.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * A spot of a two-car level. When it starts it hides the extras P2_L1 to P3_L4. At a contact it logs
 * "loaded levl Our:" and the build index, then:
 *  - "Car blue_1" (intermediate): hit count reset, car frozen, the spot hidden, `One` hidden and `Two`
 *    shown, the extra P2_L1..P2_L4 of build index 4..7 shown, and the next slot asked for
 *    ("PreviousPlayer" := "SelectedPlayer", "SelectedPlayer" + 1);
 *  - "Car blue_2" (final): hit count reset, car frozen, the main camera's vehicle camera off and follow
 *    camera on, the player vehicle frozen, both keys 0, the countdown off (so a win with little time left
 *    still ends in the success dialog), and the tour `displayfirstcam` (follow `cam11`, then `cam22` at 5 s)
 *    beside `success` (the success dialog at 10 s);
 *  - any other name: nothing more. The spot stays, so a further "Car blue_2" contact repeats the final
 *    parking.
 */
class Parking_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "Parking_ZR61";
  static constexpr float k_tour_distance = 10;
  static constexpr float k_tour_height = 5;
  static constexpr double k_second_view_after = 5;
  static constexpr double k_success_after = 10;

  lp::Ref<lp::GameObject> cam11, cam22;
  lp::Ref<lp::GameObject> P2_L1, P3_L1, One;
  lp::Ref<lp::GameObject> P2_L2, P3_L2, Two;
  lp::Ref<lp::GameObject> P2_L3, P3_L3, Three;  // Three: not used
  lp::Ref<lp::GameObject> P2_L4, P3_L4;
  lp::Ref<lp::Text> counterBack;

  lp::Routine displayfirstcam();
  lp::Routine displaysecondcam();
  lp::Routine success();

  void on_start() override;
  void on_collision_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);

 private:
  void intermediate(lp::GameObject& car);
  void final_parking(lp::GameObject& car);
  /** Copy of the stored "SelectedPlayer" taken at an intermediate parking; nothing reads it. */
  int selectedPlayer = 0;
};

/**
 * One spot of a chain. At a contact it logs "loaded levl Our:" and the build index; then for "Car blue_1",
 * "Car blue_2" or "Car blue_3":
 *  - with `nextprk` set (a chain step): the guide arrow ("arrow") and the parking-point marker ("parkpointt")
 *    hidden, hit count reset, car frozen, the spot hidden and `nextprk` shown, the next slot asked for, and
 *    on `objcont`'s lift buttons `elvatebtn3` hidden and `elvatebtn2` shown;
 *  - without (the last spot): the driving controls hidden and the parking bar shown, the forward control let
 *    go, `FinishCamOuter` (when set) moved to the spot and shown, the vehicle camera fixed on `FinishCam`, the
 *    spot's colliders off, hit count reset, car frozen, both keys 0, `success2` (the victory panel on the
 *    next frame, the success dialog 3.5 s later) and the countdown off.
 * Whatever the name, a handling that got through logs "STart2 Cal".
 */
class Parkingtwoo_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "Parkingtwoo_ZR61";
  static constexpr double k_success_after_panel = 3.5;

  lp::Ref<lp::GameObject> cam11, cam22;  // not used
  lp::Ref<lp::GameObject> FinishCam;
  /** Optional. */
  lp::Ref<lp::GameObject> FinishCamOuter;
  /** Optional: empty on the last spot. */
  lp::Ref<lp::GameObject> nextprk;
  /** Carries the Objconttt_ZR61 whose lift buttons a chain step swaps. */
  lp::Ref<lp::GameObject> objcont;
  lp::Ref<lp::Text> counterBack;

  lp::Routine success2();

  void on_collision_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);

 private:
  bool chain_step(lp::GameObject& car);
  bool last_spot(lp::GameObject& car);
  int selectedPlayer = 0;
};

/** The names of the cars that park: "Car blue_1", "Car blue_2", "Car blue_3". */
bool is_parking_car(const std::string& name);

/** Registers the ways to win a level: both spot classes, the completion zone, the finish block and line,
 *  and the automatic parking. */
void register_win_routes(lp::Registry& registry);

}  // namespace liftpark
