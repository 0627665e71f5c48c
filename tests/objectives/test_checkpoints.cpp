// The checkpoint route on real physics: the player car's "BasePP" passes checkpoint triggers as it is
// teleported through them; other objects passing change nothing.

#include <string>
#include <vector>

#include "engine/media/audio_source.hpp"
#include "game/objectives/arrows.hpp"
#include "tests/objectives/hazards_scene.hpp"

namespace liftpark::test {
namespace {

using Controller = CheckpointController_ZR61;

// Fixture for a three-element route along the road: trigger A at z = 20, trigger B at z = 40 and
// the goal G at z = 60. The checkpoints, the goal and the marker all start hidden and the guide
// arrow's script starts disabled, so whatever a test finds shown or enabled was switched on by the
// code under test. SetUp itself ends without running frames, which lets a test clear the route or
// hide the arrow before its own first frames.
class Route : public HazardScene {
 public:
  void SetUp() override {
    HazardScene::SetUp();
    car = &player_car({0, 0.7f, -20});
    controller_object = &m_engine.create_object("Route");
    // The tests compare sounds() with exact counts from 0, so the source must not play anything by
    // itself.
    controller_object->add_component<lp::AudioSource>()->play_on_awake = false;
    route = controller_object->add_component<Controller>();
    route->checkpointsound = "checkpoint";
    arrow = &m_engine.create_object("GuideArrow");
    // The route is given no reference to this arrow, only the tag to go by.
    arrow->set_tag("arrow");
    arrow->transform().set_position({12, 3, 0});
    guide = arrow->add_component<DirectionalArroww_ZR61>();
    guide->set_enabled(false);
    marker = &m_engine.create_object("parkpointt");
    marker->set_active(false);
    a = &checkpoint("A", {0, 0.7f, 20});
    b = &checkpoint("B", {0, 0.7f, 40});
    // The goal has neither a trigger nor a checkpoint script, so a pass can only come from A or B
    // and the count ends at 2 when both are passed once.
    goal = &m_engine.create_object("G");
    goal->transform().set_position({0, 0.7f, 60});
    goal->set_active(false);
    // The order here is the order of showing, and shown() lists its flags in the same order.
    route->checkpoints = {a, b, goal};
  }

  /** A hidden checkpoint trigger across the road, handled by the route. */
  lp::GameObject& checkpoint(const std::string& name, const lp::Vec3& at) {
    lp::GameObject& c = block(name, at, {8, 3, 2}, true);
    c.set_active(false);
    // The handler is an object rather than a component, so it can be set and still lead to no
    // controller, which one of the broken cases below relies on.
    c.add_component<Checkpointt_ZR61>()->ChckpointHandler = controller_object;
    return c;
  }
  /** Teleports the car through `at` and back to its start. */
  void pass(lp::GameObject& through) {
    // The trip back takes the car out of the trigger again, so that a later pass through the same
    // checkpoint is a new entry.
    put(*car, through.transform().position());
    put(*car, {0, 0.7f, -20});
  }
  std::size_t sounds() const { return lp::sound_count(*controller_object); }
  /** The guide arrow's forward axis points at `o`. */
  void expect_aimed_at(const lp::GameObject& o) const {
    // The arrow stands beside the road at x = 12, clear of every checkpoint, so the offset is
    // never zero and can be normalized. A dot product above 0.9999 allows an error of about 0.8
    // degrees.
    const lp::Vec3 want = glm::normalize(o.transform().position() - arrow->transform().position());
    EXPECT_GT(glm::dot(arrow->transform().forward(), want), 0.9999f) << "aimed at " << o.name();
  }
  std::vector<bool> shown() const { return {a->active_self(), b->active_self(), goal->active_self()}; }

  lp::GameObject* car = nullptr;
  lp::GameObject* controller_object = nullptr;
  Controller* route = nullptr;
  lp::GameObject* arrow = nullptr;
  DirectionalArroww_ZR61* guide = nullptr;
  lp::GameObject* marker = nullptr;
  lp::GameObject *a = nullptr, *b = nullptr, *goal = nullptr;
};

TEST_F(Route, ThreeElementsShowOneAtATimeAndTheArrowFollows) {
  // The count is class-wide and outlives a single route, so a new route has to set it back to 0
  // itself.
  Controller::currentcheckpoint = 7;  // left over from an earlier route
  frames(2);
  EXPECT_EQ(Controller::currentcheckpoint, 0);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(guide->enabled()) << "the route switches the guide arrow on";
  EXPECT_EQ(guide->target.get(), a);
  expect_aimed_at(*a);

  // What must hold after one pass; `count` is compared with both the class-wide count and the
  // route's own index.
  struct Step {
    lp::GameObject* passed;
    std::vector<bool> shown;
    lp::GameObject* aimed;
    int count;
    std::size_t sounds;
    std::vector<std::string> logs;
  };
  const Step steps[] = {
      {a,
       {false, true, false},
       b,
       1,
       1,
       {"Update CheckPoints", "Current Checkpoint value=0", "I value=1", "Current Checkpoint value=1"}},
      {b,
       {false, false, true},
       goal,
       2,
       2,
       {"Update CheckPoints", "Current Checkpoint value=1", "I value=2", "Current Checkpoint value=2"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.passed->name());
    // Cleared before each pass, so the lines collected below belong to this step alone.
    lp::log::clear_memory();
    pass(*s.passed);
    EXPECT_EQ(shown(), s.shown);
    EXPECT_EQ(Controller::currentcheckpoint, s.count);
    EXPECT_EQ(route->i, s.count);
    EXPECT_EQ(sounds(), s.sounds);
    EXPECT_EQ(lp::sound_last(*controller_object), "checkpoint");
    EXPECT_EQ(guide->target.get(), s.aimed);
    expect_aimed_at(*s.aimed);
    const std::vector<std::string> lines = lp::log::lines();
    // Each line is cut from where the message begins, so a log prefix does not matter, while the
    // order of the messages and the values at their ends still do.
    std::vector<std::string> ours;
    for (const auto& l : lines)
      for (const auto& want : {"Update CheckPoints", "Current Checkpoint value=", "I value="})
        if (l.find(want) != std::string::npos) ours.push_back(l.substr(l.find(want)));
    EXPECT_EQ(ours, s.logs);
  }
  // The log was last cleared before the pass of B, so this speaks for that pass only.
  EXPECT_EQ(lp::log::count_containing("sucess"), 0u) << "compared before the last pass is counted";
}

TEST_F(Route, OnlyTheCarsBasePPPassesACheckpoint) {
  frames(2);
  // A wheel, another car and the player's chassis without its BasePP all drive through A.
  lp::GameObject& wheel = m_engine.create_object("WheelFL");
  wheel.transform().set_position({30, 0.5f, 0});
  lp::testing::box(wheel, {0.3f, 0.6f, 0.6f});
  wheel.add_component<lp::RigidBody>()->mass = 20;
  lp::GameObject& other = lp::testing::make_test_car(m_engine, "Car blue_2", {-30, 0.7f, 0}).game_object();
  // The car keeps its chassis and loses only the child that should count, so a pass counted below
  // would have come from the wrong collider.
  car->find_child("BasePP")->set_active(false);
  frames(2);
  for (lp::GameObject* o : {&wheel, &other, car}) {
    SCOPED_TRACE(o->name());
    put(*o, a->transform().position());
    // Moved well off the road, so the next object does not run into this one inside A.
    put(*o, {30, 0.7f, -30});
  }
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Controller::currentcheckpoint, 0);
  EXPECT_EQ(route->i, 0);
  EXPECT_EQ(sounds(), 0u);
  EXPECT_EQ(lp::log::count_containing("Update CheckPoints"), 0u);
}

TEST_F(Route, APassCountsWhicheverShownCheckpointItIs) {
  frames(2);
  b->set_active(true);  // the scene shows a later checkpoint too
  // Trace: the count goes from 0 to 1, element 1 (B itself) is shown, then B is hidden as the
  // checkpoint passed. Nothing hides A, and the arrow is left aimed at the hidden B.
  pass(*b);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "element 1 shown, then hidden as the one passed";
  EXPECT_EQ(Controller::currentcheckpoint, 1);
  EXPECT_EQ(guide->target.get(), b);
  // A is still shown and can be passed late: the count goes to 2, element 2 (the goal) is shown
  // and A is hidden.
  pass(*a);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Controller::currentcheckpoint, 2);
}

TEST_F(Route, ACheckpointWithoutItsControllerShowsItsMarkerAndCountsNothing) {
  struct Case {
    const char* name;
    void (*breaks)(Route&);
    const char* log;
  };
  const Case cases[] = {
      {"unset", [](Route& t) { t.a->get_component<Checkpointt_ZR61>()->ChckpointHandler = nullptr; },
       "Checkpointt_ZR61 on 'A': ChckpointHandler is not set; the handling stops at this step"},
      {"no controller there", [](Route& t) { t.a->get_component<Checkpointt_ZR61>()->ChckpointHandler = t.arrow; },
       "Checkpointt_ZR61 on 'A': no CheckpointController_ZR61 on ChckpointHandler 'GuideArrow'; the handling stops"},
  };
  frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::log::clear_memory();
    // The case before has shown the marker, so it is hidden again to prove that this pass shows
    // it.
    marker->set_active(false);
    a->get_component<Checkpointt_ZR61>()->prkingpoint = marker;
    c.breaks(*this);
    pass(*a);
    EXPECT_TRUE(marker->active_self());
    EXPECT_EQ(lp::log::count_containing("Update CheckPoints"), 1u);
    EXPECT_EQ(lp::log::count_containing(c.log), 1u);
    // A staying shown is also what lets the next case drive through it again.
    EXPECT_TRUE(a->active_self()) << "the checkpoint stays shown";
    EXPECT_FALSE(b->active_self());
    EXPECT_EQ(Controller::currentcheckpoint, 0);
  }
}

TEST_F(Route, AnEmptyRouteShowsNothingAndLeavesTheArrow) {
  // Emptied before the first frame, so the route already starts without elements.
  route->checkpoints.clear();
  // Any target will do here; it is set so that an unwanted change of aim would be noticed.
  guide->target = goal;
  frames(2);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(guide->target.get(), goal);
  EXPECT_FALSE(guide->enabled());
  route->Start2();
  EXPECT_EQ(lp::log::count_containing("start2 call1"), 1u);
  EXPECT_EQ(lp::log::count_containing("start2 call2"), 0u) << "skipped with the arrow's step";
  EXPECT_EQ(guide->target.get(), goal);
  // A checkpoint of an empty route still counts its pass and hides.
  a->set_active(true);
  pass(*a);
  EXPECT_EQ(Controller::currentcheckpoint, 1);
  EXPECT_FALSE(a->active_self());
  EXPECT_EQ(lp::log::count_containing("sucess"), 1u) << "with no element, every count is the route's end";
  EXPECT_EQ(sounds(), 1u);
}

TEST_F(Route, Start3RestartsTheRouteHalfASecondLater) {
  frames(2);
  pass(*a);
  ASSERT_EQ(Controller::currentcheckpoint, 1);
  ASSERT_EQ(route->i, 1);
  lp::log::clear_memory();
  route->start3();
  // The two runs bracket the restart: nothing has happened 0.05 s before it is due, and everything
  // has 0.05 s after.
  run(Controller::k_restart_after - 0.05);
  EXPECT_EQ(lp::log::count_containing("start2 call1"), 0u);
  EXPECT_EQ(route->i, 1);
  run(0.1);
  EXPECT_EQ(lp::log::count_containing("start2 call1"), 1u);
  EXPECT_EQ(lp::log::count_containing("start2 call2"), 1u);
  EXPECT_EQ(route->i, 0);
  EXPECT_EQ(Controller::currentcheckpoint, 0);
  EXPECT_TRUE(a->active_self());
  EXPECT_EQ(guide->target.get(), a);
  // The restarted route runs again from A.
  pass(*a);
  EXPECT_EQ(Controller::currentcheckpoint, 1);
  EXPECT_EQ(guide->target.get(), b);
}

TEST_F(Route, WithoutAGuideArrowTheRouteRunsUnaimed) {
  // Hidden before the first frame, so the arrow is already missing when the route starts.
  arrow->set_active(false);
  frames(2);
  EXPECT_TRUE(a->active_self());
  pass(*a);
  EXPECT_TRUE(b->active_self());
  EXPECT_EQ(Controller::currentcheckpoint, 1);
  EXPECT_EQ(sounds(), 1u);
  // The script never received a target, although the count, the sound and the next checkpoint all
  // went on as usual.
  EXPECT_EQ(guide->target.get(), nullptr);
}

}  // namespace
}  // namespace liftpark::test
