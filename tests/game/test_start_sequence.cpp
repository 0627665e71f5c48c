// The level start sequence: the mission dialog and the camera hand-over, and the alternative start
// controller whose second vehicle comes and goes on the scaled clock.

#include "addons/camera/follow_camera.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/start_game.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

// Drives two start controllers frame by frame and checks which objects and cameras they switch on
// and off. The holder object stays inactive while the component is added and its fields are
// filled, and is activated last, so that the controller starts with its references in place. In
// the second controller each startGame press also begins a timed routine, which shows EnemyCar
// after one second and hides it sixty seconds later on the scaled clock.
class StartSequence : public GameTest {};

TEST_F(StartSequence, PutsUpTheMissionDialogGivesTheCameraToTheVehicleCameraAndSwitchesItselfOff) {
  lp::GameObject& camera = m_engine.create_object("Main Camera");
  camera.set_tag("MainCamera");
  auto* driving_view = camera.add_component<lp::VehicleCamera>();
  // Switched off first so that the later check sees the controller enable it.
  driving_view->set_enabled(false);
  auto* follow = camera.add_component<lp::FollowCamera>();
  lp::GameObject& dialog = m_engine.create_object("missionDialoge");
  dialog.set_active(false);
  lp::GameObject& skip = m_engine.create_object("SkipIntro");
  lp::GameObject& holder = m_engine.create_object("StartGame");
  holder.set_active(false);
  auto* start = holder.add_component<Start_game_ZR61>();
  start->dialogmission = &dialog;
  start->animationstopbt = &skip;
  holder.set_active(true);

  frames(1);
  EXPECT_TRUE(dialog.active_self());
  EXPECT_TRUE(driving_view->enabled());
  EXPECT_FALSE(follow->enabled());
  EXPECT_FALSE(skip.active_self());
  EXPECT_FALSE(holder.active_self());
}

class SecondVehicle : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    lp::GameObject& holder = m_engine.create_object("StartGameMission");
    holder.set_active(false);
    m_start = holder.add_component<StartGameMission_ZR61>();
    // Each pair holds a pointer to member and an object name, so one loop creates and assigns all
    // six references. carPlayer must be set here before the body is added to it below.
    for (auto [field, name] : {std::pair{&StartGameMission_ZR61::dialogMission, "Dialog"},
                               std::pair{&StartGameMission_ZR61::Controlls, "Controls"},
                               std::pair{&StartGameMission_ZR61::carPlayer, "Player"},
                               std::pair{&StartGameMission_ZR61::MainCamera1, "Camera1"},
                               std::pair{&StartGameMission_ZR61::MainCamerA2, "Camera2"},
                               std::pair{&StartGameMission_ZR61::EnemyCar, "Enemy"}}) {
      lp::GameObject& o = m_engine.create_object(name);
      m_start->*field = &o;
    }
    m_body = m_start->carPlayer->add_component<lp::RigidBody>();
    // Hidden from the start, so that seeing it later is the result of a press.
    m_start->EnemyCar->set_active(false);
    holder.set_active(true);
    frames(1);
  }

  bool enemy_shown() const { return m_start->EnemyCar->active_self(); }

  StartGameMission_ZR61* m_start = nullptr;
  lp::RigidBody* m_body = nullptr;
};

TEST_F(SecondVehicle, WaitsForItsStartButtonWithTheCarFrozen) {
  EXPECT_FALSE(m_start->Controlls->active_self());
  EXPECT_TRUE(m_body->freeze_position_x && m_body->freeze_rotation_y);
  EXPECT_FALSE(m_start->MainCamera1->active_self());

  ASSERT_TRUE(call(*m_start, "StartGameMission_ZR61", "startGame"));
  EXPECT_FALSE(m_start->dialogMission->active_self());
  EXPECT_TRUE(m_start->Controlls->active_self());
  EXPECT_FALSE(m_body->freeze_position_x || m_body->freeze_rotation_y);
  EXPECT_TRUE(m_start->MainCamera1->active_self());
  EXPECT_FALSE(m_start->MainCamerA2->active_self());
}

// At 60 frames a second, frame 59 is still too early and frame 60 shows the vehicle. Presses at 0
// s and 2 s give shows at 1 s and 3 s, and hides at 61 s and 63 s.
TEST_F(SecondVehicle, ComesASecondAfterEachPressAndGoesAMinuteAfterEachShow) {
  ASSERT_TRUE(call(*m_start, "StartGameMission_ZR61", "startGame"));
  frames(59);
  EXPECT_FALSE(enemy_shown());
  frames(1);
  EXPECT_TRUE(enemy_shown());

  frames(60);  // 2 s
  ASSERT_TRUE(call(*m_start, "StartGameMission_ZR61", "startGame"));
  // Hidden by hand, because the first show left it on and the second could not be told from it.
  m_start->EnemyCar->set_active(false);
  frames(60);  // 3 s: the second press shows it again
  EXPECT_TRUE(enemy_shown());
  EXPECT_EQ(m_start->routine_count(), 2u) << "two hides pending";

  // Paused, nothing moves.
  m_engine.clock().set_time_scale(0);
  frames(600);
  EXPECT_TRUE(enemy_shown());
  m_engine.clock().set_time_scale(1);
  frames(1);

  // Play stood at 3 s before the pause. The single frame above and these 3479 make 3480, or 58 s,
  // which reaches 61 s; the 600 paused frames add nothing.
  frames(58 * 60 - 1);  // 61 s of play: the first show's hide
  EXPECT_FALSE(enemy_shown());
  EXPECT_EQ(m_start->routine_count(), 1u);
  frames(2 * 60);  // 63 s: the second's
  EXPECT_EQ(m_start->routine_count(), 0u);
}

}  // namespace
}  // namespace liftpark::test
