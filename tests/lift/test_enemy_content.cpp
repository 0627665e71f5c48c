// The other vehicles of the gameplay scene, as loaded: each listed one sits inside a level group, starts
// hidden with a kinematic body, and has its path follower, wheel spinners and movers switched off, so that
// nothing of it runs before the level controller shows it when play begins.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/lift/enemy_elevator.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/path_follower.hpp"
#include "game/register.hpp"
#include "tests/objectives/gameplay_scene.hpp"

namespace liftpark::test {
namespace {

class OtherVehiclesInTheScene : public ::testing::Test {
 protected:
  void SetUp() override {
    m_engine.scenes().set_build_list(
        {"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
    m_engine.scenes().set_source(&m_files);
    m_engine.set_settings(lp::Settings::in_memory());
    m_engine.settings().set_int("level_number", 0);
    missionstart_ZR61::IsElevated_Game = true;
    m_engine.scenes().load("GamePlay_ZR61");
    m_engine.frame(1.0 / 60.0);
  }
  void TearDown() override { rest_class_wide_play(); }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
};

template <class M>
void expect_off(const lp::GameObject* o, const char* field) {
  ASSERT_NE(o, nullptr) << field;
  const M* m = o->get_component<M>();
  ASSERT_NE(m, nullptr) << field << " carries no " << M::k_class;
  EXPECT_FALSE(m->enabled()) << field << "'s " << M::k_class;
}

TEST_F(OtherVehiclesInTheScene, StartHiddenKinematicInALevelGroupWithEverythingSwitchedOff) {
  lp::GameObject* holder = lp::find_path(m_engine.roots(), "Main Camera");
  ASSERT_NE(holder, nullptr);
  const auto& level = *holder->get_component<missionstart_ZR61>();
  ASSERT_GE(level.enemyCar.size(), 1u) << "the gameplay scene lists at least one other vehicle";
  for (const auto& entry : level.enemyCar) {
    ASSERT_TRUE(entry);
    const lp::GameObject& car = *entry;
    SCOPED_TRACE(car.path());
    EXPECT_FALSE(car.active_self());
    EXPECT_EQ(car.path().rfind("Elevated_Game_Contents/Levels/", 0), 0u) << "inside a level group";
    const auto* body = car.get_component<lp::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->is_kinematic);

    const auto* follower = car.get_component<CharterScript_ZR61>();
    ASSERT_NE(follower, nullptr);
    EXPECT_FALSE(follower->enabled());
    ASSERT_TRUE(follower->pathsGiven);
    EXPECT_GE(follower->pathsGiven->children().size(), 3u);
    EXPECT_GT(follower->speed, 0);

    const auto* lift = car.get_component<EnableEnemyElevator_ZR61>();
    ASSERT_NE(lift, nullptr);
    EXPECT_FALSE(lift->isElevated);
    EXPECT_FALSE(lift->isDisableElevated);
    ASSERT_TRUE(lift->car);
    EXPECT_NE(lift->car->get_component<CharterScript_ZR61>(), nullptr);
    expect_off<EnemyElevatedCar_ZR61>(lift->Body.get(), "Body");
    expect_off<SitDownEnemyCar_ZR61>(lift->Body.get(), "Body");
    const struct {
      const char* field;
      const lp::Ref<lp::GameObject>& part;
      bool raised;
      bool lowered;
    } parts[] = {
        {"EnemyLeftTyre", lift->EnemyLeftTyre, true, false},
        {"EnemyRightTyre", lift->EnemyRightTyre, true, false},
        {"CylinderLeftRear", lift->CylinderLeftRear, true, true},
        {"CylinderLeftFront", lift->CylinderLeftFront, true, true},
        {"CylinderRightFront", lift->CylinderRightFront, true, true},
        {"CylinderRightRear", lift->CylinderRightRear, true, true},
        {"deLeftTyre", lift->deLeftTyre, false, true},
        {"deRightTyre", lift->deRightTyre, false, true},
    };
    for (const auto& p : parts) {
      if (p.raised) expect_off<ElevateEnemyLeftTyre_ZR61>(p.part.get(), p.field);
      if (p.lowered) expect_off<DeElevateEnemyTyre_ZR61>(p.part.get(), p.field);
    }
    ASSERT_TRUE(lift->eneableEnemyElevator) << "the raise zone, hidden after a raise";
    EXPECT_EQ(lift->eneableEnemyElevator->tag(), EnableEnemyElevator_ZR61::k_raise_tag);
    EXPECT_FALSE(lift->tyres.empty());
    for (const auto& wheel : lift->tyres) {
      ASSERT_TRUE(wheel);
      const auto* spinner = wheel->get_component<MoveTires_ZR61>();
      ASSERT_NE(spinner, nullptr) << wheel->path();
      EXPECT_FALSE(spinner->enabled()) << wheel->path();
    }
  }
}

// What the content check asks of the controller: every part its sequences switch, and not the raise zone,
// whose hiding is the one step that quietly does nothing without it.
TEST_F(OtherVehiclesInTheScene, TheContentCheckAsksForEveryPartButTheRaiseZone) {
  const lp::ClassInfo& info = lp::Registry::global().get(EnableEnemyElevator_ZR61::k_class);
  lp::GameObject& holder = m_engine.create_object("Unset");
  lp::Behaviour& unset = holder.add_component(info);
  for (const char* field : {"car", "Body", "EnemyLeftTyre", "EnemyRightTyre", "CylinderLeftRear", "CylinderLeftFront",
                            "CylinderRightFront", "CylinderRightRear", "deLeftTyre", "deRightTyre"})
    EXPECT_EQ(lp::required_field_fault(unset, info.field(field)), "is not set") << field;
  EXPECT_EQ(lp::required_field_fault(unset, info.field("eneableEnemyElevator")), "");
  // An empty wheel list is allowed (no wheel spins), but an entry left empty is not.
  EXPECT_EQ(lp::required_field_fault(unset, info.field("tyres")), "");
  static_cast<EnableEnemyElevator_ZR61&>(unset).tyres.emplace_back(nullptr);
  EXPECT_EQ(lp::required_field_fault(unset, info.field("tyres")), "entry 0 is not set");
}

}  // namespace
}  // namespace liftpark::test
