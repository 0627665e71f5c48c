// The lift with a part missing: a reference left empty, a mover or a column capsule absent. Each press logs
// one line naming the lift's object, its class and what is missing, and nothing moves, shows or hides.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "lift_car.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

struct Missing {
  const char* name;
  std::function<void(lp::Engine&, LiftCar&)> take_away;
  const char* logged;  // what the one line says after the class and object
};

class LiftMissingPart : public GameTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(LiftMissingPart, EveryPressLogsItOnceAndChangesNothing) {
  LiftCar car(m_engine);
  GetParam().take_away(m_engine, car);
  m_engine.frame(1.0 / 60);  // the lift's start meets the gap first
  const std::string line = std::string("ElevatorScript_ZR61 on 'Lift car': ") + GetParam().logged;
  EXPECT_EQ(lp::log::count_containing(line), 1u) << "at the start, last line: " << lp::log::last();
  const float body_y = car.body->transform().local_position().y;
  for (const char* press : {"bodyUp", "sitDown"}) {
    lp::log::clear_memory();
    ASSERT_TRUE(call(*car.lift, "ElevatorScript_ZR61", press)) << press;
    for (int i = 0; i < 240; ++i) m_engine.frame(1.0 / 60);
    EXPECT_EQ(lp::log::count_containing(line), 1u) << press << ", last line: " << lp::log::last();
    EXPECT_EQ(lp::log::count_containing("ElevatorScript_ZR61"), 1u) << press;
    EXPECT_TRUE(car.stand_up->active_self()) << press;
    EXPECT_FALSE(car.sit_down->active_self()) << press;
    EXPECT_EQ(car.body->transform().local_position().y, body_y) << press;
    EXPECT_TRUE(car.columns_trigger(true)) << press;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, LiftMissingPart,
    ::testing::Values(
        Missing{"WheelRR", [](lp::Engine&, LiftCar& c) { c.lift->WheelRR = nullptr; },
                "WheelRR is not set; the handling stops at this step"},
        Missing{"Column", [](lp::Engine&, LiftCar& c) { c.lift->CylinderRightRear = nullptr; },
                "CylinderRightRear is not set"},
        Missing{"SitDownButton", [](lp::Engine&, LiftCar& c) { c.lift->SitDown = nullptr; }, "SitDown is not set"},
        Missing{"BodyLowerMover",
                [](lp::Engine& e, LiftCar& c) { e.destroy(*c.body->get_component<SitDownLerp_ZR61>()); },
                "no SitDownLerp_ZR61 on 'Lift car/car1body'"},
        Missing{"WheelMover",
                [](lp::Engine& e, LiftCar& c) { e.destroy(*c.left[4]->get_component<LeftTyreScript_ZR61>()); },
                "no LeftTyreScript_ZR61 on 'Lift car/WheelRL'"},
        Missing{"ColumnCapsule",
                [](lp::Engine& e, LiftCar& c) { e.destroy(*c.columns[1]->get_component<lp::CapsuleCollider>()); },
                "no CapsuleCollider on 'Lift car/CylinderLeftRear'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The content check names every reference of the lift that a scene leaves empty, and only those.
TEST_F(GameTest, ContentCheckNamesEachEmptyReferenceOfTheLift) {
  LiftCar car(m_engine);
  car.lift->WheelRR = nullptr;
  car.lift->StandUp = nullptr;
  const lp::ClassInfo& info = lp::Registry::global().get("ElevatorScript_ZR61");
  ASSERT_FALSE(info.fields.empty());
  for (const lp::FieldInfo& field : info.fields) {
    const bool emptied = field.name == "WheelRR" || field.name == "StandUp";
    EXPECT_EQ(lp::required_field_fault(*car.lift, field), emptied ? "is not set" : "") << field.name;
  }
}

// A part that goes missing half-way: the routine that needs it says so and ends, and the lift stays where
// it was left.
TEST_F(GameTest, LiftPartLostDuringTheRaisingStopsTheNextStep) {
  LiftCar car(m_engine);
  m_engine.frame(1.0 / 60);
  ASSERT_TRUE(call(*car.lift, "ElevatorScript_ZR61", "bodyUp"));
  for (int i = 0; i < 30; ++i) m_engine.frame(1.0 / 60);
  car.lift->WheelFL = nullptr;
  lp::log::clear_memory();
  for (int i = 0; i < 240; ++i) m_engine.frame(1.0 / 60);
  // disableLerp and disableLeftTyre each stop at their step; showeSitDownButton is never started.
  EXPECT_EQ(lp::log::count_containing("ElevatorScript_ZR61 on 'Lift car': WheelFL is not set"), 2u);
  EXPECT_FALSE(car.sit_down->active_self());
  EXPECT_TRUE(car.columns_trigger(true));
}

}  // namespace
}  // namespace liftpark::test
