// The guide arrow, the enemy arrow, the bobbing marker over a spot and the spinning arrow, on the game clock.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "game/objectives/arrows.hpp"
#include "tests/objectives/hazards_scene.hpp"

namespace liftpark::test {
namespace {

class Arrows : public HazardScene {
 public:
  /** Sets a field through the registry, as a scene file does (the marker's fields are its own). */
  static void set(lp::Behaviour& b, const char* cls, const char* field, const lp::Scalar& value) {
    lp::Value v;
    v.one = value;
    lp::Registry::global().get(cls).field(field).set(&b, v);
  }
  static bool finite(const lp::Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
  }
};

TEST_F(Arrows, TheGuideArrowFacesItsTargetWithWorldUpKeptUp) {
  lp::GameObject& arrow = m_engine.create_object("GuideArrow");
  arrow.transform().set_position({2, 3, 4});
  arrow.transform().set_euler_angles({0, 30, 0});
  auto* guide = arrow.add_component<DirectionalArroww_ZR61>();
  lp::GameObject& target = m_engine.create_object("Target");
  frames(1);
  EXPECT_EQ(guide->mySelf.get(), &arrow);

  struct Case {
    const char* name;
    lp::Vec3 offset;  // of the target from the arrow
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10}},
      {"left", {-7, 0, 0}},
      {"behind and below", {1, -2, -9}},
      {"high up", {0.5f, 40, 0.5f}},
  };
  guide->target = &target;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.transform().set_position(arrow.transform().position() + c.offset);
    frames(1);
    const lp::Transform& t = arrow.transform();
    EXPECT_GT(glm::dot(t.forward(), glm::normalize(c.offset)), 0.9999f);
    EXPECT_NEAR(t.right().y, 0, 1e-4f) << "no roll: the arrow's sideways axis stays level";
    EXPECT_GE(t.up().y, 0) << "never upside down";
  }

  // A target on the arrow itself, or none at all: the arrow stays as it was, and never turns to NaN.
  const lp::Quat before = arrow.transform().rotation();
  target.transform().set_position(arrow.transform().position());
  frames(1);
  EXPECT_TRUE(finite(arrow.transform().rotation()));
  EXPECT_EQ(arrow.transform().rotation(), before);
  guide->target = nullptr;
  target.transform().set_position({50, 0, 0});
  frames(1);
  EXPECT_EQ(arrow.transform().rotation(), before);
}

TEST_F(Arrows, TheEnemyArrowTakesTheEnemyOnceWhenItStarts) {
  lp::GameObject& enemy = m_engine.create_object("Truck");
  enemy.set_tag("Enemy");
  enemy.transform().set_position({10, 0, 0});
  lp::GameObject& arrow = m_engine.create_object("EnemyArrow");
  arrow.add_component<ArrowScript_ZR61>();
  frames(1);
  EXPECT_GT(glm::dot(arrow.transform().forward(), lp::Vec3(1, 0, 0)), 0.9999f);
  // It follows that object as it moves; a second enemy later on is not looked up.
  enemy.transform().set_position({0, 0, -10});
  lp::GameObject& later = m_engine.create_object("Later");
  later.set_tag("Enemy");
  later.transform().set_position({0, 0, 10});
  enemy.set_tag("Untagged");
  frames(1);
  EXPECT_GT(glm::dot(arrow.transform().forward(), lp::Vec3(0, 0, -1)), 0.9999f);

  // With no enemy when it starts, it never turns.
  later.set_active(false);
  lp::GameObject& lone = m_engine.create_object("LoneArrow");
  lone.add_component<ArrowScript_ZR61>();
  frames(1);
  later.set_active(true);
  frames(2);
  EXPECT_EQ(lone.transform().rotation(), lp::Quat(1, 0, 0, 0));
  EXPECT_EQ(lp::log::count_containing("ArrowScript_ZR61 on 'LoneArrow': no object tagged \"Enemy\""), 1u);
}

// The marker travels from posA toward posB and turns round 0.1 before each end point, or on it when one
// frame's step passes that mark.
TEST_F(Arrows, TheBobbingMarkerTurnsRoundNearEachEnd) {
  struct Turn {
    double after;  // seconds after the turn before (the start, for the first)
    float x;       // local position along the way, where it turned
  };
  struct Case {
    const char* name;
    float speed;
    float length;
    std::vector<Turn> turns;
  };
  const Case cases[] = {
      // 2 units per second over 1 unit: 0.9 units (0.45 s), then 0.8 units (0.4 s) per leg.
      {"slow", 2, 1, {{0.45, 0.9f}, {0.4, 0.1f}, {0.4, 0.9f}, {0.4, 0.1f}}},
      // A step of 1 unit per frame lands on each end point and turns there.
      {"one step per leg", 60, 1, {{k_frame, 1}, {k_frame, 0}, {k_frame, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Under a turned, shifted spot: the marker moves in its parent's frame.
    lp::GameObject& spot = m_engine.create_object(std::string("Spot ") + c.name);
    spot.transform().set_position({5, 1, -3});
    spot.transform().set_euler_angles({0, 90, 0});
    lp::GameObject& marker = m_engine.create_object("Marker", &spot);
    marker.transform().set_local_position({0, 2, 0});
    lp::GameObject& end = m_engine.create_object("End", &spot);
    end.transform().set_local_position({c.length, 2, 0});
    auto& bob = *spot.add_component<EnableParkingArrow_ZR61>();
    set(bob, "EnableParkingArrow_ZR61", "sspeed", c.speed);
    set(bob, "EnableParkingArrow_ZR61", "childTransform", lp::Ref<lp::GameObject>(&marker));
    set(bob, "EnableParkingArrow_ZR61", "transformB", lp::Ref<lp::GameObject>(&end));
    const lp::FieldInfo& next = lp::Registry::global().get("EnableParkingArrow_ZR61").field("nextPos");
    auto heading = [&] { return std::get<lp::Vec3>(next.get(&bob).one); };

    frames(1);  // starts (posA, posB, nextPos) and makes its first step
    const double start = time() - k_frame;
    std::vector<Turn> seen;
    lp::Vec3 was = heading();
    while (seen.size() < c.turns.size() && time() < start + 3) {
      if (heading() != was) {
        seen.push_back({time() - start, marker.transform().local_position().x});
        was = heading();
      }
      const lp::Vec3 p = marker.transform().local_position();
      EXPECT_NEAR(p.y, 2, 1e-5f);
      EXPECT_NEAR(p.z, 0, 1e-5f);
      EXPECT_GE(p.x, -1e-5f);
      EXPECT_LE(p.x, c.length + 1e-5f);
      frames(1);
    }
    ASSERT_EQ(seen.size(), c.turns.size());
    // Each turn falls on a frame, so a leg may end up to one frame's step past its mark.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(seen[i].after - (i ? seen[i - 1].after : 0), c.turns[i].after, k_frame + 1e-6);
      EXPECT_NEAR(seen[i].x, c.turns[i].x, c.speed * k_frame + 1e-5);
    }
    spot.set_active(false);
  }
}

TEST_F(Arrows, TheBobbingMarkerWithoutItsPointsStaysPut) {
  lp::GameObject& spot = m_engine.create_object("Spot");
  lp::GameObject& marker = m_engine.create_object("Marker", &spot);
  auto& bob = *spot.add_component<EnableParkingArrow_ZR61>();
  set(bob, "EnableParkingArrow_ZR61", "sspeed", 2.0f);
  set(bob, "EnableParkingArrow_ZR61", "childTransform", lp::Ref<lp::GameObject>(&marker));
  frames(30);
  EXPECT_EQ(marker.transform().local_position(), lp::Vec3(0));
  EXPECT_EQ(lp::log::count_containing("EnableParkingArrow_ZR61 on 'Spot': transformB is not set"), 1u);
}

TEST_F(Arrows, TheSpinningArrowTurnsOnlyWhenMoveIsCalled) {
  lp::GameObject& arrow = m_engine.create_object("Spinner");
  auto& spin = *arrow.add_component<ParkingArrowMove_ZR61>();
  set(spin, "ParkingArrowMove_ZR61", "speedUp", 90.0f);
  frames(30);
  EXPECT_EQ(arrow.transform().rotation(), lp::Quat(1, 0, 0, 0)) << "its own hooks do nothing";
  for (int i = 0; i < 10; ++i) {
    frames(1);
    ASSERT_TRUE(m_engine.call_method(spin, lp::Registry::global().get("ParkingArrowMove_ZR61").method("move"), {}));
  }
  EXPECT_NEAR(arrow.transform().euler_angles().y, 10 * 90 * k_frame, 1e-3);
  EXPECT_NEAR(arrow.transform().up().y, 1, 1e-6) << "about its own vertical axis";
}

}  // namespace
}  // namespace liftpark::test
