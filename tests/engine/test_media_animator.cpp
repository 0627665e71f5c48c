// The animator's keyframed clips: the pose between keys, runs that end, loop or pause, clips that cannot be
// played, and a collider that rides on an animated object.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/animator.hpp"
#include "engine/platform/log.hpp"
#include "tests/engine/test_physics_support.hpp"

namespace lp::test {
namespace {

class AnimatorTest : public PhysicsScene {
 protected:
  void SetUp() override { log::clear_memory(); }

  // A ramp that lowers from 3 m to 1 m and tips from 0 to 20 degrees over 2 s, its keys at 0, 0.5 and 2 s.
  GameObject& ramp(const std::string& animation, float length = 0, bool loop = false) {
    GameObject& o = engine.create_object("Ramp");
    auto* c = o.add_component<AnimationClip>();
    c->clip = "Lower";
    c->times = {0, 0.5f, 2};
    c->positions = {{0, 3, 0}, {0, 2.5f, 0}, {0, 1, 0}};
    c->rotations = {{0, 0, 0}, {5, 0, 0}, {20, 0, 0}};
    auto a = std::make_unique<Animator>();
    a->animation = animation;
    a->length = length;
    a->loop = loop;
    o.add_component(std::move(a));
    return o;
  }
  static Animator& animator(GameObject& o) { return *o.get_component<Animator>(); }
  void frames(double seconds, double dt = 0.05) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) engine.frame(dt);
  }
};

TEST_F(AnimatorTest, TheClipPosesItsObjectBetweenKeysOnScaledTime) {
  GameObject& r = ramp("Lower");
  // Switching on puts the object at the first key at once.
  EXPECT_NEAR(r.transform().local_position().y, 3, 1e-5f);
  struct Step {
    double run;  // seconds of play before the check
    float y;
    float tilt;
  };
  const Step steps[] = {{0.25, 2.75f, 2.5f}, {0.25, 2.5f, 5}, {0.75, 1.75f, 12.5f}, {0.75, 1, 20}, {1, 1, 20}};
  double t = 0;
  for (const Step& s : steps) {
    frames(s.run);
    t += s.run;
    SCOPED_TRACE("after " + std::to_string(t) + " s");
    EXPECT_NEAR(r.transform().local_position().y, s.y, 1e-4f);
    EXPECT_NEAR(r.transform().local_euler_angles().x, s.tilt, 1e-2f);
  }
  // Length 0 with a clip: the run is the clip's, and the ramp stays down when it ends.
  EXPECT_FALSE(animator(r).playing());
  EXPECT_NEAR(animator(r).time(), 2, 1e-9);
}

TEST_F(AnimatorTest, RunsPauseLoopAndFollowTheirSpeed) {
  struct Case {
    const char* what;
    float length;
    bool loop;
    float speed;
    double time_scale;
    double run;
    float y;
    bool playing;
  };
  const Case cases[] = {
      {"paused game", 0, false, 1, 0, 1.5, 3, true},
      {"double speed", 0, false, 2, 1, 0.5, 2, true},
      {"a set length cuts the clip", 0.5f, false, 1, 1, 1.5, 2.5f, false},
      {"looping", 0, true, 1, 1, 2.25, 2.75f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.clear();
    engine.clock().set_time_scale(c.time_scale);
    GameObject& r = ramp("", c.length, c.loop);
    animator(r).speed = c.speed;
    animator(r).play("Lower");
    frames(c.run);
    EXPECT_NEAR(r.transform().local_position().y, c.y, 1e-4f);
    EXPECT_EQ(animator(r).playing(), c.playing);
    engine.clock().set_time_scale(1);
  }
}

TEST_F(AnimatorTest, AClipThatCannotBePlayedIsNamedAndLeavesThePoseAlone) {
  struct Case {
    std::vector<float> times;
    std::vector<Vec3> positions;
    const char* says;
  };
  const Case cases[] = {
      {{0, 1}, {{0, 5, 0}}, "positions holds 1 keys for 2 times"},
      {{0, 1, 1}, {{0, 5, 0}, {0, 6, 0}, {0, 7, 0}}, "its key times do not rise at key 2"},
      {{}, {}, "it has no keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    engine.clear();
    log::clear_memory();
    GameObject& o = engine.create_object("Gate");
    o.transform().set_local_position({1, 2, 3});
    auto* clip = o.add_component<AnimationClip>();
    clip->clip = "Open";
    clip->times = c.times;
    clip->positions = c.positions;
    auto* a = o.add_component<Animator>();
    a->length = 1;
    a->play("Open");
    frames(0.5);
    EXPECT_EQ(o.transform().local_position(), Vec3(1, 2, 3));
    EXPECT_TRUE(a->playing());  // the animation still runs its time
    EXPECT_EQ(log::count_containing("Gate: AnimationClip 'Open' cannot be played: "), 1u);
    EXPECT_EQ(log::count_containing(c.says), 1u) << log::last();
  }
}

TEST_F(AnimatorTest, AKinematicBodyOnTheAnimatedObjectCarriesItsColliderAlong) {
  GameObject& r = ramp("");
  r.transform().set_local_position({0, 3, 0});
  auto* body = r.add_component<RigidBody>();
  body->is_kinematic = true;
  auto* box = r.add_component<BoxCollider>();
  box->size = {4, 0.2f, 4};
  box->refresh();
  frames(0.1);
  const auto before = world.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->object, &r);
  EXPECT_NEAR(before->point.y, 3.1f, 0.02f);
  animator(r).play("Lower");
  frames(2.5);
  const auto after = world.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->object, &r);
  // Tipped by 20 degrees about x: the top face at the centre stands 0.1 / cos(20) above the middle.
  EXPECT_NEAR(after->point.y, 1 + 0.1f / std::cos(glm::radians(20.0f)), 0.02f);
}

}  // namespace
}  // namespace lp::test
