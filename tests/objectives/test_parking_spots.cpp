// The parking spots on real physics: the two-car chain by name (intermediate spot, the next car, the final
// spot's camera tour and the success dialog at 10 s), the extras by build index, the chain of spots with and
// without its guide arrow, and the chain's last spot.

#include <gtest/gtest.h>

#include "addons/tween/position_tween.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/objectives/parking.hpp"
#include "parking_scene.hpp"

namespace liftpark::test {
namespace {

// The kerbs stand at z = 10 and z = -10; a car put 1.8 m short of one has its chassis 0.2 m inside it.
constexpr float k_spot_z = 10;
// Works out at z = 8.2. The second car has its own lane at x = 8, so the cars and kerbs of the two
// steps do not touch each other.
const lp::Vec3 k_into_spot1{0, 0.7f, k_spot_z - 1.8f};
const lp::Vec3 k_into_spot2{8, 0.7f, k_spot_z - 1.8f};

// Holds two cars in slots 0 and 1 with a kerb in front of each. Building is kept apart from SetUp
// so that a test can change the level and build the same scene again.
class TwoCarChain : public ParkingScene {
 protected:
  void SetUp() override {
    ParkingScene::SetUp();
    build();
  }

  void build() {
    car1 = &car("Car blue_1", 0, {0, 0.7f, 0});
    car2 = &car("Car blue_2", 1, {8, 0.7f, 0});
    // One starts visible and Two hidden; the intermediate parking has to swap them.
    one = &object("One");
    two = &object("Two", false);
    for (int i = 0; i < 4; ++i) {
      // The extras are created visible, so finding them hidden later proves that the spots hid
      // them at their start.
      extras_p2[i] = &object("P2_L" + std::to_string(i + 1));
      extras_p3[i] = &object("P3_L" + std::to_string(i + 1));
    }
    cam11 = &object("cam11");
    cam22 = &object("cam22");
    for (const char* tag : {"truckCam1", "truckCam2"}) {
      // The tag doubles as the object's name. The final parking has to switch on the tweens of
      // both rigs, which is why they start disabled.
      lp::GameObject& rig = object(tag);
      rig.set_tag(tag);
      auto* tween = rig.add_component<lp::PositionTween>();
      tween->to = {0, 5, 0};
      tween->set_enabled(false);
      tweens.push_back(tween);
    }
    spot1 = &kerb("S1", {0, 0.6f, k_spot_z});
    spot2 = &kerb("S2", {8, 0.6f, k_spot_z});
    // Both spots get identical references, so the difference between an intermediate and a final
    // parking comes from the car's name and not from the wiring.
    for (lp::GameObject* spot : {spot1, spot2}) {
      auto* p = spot->add_component<Parking_ZR61>();
      p->counterBack = counter_text;
      p->One = one;
      p->Two = two;
      p->P2_L1 = extras_p2[0];
      p->P2_L2 = extras_p2[1];
      p->P2_L3 = extras_p2[2];
      p->P2_L4 = extras_p2[3];
      p->P3_L1 = extras_p3[0];
      p->P3_L2 = extras_p3[1];
      p->P3_L3 = extras_p3[2];
      p->P3_L4 = extras_p3[3];
      p->cam11 = cam11;
      p->cam22 = cam22;
    }
    // Gives the spots their start, in which they hide the extras, and lets the cars settle before
    // a test moves them.
    run(0.5);
  }

  /** Hits counted before the parking, which it must reset. */
  static void some_hits() {
    // These are static fields and not part of the scene. Values other than 0 and empty make a
    // reset visible, and the third car's test uses the same 3 to show that no reset took place.
    HitParkingCar_ZR61::counter = 3;
    HitParkingCar_ZR61::lastHittedcar = "parked 7";
  }

  lp::GameObject *car1 = nullptr, *car2 = nullptr, *one = nullptr, *two = nullptr;
  lp::GameObject *extras_p2[4] = {}, *extras_p3[4] = {};
  lp::GameObject *cam11 = nullptr, *cam22 = nullptr, *spot1 = nullptr, *spot2 = nullptr;
  std::vector<lp::PositionTween*> tweens;
};

TEST_F(TwoCarChain, IntermediateThenFinalParkingWinAfterTheTour) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(extras_p2[i]->active_self()) << "P2_L" << i + 1 << " is hidden when the spot starts";
    EXPECT_FALSE(extras_p3[i]->active_self()) << "P3_L" << i + 1 << " is hidden when the spot starts";
  }
  some_hits();
  put(*car1, k_into_spot1);
  // The intermediate spot hides itself as part of its handling, so this also marks the moment at
  // which the results below can be read.
  ASSERT_TRUE(run_until([&] { return !spot1->active_self(); })) << "the intermediate spot takes car 1";

  EXPECT_FALSE(one->active_self());
  EXPECT_TRUE(two->active_self());
  EXPECT_TRUE(extras_p2[0]->active_self()) << "build index 4 shows P2_L1";
  EXPECT_EQ(stored("SelectedPlayer"), 1);
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0);
  EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, "");
  EXPECT_EQ(counter_text->text, "0");
  EXPECT_TRUE(all_axes_frozen(body(*car1)));
  EXPECT_LT(glm::length(body(*car1).velocity()), 1e-4f);
  EXPECT_LT(glm::length(body(*car1).angular_velocity()), 1e-4f);
  EXPECT_EQ(lp::log::count_containing("loaded levl Our:4"), 1u);

  // The manager's check runs after the physics step of the same frame.
  frames(1);
  EXPECT_EQ(manager->current_slot(), 1) << "the vehicle manager hands over car 2 by the next frame";
  // The manager has copied the selected slot here. With both keys equal to 1 it has no further
  // switch to make.
  EXPECT_EQ(stored("PreviousPlayer"), 1);
  EXPECT_EQ(view->follow_target.get(), car2);

  // Car 1 stays frozen on its spot through the whole second parking; its position is compared
  // again at the very end.
  const lp::Vec3 parked = car1->transform().position();
  some_hits();
  // Switched on only now, so that finding it off below can be put down to the final parking.
  countdown->set_enabled(true);
  put(*car2, k_into_spot2);
  ASSERT_TRUE(run_until([&] { return chase->enabled(); })) << "the final spot takes car 2";
  const double parked_at = time();

  EXPECT_FALSE(view->enabled());
  EXPECT_EQ(chase->target.get(), cam11);
  EXPECT_FLOAT_EQ(chase->distance, 10);
  EXPECT_FLOAT_EQ(chase->height, 5);
  for (lp::PositionTween* t : tweens) EXPECT_TRUE(t->enabled() && t->playing()) << t->game_object().name();
  // The final parking sets both keys back to 0, where the intermediate one had moved them to 1.
  EXPECT_EQ(stored("PreviousPlayer"), 0);
  EXPECT_EQ(stored("SelectedPlayer"), 0);
  // Car 1 was checked for frozen axes only; the final parking must also make the body kinematic.
  EXPECT_TRUE(body(*car2).is_kinematic) << "the player vehicle is frozen through the vehicle manager";
  EXPECT_TRUE(all_axes_frozen(body(*car2)));
  EXPECT_FALSE(countdown->enabled()) << "the win is registered: the countdown is off";
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0);
  EXPECT_TRUE(spot2->active_self()) << "the final spot stays";
  EXPECT_EQ(lp::log::count_containing("displayfirstcam"), 1u);

  // The first view is cam11, set at the parking itself. The limit of 6 s leaves one second beyond
  // the expected 5.
  ASSERT_TRUE(run_until([&] { return chase->target.get() == cam22; }, 6));
  EXPECT_NEAR(time() - parked_at, 5, 1.5 * k_frame) << "the second view comes 5 s after the parking";
  ASSERT_TRUE(run_until([&] { return panels.success->active_self(); }, 6));
  EXPECT_NEAR(time() - parked_at, 10, 1.5 * k_frame) << "the success dialog opens 10 s after the parking";
  // Play is stopped while the dialog is open, which also holds back any routine still waiting on
  // game time.
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
  EXPECT_FALSE(panels.timesup->active_self());
  EXPECT_LT(glm::distance(car1->transform().position(), parked), 1e-3f) << "the frozen car 1 does not creep";
}

// Each final parking starts one tour and one success routine, so two contacts give four routines.
// The dialog must still open only once.
TEST_F(TwoCarChain, RepeatedFinalParkingStartsAnotherTourButOpensTheDialogOnce) {
  lp::GameObject& driven = car("Car blue_2", 0, {-8, 0.7f, 0});
  run(0.5);
  put(driven, {-8, 0.7f, 5});
  lp::GameObject& spot = kerb("S3", {-8, 0.6f, 7.5f});
  auto* p = spot.add_component<Parking_ZR61>();
  p->counterBack = counter_text;
  p->cam11 = cam11;
  p->cam22 = cam22;
  ASSERT_TRUE(run_until([&] { return chase->enabled(); })) << "the final spot takes the car";
  const double first_at = time();
  // The counter is static and may carry a value from earlier, so the test compares against this
  // starting point and not against zero.
  const int wins_before = PanelsHandler_ZR61::show_even_ad;

  // The car is frozen and kinematic now, so the physics raises no further begin; the spot is told again.
  run(2);
  m_engine.dispatch_contact(lp::ContactKind::Collision, spot, driven);
  EXPECT_EQ(lp::log::count_containing("displayfirstcam"), 2u) << "a second tour";
  EXPECT_EQ(p->routine_count(), 4u) << "two tours and two success routines";

  // The second parking came 2 s after the first, so its own dialog would be due at 12 s. The one
  // at 10 s must come from the first routine.
  ASSERT_TRUE(run_until([&] { return panels.success->active_self(); }, 10));
  EXPECT_NEAR(time() - first_at, 10, 1.5 * k_frame) << "the first routine opens the dialog";
  // The second routine has 2 s left when the dialog opens. Three more seconds of frames would be
  // enough for it if its wait still advanced.
  run(3);
  EXPECT_EQ(PanelsHandler_ZR61::show_even_ad, wins_before + 1) << "the dialog stops play: the second routine waits";
}

TEST_F(TwoCarChain, ThirdCarChangesNothing) {
  // Only the name changes; slot, body and position stay the same, so the name alone must account
  // for the different result.
  car1->set_name("Car blue_3");
  some_hits();
  put(*car1, k_into_spot1);
  // The spot logs this line for any car, which proves that the contact arrived. Without it, an
  // unchanged scene could simply mean that the car had missed the kerb.
  ASSERT_TRUE(run_until([&] { return lp::log::count_containing("loaded levl Our:4") > 0; }));
  run(0.5);
  EXPECT_TRUE(spot1->active_self());
  EXPECT_TRUE(one->active_self());
  EXPECT_FALSE(two->active_self());
  EXPECT_FALSE(extras_p2[0]->active_self());
  EXPECT_EQ(stored("SelectedPlayer"), 0);
  // Still the 3 set before the contact: the counter is reset only by a parking that counts.
  EXPECT_EQ(HitParkingCar_ZR61::counter, 3);
  EXPECT_FALSE(all_axes_frozen(body(*car1)));
  EXPECT_TRUE(view->enabled());
  EXPECT_FALSE(chase->enabled());
  EXPECT_EQ(lp::log::count_containing("loaded levl Our:"), 1u);
}

TEST_F(TwoCarChain, IntermediateParkingShowsTheExtraOfItsBuildIndex) {
  // Build index -> which P2_L extra shows (-1: none).
  const struct {
    int index;
    int shown;
  } cases[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, -1}, {3, -1}};
  // Indices 4 to 7 show extra number index - 4, for example 6 shows P2_L3. The values 3 and 8 test
  // both edges of that range; -1 equals no i, so all four must stay hidden there.
  for (const auto& c : cases) {
    SCOPED_TRACE("build index " + std::to_string(c.index));
    level(c.index);
    // The new level needs its own cars, spots and extras, so the fixture's pointers are set again
    // before they are used.
    build();
    put(*car1, k_into_spot1);
    ASSERT_TRUE(run_until([&] { return !spot1->active_self(); }));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(extras_p2[i]->active_self(), i == c.shown) << "P2_L" << i + 1;
      EXPECT_FALSE(extras_p3[i]->active_self()) << "P3_L" << i + 1;
    }
    // The index is part of the searched text, so lines from other rounds are not counted.
    EXPECT_EQ(lp::log::count_containing("loaded levl Our:" + std::to_string(c.index)), 1u);
  }
}

TEST_F(TwoCarChain, IntermediateParkingFromTheLastSwitchSlotStoresThree) {
  // Both keys are set to the same value so that the manager sees no pending switch before the
  // parking. The spot then adds one: 2 becomes 3.
  m_engine.settings().set_int("SelectedPlayer", 2);
  m_engine.settings().set_int("PreviousPlayer", 2);
  put(*car1, k_into_spot1);
  ASSERT_TRUE(run_until([&] { return !spot1->active_self(); }));
  frames(2);
  // Stays at 2 because the manager updates this key only when it takes over a car, and it has none
  // for slot 3.
  EXPECT_EQ(stored("PreviousPlayer"), 2);
  EXPECT_EQ(stored("SelectedPlayer"), 3);
  EXPECT_EQ(manager->current_slot(), 0) << "no slot 3: the vehicle manager switches no car";
}

TEST_F(TwoCarChain, TwoSolidPartsOfOneCarParkOnce) {
  // Both parts meet the kerb in the same step.
  for (float x : {-0.6f, 0.6f}) {
    lp::GameObject& part = m_engine.create_object(x < 0 ? "Left part" : "Right part", car1);
    // Each part reaches from 1.7 to 2.1 m ahead of the car's centre. With the car at z = 8.2 both
    // span 9.9 to 10.3, across the kerb's centre at z = 10.
    part.transform().set_local_position({x, 0, 1.9f});
    lp::testing::box(part, {0.4f, 0.4f, 0.4f});
  }
  put(*car1, k_into_spot1);
  ASSERT_TRUE(run_until([&] { return !spot1->active_self(); }));
  frames(2);
  // A parking counted for each part would have raised the key to 2.
  EXPECT_EQ(stored("SelectedPlayer"), 1);
  EXPECT_EQ(stored("PreviousPlayer"), 1);
  EXPECT_EQ(lp::log::count_containing("loaded levl Our:"), 1u);
}

// ---- the chain of spots ----

class SpotChain : public ParkingScene {
 protected:
  void SetUp() override {
    ParkingScene::SetUp();
    player = &car("Car blue_1", 0, {0, 0.7f, 0});
    // The step finds the arrow and the marker by tag and not through fields, so the tags are what
    // the test depends on.
    arrow = &object("Arrow");
    arrow->set_tag("arrow");
    marker = &object("Marker");
    marker->set_tag("parkpointt");
    lift = &object("objcont");
    auto* buttons = lift->add_component<Objconttt_ZR61>();
    // The buttons start in opposite states, elvatebtn3 visible and elvatebtn2 hidden; a completed
    // chain step swaps them.
    button2 = &object("elvatebtn2", false);
    button3 = &object("elvatebtn3");
    buttons->elvatebtn2 = button2;
    buttons->elvatebtn3 = button3;
    finish_cam = &object("FinishCam");
    outer = &object("FinishCamOuter", false);

    last = &kerb("SB", {20, 0.6f, k_spot_z});
    // A second collider beside the kerb's box, so that the last spot can be shown to switch off
    // both kinds.
    last->add_component<lp::MeshCollider>();
    // Hidden until the chain step before it reveals it, as nextprk of the first spot.
    last->set_active(false);
    first = &kerb("SA", {0, 0.6f, k_spot_z});
    for (lp::GameObject* spot : {first, last}) {
      auto* p = spot->add_component<Parkingtwoo_ZR61>();
      p->counterBack = counter_text;
      p->objcont = lift;
      p->FinishCam = finish_cam;
      p->FinishCamOuter = outer;
    }
    // This reference is the only difference between the two spots: with it a parking is a step to
    // the next spot, without it the parking ends the chain.
    first->get_component<Parkingtwoo_ZR61>()->nextprk = last;
    countdown->set_enabled(true);
    run(0.5);
  }

  lp::GameObject *player = nullptr, *arrow = nullptr, *marker = nullptr, *lift = nullptr;
  lp::GameObject *button2 = nullptr, *button3 = nullptr, *finish_cam = nullptr, *outer = nullptr;
  lp::GameObject *first = nullptr, *last = nullptr;
};

TEST_F(SpotChain, ChainStepWithAndWithoutItsGuideArrow) {
  // The round without the arrow must come first. It leaves the first spot in place for the second
  // round, whereas a completed step hides that spot.
  for (const bool with_arrow : {false, true}) {
    SCOPED_TRACE(with_arrow ? "with the arrow" : "without the arrow");
    lp::log::clear_memory();
    arrow->set_active(with_arrow);
    player->get_component<lp::RigidBody>()->release();
    // Taking the car away for a moment ends any contact from the round before, so that the next
    // move counts as a new one.
    put(*player, {0, 0.7f, 0});
    run(0.3);
    put(*player, k_into_spot1);
    // This line is logged before the arrow is looked up, so it appears in both rounds and can
    // serve as the common signal.
    ASSERT_TRUE(run_until([&] { return lp::log::count_containing("loaded levl Our:") > 0; }));
    frames(1);

    EXPECT_EQ(first->active_self(), !with_arrow);
    EXPECT_EQ(last->active_self(), with_arrow);
    EXPECT_EQ(stored("PreviousPlayer"), 0);
    EXPECT_EQ(stored("SelectedPlayer"), with_arrow ? 1 : 0);
    EXPECT_EQ(marker->active_self(), !with_arrow);
    EXPECT_EQ(button3->active_self(), !with_arrow);
    EXPECT_EQ(button2->active_self(), with_arrow);
    EXPECT_EQ(lp::log::count_containing("STart2 Cal"), with_arrow ? 1u : 0u);
    EXPECT_EQ(lp::log::count_containing(
                  "Parkingtwoo_ZR61 on 'SA': no active object tagged \"arrow\"; the handling stops at this step"),
              with_arrow ? 0u : 1u);
    EXPECT_EQ(all_axes_frozen(body(*player)), with_arrow);
  }
}

TEST_F(SpotChain, LastSpotStopsPlayAndWinsAfterTheVictoryPanel) {
  // Puts the scene into the state a completed first step would leave, without having to drive that
  // step.
  first->set_active(false);
  last->set_active(true);
  forward->OnBtnRightPress();
  run(0.5);
  // Makes sure the control really was in use; otherwise the zero expected after the parking would
  // prove nothing.
  ASSERT_GT(Controlsvertical::SteeringEular, 0.5f) << "forward is held on the way in";
  player->get_component<lp::RigidBody>()->release();
  put(*player, {20, 0.7f, k_spot_z - 1.8f});
  ASSERT_TRUE(run_until([&] { return lp::log::count_containing("STart2 Cal") > 0; }));

  EXPECT_FALSE(panels.controls->active_self()) << "gamecontrols hidden";
  EXPECT_TRUE(parkingbar->active_self());
  EXPECT_FALSE(forward->left);
  EXPECT_EQ(Controlsvertical::SteeringEular, 0);
  EXPECT_TRUE(outer->active_self());
  // The outer camera object was created without a position, so being at the spot means that the
  // handling moved it there.
  EXPECT_LT(glm::distance(outer->transform().position(), last->transform().position()), 1e-4f);
  EXPECT_EQ(view->mode, lp::VehicleCamera::k_fixed);
  EXPECT_EQ(view->fixed_target.get(), finish_cam);
  EXPECT_FALSE(last->get_component<lp::BoxCollider>()->enabled());
  EXPECT_FALSE(last->get_component<lp::MeshCollider>()->enabled());
  EXPECT_FALSE(countdown->enabled());
  EXPECT_TRUE(all_axes_frozen(body(*player)));
  // Unlike a chain step, the last spot asks for no further car, so the key keeps its 0.
  EXPECT_EQ(stored("SelectedPlayer"), 0);
  EXPECT_EQ(counter_text->text, "0");
  EXPECT_FALSE(victory->active_self()) << "the victory panel waits for the next frame";
  const double parked_at = time();

  frames(1);
  EXPECT_TRUE(victory->active_self());
  EXPECT_FALSE(panels.success->active_self());
  ASSERT_TRUE(run_until([&] { return panels.success->active_self(); }, 4));
  // The routine waits one frame before the victory panel and 3.5 s after it; the time is counted
  // from the contact, so both parts are included.
  EXPECT_NEAR(time() - parked_at, k_frame + 3.5, 1.5 * k_frame);

  // Driving in again raises nothing: the spot's colliders are off.
  m_engine.clock().set_time_scale(1);
  // The parking froze the car; it is released so that a missing contact cannot be blamed on a
  // frozen body.
  player->get_component<lp::RigidBody>()->release();
  put(*player, {20, 0.7f, 0});
  run(0.3);
  put(*player, {20, 0.7f, k_spot_z - 1.8f});
  run(0.5);
  // The count was 1 after the first parking. Still 1 here means that the second approach did not
  // reach the spot's handling at all.
  EXPECT_EQ(lp::log::count_containing("loaded levl Our:"), 1u);
}

}  // namespace
}  // namespace liftpark::test
