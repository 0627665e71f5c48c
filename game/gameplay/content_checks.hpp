#pragma once
// The gameplay scene's own rules, which its file can break without any load error: each would otherwise
// only show at run time, as a lookup that misses, a level that hides its own camera or a countdown running
// before the mission starts. `liftpark --check-content` runs these on the built scene.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/ui.hpp"

namespace lp {
class GameObject;
}

namespace liftpark {

/** The scene these checks are for. */
inline constexpr const char* k_gameplay_scene = "GamePlay_ZR61";
/** The number of Ramp levels: entries of each of the level controller's three Ramp lists. */
inline constexpr std::size_t k_ramp_levels = 30;
/** The fewest vehicle-manager slots the level setups and the parking spots ask for. */
inline constexpr std::size_t k_min_vehicle_slots = 3;

/** The tag of the parking-point marker over a goal, which a chain step hides. */
inline constexpr const char* k_parking_point_tag = "parkpointt";
/** Where the chase view shows the parking spot ahead of the car and its guide arrow, as fractions of the
 *  canvas from its bottom-left corner: the middle of the view from the car up to the top bar. */
inline constexpr lp::Rect k_goal_area{{0.1f, 0.5f}, {0.8f, 0.38f}};
/** The screens the play controls are laid out for. */
inline constexpr std::array<lp::Vec2, 2> k_hud_screens{lp::Vec2{1280, 720}, lp::Vec2{1920, 1080}};

/**
 * Checks the built roots of the gameplay scene, as they stand before any behaviour has run, and returns one
 * line per fault, naming the object and, where one is at fault, the field ("object 'VManager': field
 * 'VehicleManager_ZR61.vehicles[2]': empty slot"). An empty result means the scene keeps every rule:
 *  - exactly one object in the hierarchy tagged "MainCamera" is active, exactly one active object is named
 *    "Main Camera", and they are the same root object; exactly one active object is tagged "VManager";
 *  - every countdown (TimeManager_ZR61) is switched off;
 *  - the level controller's MRlevels, MRStartPoses and MREndtPoses hold k_ramp_levels entries, none empty and
 *    none listed twice; enemyCar and myCars have no empty entry; every field an Elevated setup names is set;
 *  - at each start marker an Elevated setup places a vehicle at, and at each Ramp level's MRStartPoses entry for
 *    that level's vehicle, a box of the vehicle's chassis (0.2 m larger each way), queried in a physics world
 *    holding what the setup shows (a Ramp level: its own course), meets no parking spot, completion zone,
 *    finish, checkpoint, failure zone ("MissionFailed") or parked car ("parkingCar");
 *  - each vehicle an Elevated setup places or hands to the player (the Dummytruck aside) has a switched-on
 *    AutopilotRoute for it in a level group the setup shows, and each MRlevels entry one for its Ramp vehicle;
 *  - the vehicle manager's two slot lists hold at least k_min_vehicle_slots entries, none empty, slot 0 being
 *    the controller's car1; Dummytruck is in no slot;
 *  - every element of myCars has a rigid body;
 *  - car1 to car4, ambu, LoadedTruck and Shipp each carry a RigidBody, a VehicleController, then
 *    Vechiclemmobileinputs with an empty target, then VehicleKeyboardInput; Dummytruck a RigidBody and no
 *    VehicleController;
 *  - Start_game_ZR61 has its object to itself (no other component, no children), since it switches that
 *    object off;
 *  - no vehicle of the level controller, nor the main camera or the vehicle manager, sits inside either mode
 *    group;
 *  - each ScreenFader_ZR61 object carries exactly one of an Image and a SpriteRenderer;
 *  - every button of the play controls (the level controller's gamecontrols, ElevateButtons, lftbtn, rghtbtn
 *    and pauseButton, and the dialog controller's zoomSprite) stays out of k_goal_area on each of
 *    k_hud_screens, and none of them draws a labelled shape (an Image with a Text child) that is not a Button;
 *  - no SpinnerScript sits in a dialog of the dialog controller, its loading panel or its victory panel, or on
 *    any object inside them;
 *  - every field a behaviour's class marks as required is set (a list: long enough, no empty entry);
 *  - each goal bay (Parking_ZR61, Parkingtwoo_ZR61, MissionComplete_ZR61) draws nothing on its own object and
 *    is seen through flat ("plane") meshes among its children, and a box child only where its own box collider
 *    stands (the kerb);
 *  - the goals met by collision (the two parking spot classes, Finish_ZR61) carry a switched-on solid collider,
 *    since the wheels are rays that touch nothing; completion zones and checkpoints carry a trigger; a
 *    k_parking_point_tag marker is an object of its own, with no collider and no goal on it;
 *  - each chain step (Parkingtwoo_ZR61 with nextprk) has in its level group a shown guide arrow (tag "arrow")
 *    and a shown k_parking_point_tag marker, or a checkpoint that shows one;
 *  - parked cars (tag "parkingCar") of one level, its group's and those outside every group, have names of
 *    their own;
 *  - car1 to car4, ambu, LoadedTruck and Shipp carry HitParkingCar_ZR61, MissionFaileddd_ZR61, a "BasePP" child
 *    collider and a trigger child; LoadedTruck a "ShowTire" child collider; car1 is named "Car blue_1", car2 and
 *    ambu "Car blue_2", car3 and car4 "Car blue_3".
 */
std::vector<std::string> check_gameplay_content(const std::vector<std::unique_ptr<lp::GameObject>>& roots);

}  // namespace liftpark
