// Scene and prefab files: what a scene builds into, how prefab instances are laid over their prefab, and
// the errors a content author sees.

#include "engine/data/scene_file.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_builder.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Stands in for a game behaviour that keeps a record of what happened to it. The hooks and methods
// just count or store, so a test reads the plain fields afterwards to learn how many times each
// was reached.
class Door : public lp::Behaviour {
 public:
  int floor = 0;
  int opened = 0;
  int created = 0;
  int started = 0;
  std::string said;
  // Takes no argument, which the error cases rely on: an event that binds it together with an
  // "arg" must be refused.
  void open() { ++opened; }
  // The int parameter is what makes an event argument such as "high" a load error, while the text
  // "3" is accepted and arrives here as 3.
  void set_floor(int f) { floor = f; }
  void say(std::string text) { said = std::move(text); }
  void on_create() override { ++created; }
  void on_start() override { ++started; }
};

// A subclass that adds one field and overrides nothing, so a test can see whether the registry
// lets a derived class use the fields and methods registered for its base.
class Beacon : public Door {
 public:
  float blink = 1;
};

// Holds one field for each kind of value the tests write in a scene: plain values, vector,
// colours, object and component references, an event and arrays. The defaults differ from the
// values the Tower test expects in the set fields, so a field the loader skipped shows up as a
// failure.
class Gauge : public lp::Behaviour {
 public:
  bool on = false;
  int count = 0;
  float speed = 0;
  std::string label;
  lp::Vec3 offset{0, 0, 0};
  lp::Color tint;
  lp::Color glow;
  lp::Ref<lp::GameObject> target;
  lp::Ref<Door> door;
  lp::Ref<Door> spare;
  lp::Event clicked;
  std::vector<int> steps;
  std::vector<lp::Ref<lp::GameObject>> stops;
  // Starts with an entry so that an empty list after loading can be told apart from a field the
  // loader never touched.
  std::vector<std::string> names{"kept unless the scene says"};
};

// A registry of its own: other test files fill the global one with classes of their own.
const lp::Registry& registry() {
  // Built once, on the first call, and kept until the program ends, so the SceneFiles objects that
  // are handed this reference can't outlive it.
  static const lp::Registry r = [] {
    lp::Registry reg;
    // The strings given here are the names that scene files and error messages use. Members left
    // out, such as opened and said, are not described to the loader. The info is kept because
    // Beacon needs it as its base, so Door has to be added first.
    auto& door = reg.add<Door>("Door")
                     .field("floor", &Door::floor)
                     .method("open", &Door::open)
                     .method("set_floor", &Door::set_floor)
                     .method("say", &Door::say)
                     .info();
    // Only blink is listed; floor, open, set_floor and say come through base(door).
    reg.add<Beacon>("Beacon").base(door).field("blink", &Beacon::blink);
    // A field added to Gauge must be added here too, or a scene that names it gets the "unknown
    // field" error.
    reg.add<Gauge>("Gauge")
        .field("on", &Gauge::on)
        .field("count", &Gauge::count)
        .field("speed", &Gauge::speed)
        .field("label", &Gauge::label)
        .field("offset", &Gauge::offset)
        .field("tint", &Gauge::tint)
        .field("glow", &Gauge::glow)
        .field("target", &Gauge::target)
        .field("door", &Gauge::door)
        .field("spare", &Gauge::spare)
        .field("clicked", &Gauge::clicked)
        .field("steps", &Gauge::steps)
        .field("stops", &Gauge::stops)
        .field("names", &Gauge::names);
    return reg;
  }();
  return r;
}

// LP_TEST_FIXTURES has to be defined by the build as a path to the fixtures folder; without it
// this file does not compile.
const fs::path fixture_content = fs::path(LP_TEST_FIXTURES) / "scene_files" / "content";

// A content folder in a fresh temp directory, for scenes written by the test.
class TempContent {
 public:
  TempContent() {
    std::random_device random;
    m_dir = lp::test::unique_temp_dir("lp-scene-files");
    // Both folders must exist before write is called, because opening an output stream does not
    // create missing folders.
    fs::create_directories(m_dir / "scenes");
    fs::create_directories(m_dir / "prefabs");
  }
  ~TempContent() { fs::remove_all(m_dir); }
  // Binary mode keeps line ends and byte counts exactly as given, which matters to the tests that
  // check columns and file sizes. The stream is a temporary, so the file is flushed and closed by
  // the end of the statement and can be read straight away.
  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(m_dir / relative, std::ios::binary) << text;
  }
  const fs::path& dir() const { return m_dir; }

 private:
  fs::path m_dir;
};

// Owns the objects a scene was built into. Raw pointers taken from find_child or get_component are
// good only as long as this value lives, so each test keeps it in a local until its last check.
struct Built {
  std::vector<std::unique_ptr<lp::GameObject>> roots;
  std::vector<std::string> errors;
};

// Builds one scene, named without folder or extension, from the given content folder. The loader
// is a local and is gone on return, so the tests look at objects that have to stand without it.
Built build(const fs::path& content, const std::string& scene) {
  lp::SceneFiles files(content, registry());
  Built out;
  files.build(scene, out.roots, out.errors);
  return out;
}

// Turns the errors into the text shown when a check fails, one indented line each; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

// Compares with an absolute tolerance of 1e-5 per axis, since positions and angles that went
// through float arithmetic need not match bit for bit. The checks are EXPECT, so all three axes
// are reported even when the first is off.
void expect_near(const lp::Vec3& a, const lp::Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(SceneFile, FullSceneBuildsHierarchyTransformsAndEveryFieldKind) {
  const Built b = build(fixture_content, "Tower");
  // These are ASSERT checks because the rest of the test indexes into roots; a failed load has to
  // stop here and print its errors.
  ASSERT_TRUE(b.errors.empty()) << joined(b.errors);
  ASSERT_EQ(b.roots.size(), 2u);
  EXPECT_EQ(b.roots[0]->name(), "Lobby");
  EXPECT_EQ(b.roots[1]->name(), "Roof");

  lp::GameObject& lobby = *b.roots[0];
  ASSERT_EQ(lobby.child_count(), 2u);
  EXPECT_EQ(lobby.child(0)->name(), "Exit");
  EXPECT_EQ(lobby.child(1)->name(), "Sign");
  EXPECT_EQ(lobby.tag(), "Floor");
  EXPECT_EQ(lobby.child(1)->tag(), "Untagged");
  expect_near(lobby.transform().local_position(), {1, 2, 3});
  expect_near(lobby.transform().local_scale(), {2, 2, 2});
  expect_near(lobby.transform().local_euler_angles(), {0, 90, 0});
  // The transform is local: the sign sits where its parent is.
  expect_near(lobby.child(1)->transform().position(), {1, 2, 3});

  lp::GameObject* exit = lobby.find_child("Exit");
  ASSERT_NE(exit, nullptr);
  EXPECT_FALSE(exit->active_self());
  EXPECT_FALSE(exit->active_in_hierarchy());
  // The component is found although its object is inactive and the component itself is disabled:
  // switching off does not hide it from get_component.
  Door* exit_door = exit->get_component<Door>();
  ASSERT_NE(exit_door, nullptr);
  EXPECT_FALSE(exit_door->enabled());
  EXPECT_EQ(exit_door->class_info()->name, "Door");

  const Gauge* g = lobby.get_component<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->enabled());
  EXPECT_TRUE(g->on);
  EXPECT_EQ(g->count, 7);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->label, "ground floor");
  expect_near(g->offset, {1, 0, -1});
  // Compared exactly, unlike the vectors: 0.5 and 0.25 have exact float values, so no tolerance is
  // needed.
  EXPECT_EQ(g->tint, (lp::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(g->glow, (lp::Color{0, 0, 1, 0.25f}));
  // "Roof/Antenna" comes after the gauge in the file: references resolve once everything is built.
  EXPECT_EQ(g->target.get(), b.roots[1]->find_child("Antenna"));
  EXPECT_EQ(g->door.get(), exit_door);
  // A reference may stay null without an error, as the empty error list above shows.
  EXPECT_EQ(g->spare.get(), nullptr);
  EXPECT_EQ(g->steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(g->stops.size(), 2u);
  EXPECT_EQ(g->stops[0].get(), b.roots[1].get());
  EXPECT_EQ(g->stops[1].get(), lobby.find_child("Sign"));
  // Gauge creates names with one entry, so an empty vector here means the loader replaced the list
  // instead of adding to it or leaving it.
  EXPECT_TRUE(g->names.empty());

  // The count is asserted first because the lines below index the bindings. Each one holds a
  // target, a class, a method and its argument as text, with an empty text for no argument.
  ASSERT_EQ(g->clicked.bindings.size(), 3u);
  EXPECT_EQ(g->clicked.bindings[0].target.get(), exit);
  EXPECT_EQ(g->clicked.bindings[0].method->name, "open");
  EXPECT_EQ(g->clicked.bindings[0].argument, "");
  EXPECT_EQ(g->clicked.bindings[1].cls->name, "Door");
  EXPECT_EQ(g->clicked.bindings[1].argument, "3");
  // A Beacon is a Door: the base class's field and methods apply to it.
  EXPECT_EQ(g->clicked.bindings[2].cls->name, "Beacon");
  EXPECT_EQ(g->clicked.bindings[2].argument, "hello");
  const Beacon* beacon = b.roots[1]->get_component<Beacon>();
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(beacon->floor, 9);
  EXPECT_FLOAT_EQ(beacon->blink, 0.5f);
}

TEST(SceneFile, PrefabInstancesTakeOverridesAndKeepTheirReferencesInsideThemselves) {
  const Built b = build(fixture_content, "Parking");
  ASSERT_TRUE(b.errors.empty()) << joined(b.errors);
  ASSERT_EQ(b.roots.size(), 1u);
  lp::GameObject& lot = *b.roots[0];
  lp::GameObject* red = lot.find_child("Red");
  lp::GameObject* blue = lot.find_child("Blue");
  // Both pointers are used without further checks from here on, so a missing car must end the
  // test.
  ASSERT_TRUE(red && blue);

  // The instance's keys over the prefab root's; its own children after the prefab's.
  expect_near(red->transform().local_position(), {5, 0, 0});
  ASSERT_EQ(red->child_count(), 2u);
  EXPECT_EQ(red->child(0)->name(), "Wheels");
  EXPECT_EQ(red->child(1)->name(), "Trailer");
  EXPECT_EQ(blue->child_count(), 1u);

  // Listed components of a class the prefab has merge; the others are appended.
  ASSERT_EQ(red->components().size(), 3u);
  const Gauge* red_gauge = red->get_component<Gauge>();
  const Gauge* blue_gauge = blue->get_component<Gauge>();
  // The two labels show that merging into the red copy leaves the prefab's own value in place for
  // the blue one.
  EXPECT_EQ(red_gauge->label, "red car");
  EXPECT_EQ(blue_gauge->label, "car");
  EXPECT_FALSE(red->get_component<Door>()->enabled());
  EXPECT_TRUE(blue->get_component<Door>()->enabled());
  ASSERT_NE(red->get_component<Beacon>(), nullptr);
  EXPECT_FLOAT_EQ(red->get_component<Beacon>()->blink, 2.0f);
  EXPECT_EQ(blue->get_component<Beacon>(), nullptr);

  // Paths inside the prefab are relative to its root, so each copy points into itself.
  EXPECT_EQ(red_gauge->target.get(), red->find_child("Wheels/FL"));
  EXPECT_EQ(blue_gauge->target.get(), blue->find_child("Wheels/FL"));
  EXPECT_EQ(red_gauge->door.get(), red->get_component<Door>());
  EXPECT_EQ(blue_gauge->door.get(), blue->get_component<Door>());

  // Nested prefab: the wheel's own reference points into that wheel.
  for (lp::GameObject* car : {red, blue}) {
    lp::GameObject* fr = car->find_child("Wheels/FR");
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->tag(), "Spare");
    expect_near(fr->transform().local_position(), {1, 0, 1});
    EXPECT_EQ(fr->get_component<Gauge>()->target.get(), fr->find_child("Hub"));
    EXPECT_EQ(fr->get_component<Gauge>()->count, 4);
  }

  // The overrides, written in the scene, change one copy only and use the scene's own paths.
  const lp::GameObject* red_fl = red->find_child("Wheels/FL");
  const lp::GameObject* blue_fl = blue->find_child("Wheels/FL");
  EXPECT_EQ(red_fl->tag(), "Front");
  EXPECT_EQ(blue_fl->tag(), "Untagged");
  EXPECT_EQ(red_fl->get_component<Gauge>()->count, 5);
  // An override can point out of its own instance: the red car's wheel refers to the blue car,
  // which a path relative to the prefab root could not reach.
  EXPECT_EQ(red_fl->get_component<Gauge>()->target.get(), blue);
  EXPECT_EQ(blue_fl->get_component<Gauge>()->target.get(), blue_fl->find_child("Hub"));
  EXPECT_FALSE(red->find_child("Wheels/FR/Hub")->active_self());
  EXPECT_TRUE(blue->find_child("Wheels/FR/Hub")->active_self());
}

// Two rules are checked together. Extra slashes at the start, at the end or in the middle of a
// path make no difference, and where siblings share a name the search tries the next one if the
// first does not lead to the rest of the path.
TEST(SceneFile, ReferencesAndOverridesFollowTheObjectPathRules) {
  TempContent content;
  content.write("scenes/Case.json", R"({"objects": [
    {"name": "Hall"},
    {"name": "Hall", "children": [{"name": "Panel", "components": [{"class": "Door"}]}]},
    {"name": "Gate", "components": [{"class": "Gauge", "fields": {
      "target": "Hall/Panel", "door": "/Hall/Panel", "stops": ["Hall//Panel/", "Hall"]}}]},
    {"name": "Van", "prefab": "Van", "overrides": {"Wheels/FR": {"tag": "Spare"}, "/Wheels//FL/": {"tag": "Front"}}}
  ]})");
  // Two siblings are called Wheels, with FL under the first and FR under the second, so the
  // override "Wheels/FR" has to get past the first one.
  content.write("prefabs/Van.json", R"({"name": "Van", "children": [
    {"name": "Wheels", "children": [{"name": "FL"}]},
    {"name": "Wheels", "children": [{"name": "FR"}]}
  ]})");
  const Built b = build(content.dir(), "Case");
  ASSERT_TRUE(b.errors.empty()) << joined(b.errors);
  ASSERT_EQ(b.roots.size(), 4u);
  // The first "Hall" has no "Panel": the second one, which has, is the one the path leads to.
  lp::GameObject* panel = b.roots[1]->child(0);
  const Gauge* g = b.roots[2]->get_component<Gauge>();
  EXPECT_EQ(g->target.get(), panel);
  EXPECT_EQ(g->door.get(), panel->get_component<Door>());
  ASSERT_EQ(g->stops.size(), 2u);
  EXPECT_EQ(g->stops[0].get(), panel);
  // A bare "Hall" is already satisfied by the first object of that name, so it gives roots[0],
  // while "Hall/Panel" gives the child of roots[1].
  EXPECT_EQ(g->stops[1].get(), b.roots[0].get());
  const lp::GameObject& van = *b.roots[3];
  EXPECT_EQ(van.child(0)->child(0)->tag(), "Front");
  EXPECT_EQ(van.child(1)->child(0)->tag(), "Spare");
}

// One faulty scene and the pieces its error message must contain. The pieces are separate strings
// so that a case pins down the parts that matter and not the whole wording.
struct ErrorCase {
  const char* name;
  std::string scene;  // written as scenes/Case.json; empty: no scene file
  std::map<std::string, std::string> prefabs;
  std::vector<std::string> wanted;  // all found in one error line
};

// Wraps a fragment of JSON, without braces, as the fields of a Gauge on Hall/Panel. Lobby has a
// Door and Hall has none, which gives the reference and event cases both a good target and a bad
// one.
std::string one_gauge(const std::string& fields) {
  return R"({"objects": [{"name": "Lobby", "components": [{"class": "Door"}]},
    {"name": "Hall", "children": [{"name": "Panel", "components": [{"class": "Gauge", "fields": {)" +
         fields + "}}]}]}]}";
}

TEST(SceneFile, ErrorsNameFileObjectAndFieldAndLeaveNoObjects) {
  const std::vector<ErrorCase> cases = {
      {"bad JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {}, {"scenes/Case.json: line 2, column 16"}},
      {"unknown key",
       R"({"objects": [{"name": "A", "colour": [1, 2, 3]}]})",
       {},
       {"scenes/Case.json: object 'A': ", "unknown key 'colour'"}},
      {"unknown class",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Lift"}]}]}]})",
       {},
       {"scenes/Case.json: object 'A/B': ", "unknown class 'Lift'"}},
      {"unknown field", one_gauge(R"("sped": 1)"), {}, {"object 'Hall/Panel': field 'Gauge.sped': ", "unknown field"}},
      {"wrong kind", one_gauge(R"("label": 5)"), {}, {"object 'Hall/Panel': field 'Gauge.label': ", "string"}},
      {"fraction for an int", one_gauge(R"("count": 1.5)"), {}, {"field 'Gauge.count': ", "1.5"}},
      {"wrong element of an array", one_gauge(R"("steps": [1, "two"])"), {}, {"field 'Gauge.steps': ", "\"two\""}},
      {"colour of two numbers", one_gauge(R"("tint": [1, 0])"), {}, {"field 'Gauge.tint': "}},
      // Past the float range a number would load as an infinity.
      {"float past the float range",
       one_gauge(R"("speed": 1e39)"),
       {},
       {"field 'Gauge.speed': ", "within the float range, got 1e39"}},
      {"vector past the float range", one_gauge(R"("offset": [0, -4e38, 0])"), {}, {"field 'Gauge.offset': "}},
      {"position past the float range",
       R"({"objects": [{"name": "A", "position": [0, 0, 1e300]}]})",
       {},
       {"object 'A': ", "'position' takes [x, y, z]"}},
      {"reference leading nowhere",
       one_gauge(R"("target": "Hall/Knob")"),
       {},
       {"object 'Hall/Panel': field 'Gauge.target': ", "'Hall/Knob'"}},
      {"component reference to an object without it",
       one_gauge(R"("door": "Hall")"),
       {},
       {"field 'Gauge.door': ", "'Hall' has no Door component"}},
      {"event to an unknown method",
       one_gauge(R"("clicked": [{"target": "Lobby", "method": "Door.fly"}])"),
       {},
       {"field 'Gauge.clicked': ", "no method 'fly'"}},
      {"event with a bad argument",
       one_gauge(R"("clicked": [{"target": "Lobby", "method": "Door.set_floor", "arg": "high"}])"),
       {},
       {"field 'Gauge.clicked': ", "'high'"}},
      {"event argument to a method without one",
       one_gauge(R"("clicked": [{"target": "Lobby", "method": "Door.open", "arg": 1}])"),
       {},
       {"field 'Gauge.clicked': ", "takes no argument"}},
      {"event target without the class",
       one_gauge(R"("clicked": [{"target": "Hall", "method": "Door.open"}])"),
       {},
       {"field 'Gauge.clicked': ", "'Hall' has no Door component"}},
      {"missing prefab",
       R"({"objects": [{"name": "Lot", "children": [{"name": "Red", "prefab": "Van"}]}]})",
       {},
       {"scenes/Case.json: object 'Lot/Red': ", "prefab 'Van' not found", "prefabs/Van.json"}},
      {"prefab cycle",
       R"({"objects": [{"prefab": "Ramp"}]})",
       {{"Ramp", R"({"name": "Ramp", "children": [{"name": "Top", "prefab": "Deck"}]})"},
        {"Deck", R"({"name": "Deck", "children": [{"prefab": "Ramp"}]})"}},
       {"prefabs/Deck.json", "prefab cycle: Ramp -> Deck -> Ramp"}},
      {"fault inside a prefab",
       R"({"objects": [{"name": "Lot", "children": [{"name": "Red", "prefab": "Car"}]}]})",
       {{"Car", R"({"name": "Car", "children": [{"name": "Seat",
                    "components": [{"class": "Gauge", "fields": {"sped": 1}}]}]})"}},
       {"prefabs/Car.json (instance 'Lot/Red' in ", "scenes/Case.json): object 'Lot/Red/Seat': field 'Gauge.sped'"}},
      {"prefab reference leading nowhere",
       R"({"objects": [{"name": "Red", "prefab": "Car"}]})",
       {{"Car", R"({"name": "Car", "components": [{"class": "Gauge", "fields": {"target": "Wheels/FL"}}]})"}},
       {"prefabs/Car.json (instance 'Red' in ", "field 'Gauge.target': ", "'Wheels/FL'"}},
      {"bad prefab JSON",
       R"({"objects": [{"name": "Red", "prefab": "Car"}]})",
       {{"Car", "{\"name\": \"Car\"\n\"tag\": 1}"}},
       {"prefabs/Car.json: line 2, column 1"}},
      {"override of a missing child",
       R"({"objects": [{"name": "Red", "prefab": "Car", "overrides": {"Roof": {"tag": "x"}}}]})",
       {{"Car", R"({"name": "Car"})"}},
       {"object 'Red': ", "override 'Roof'"}},
      {"missing scene", "", {}, {"scenes/Case.json: ", "no such scene file"}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so prefabs written for one case can't be found by the next.
    TempContent content;
    // With an empty text no file is written at all, which is how the missing scene case comes
    // about.
    if (!c.scene.empty()) content.write("scenes/Case.json", c.scene);
    for (const auto& [name, text] : c.prefabs) content.write("prefabs/" + name + ".json", text);
    const Built b = build(content.dir(), "Case");
    // One fault anywhere gives no objects at all, even where other objects in the scene are fine.
    EXPECT_TRUE(b.roots.empty());
    // Found is set only when one single line holds all the wanted pieces; pieces spread over two
    // different errors do not count.
    bool found = false;
    for (const std::string& line : b.errors) {
      // Each error has to stay on one line, even when it quotes content that was written over
      // several.
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      bool all = true;
      for (const std::string& w : c.wanted) all = all && line.find(w) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << joined(b.errors);
  }
}

// The size is reserved up front because the callers repeat short pieces up to 300000 times. With n
// = 0 the result is empty.
std::string repeated(const std::string& text, std::size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += text;
  return out;
}

// Prefab `name` + i for i in [0, count): each places the next, the last one plain; `body(next)` writes one.
std::map<std::string, std::string> prefab_chain(const std::string& name, int count,
                                                const std::function<std::string(const std::string&)>& body) {
  // For the name "P" and a count of 3 this gives P0 = body("P1"), P1 = body("P2") and P2 as the
  // plain object. The chain has an end, so it can't be mistaken for a prefab cycle.
  std::map<std::string, std::string> out;
  for (int i = 0; i < count; ++i)
    out[name + std::to_string(i)] = i + 1 < count ? body(name + std::to_string(i + 1)) : R"({"name": "End"})";
  return out;
}

TEST(SceneFile, ContentPastTheLimitsIsRefusedWithANamedErrorInsteadOfACrash) {
  // As many closing as opening pieces, so the text is valid JSON and depth is the one thing wrong
  // with it. Each step adds an object and an array, so the limit of 100 JSON levels is met after
  // about 50 of the 5000 steps.
  const std::string deep_children = R"({"objects": [)" + repeated(R"({"name": "a", "children": [)", 5000) +
                                    R"({"name": "leaf"})" + repeated("]}", 5000) + "]}";
  // Here the depth sits inside one value instead of in the children, so the limit has to hold for
  // all nesting in the file, not just for objects.
  const std::string deep_position =
      R"({"objects": [{"name": "a", "position": )" + repeated("[", 100000) + repeated("]", 100000) + "}]}";
  // Ten levels of objects in each prefab, the next prefab placed at the bottom: 100 levels in all.
  const auto ten_floors = [](const std::string& next) {
    // One root and nine objects named F make ten levels, and Next becomes the root of the
    // following prefab. P0 starts at level 1 and P4 at level 41, so the ninth F of P4 is at level
    // 50 and its child would be the 51st. That is why the case expects the error in P4.
    return R"({"name": "Floor", "children": [)" + repeated(R"({"name": "F", "children": [)", 9) +
           R"({"name": "Next", "prefab": ")" + next + R"("})" + repeated("]}", 9) + "]}";
  };
  // A prefab whose root is a copy of the next one: prefabs thirty deep without a level of objects.
  const auto copy_of = [](const std::string& next) { return R"({"prefab": ")" + next + R"("})"; };
  // Ten copies of the next prefab in each: ten to the seventh copies of the last.
  const auto ten_copies = [](const std::string& next) {
    // The files themselves are tiny; it is the placing that multiplies. The chain has eight
    // prefabs, R0 to R7, and seven of them place ten copies each.
    std::string children;
    for (int i = 0; i < 10; ++i)
      children += std::string(i ? ", " : "") + R"({"name": "c", "prefab": ")" + next + R"("})";
    return R"({"name": "Row", "children": [)" + children + "]}";
  };
  std::string row_children;
  // A Row is 1001 objects, its root and 1000 children, so 101 rows come to 101101, just past the
  // 100000 limit. Each row is about 15 KB of JSON, some 1.5 MB in all, so the object count is
  // reached before the 4 MB size limit.
  for (int i = 0; i < 1000; ++i) row_children += std::string(i ? ", " : "") + R"({"name": "a"})";
  std::string rows;
  for (int i = 0; i < 101; ++i) rows += std::string(i ? ", " : "") + R"({"name": "r", "prefab": "Row"})";
  // Used as a key, a value, an object name and a reference. The messages must keep the beginning
  // and the end and put "..." in between.
  const std::string long_text(100000, 'x');

  const std::vector<ErrorCase> cases = {
      {"children nested 5000 deep in one file",
       deep_children,
       {},
       {"scenes/Case.json: line 1, column ", ": arrays and objects nested more than 100 levels deep"}},
      {"a position of 100000 nested lists",
       deep_position,
       {},
       {"scenes/Case.json: line 1, column ", ": arrays and objects nested more than 100 levels deep"}},
      {"objects nested 100 deep through prefabs",
       R"({"objects": [{"name": "Tower", "prefab": "P0"}]})",
       prefab_chain("P", 10, ten_floors),
       {"prefabs/P4.json (instance 'Tower/F/F/F/F/F/F/F/F/F/Next/F/", "scenes/Case.json): object 'Tower/",
        "'children' would nest objects more than 50 levels deep"}},
      {"prefabs placed through prefabs 30 deep",
       R"({"objects": [{"name": "Deep", "prefab": "P0"}]})",
       prefab_chain("P", 30, copy_of),
       {"scenes/Case.json): object 'Deep': ", "prefabs placed inside one another more than 20 deep: P0 -> P1 -> "}},
      {"copies of copies",
       R"({"objects": [{"name": "Rows", "prefab": "R0"}]})",
       prefab_chain("R", 8, ten_copies),
       {"object 'Rows/c/c/", "the scene comes to more than 4 MB of JSON once its prefabs are placed"}},
      {"more objects than a scene holds",
       R"({"objects": [)" + rows + "]}",
       {{"Row", R"({"name": "Row", "children": [)" + row_children + "]}"}},
       {"the scene holds more than 100000 objects"}},
      {"a long key",
       R"({"objects": [{"name": "A", "colour)" + long_text + R"(": 1}]})",
       {},
       {"object 'A': unknown key 'colourxxx", "...", "xxx'"}},
      {"a long value",
       R"({"objects": [{"name": "A", "tag": [")" + long_text + R"("]}]})",
       {},
       {"object 'A': 'tag' takes a string, not [\"xxx", "..."}},
      {"a long name in a path",
       R"({"objects": [{"name": ")" + long_text + R"(", "children": [{"name": "B", "size": 1}]}]})",
       {},
       {"object 'xxx", "...", "xxx/B': unknown key 'size'"}},
      {"a long reference",
       one_gauge(R"("target": ")" + long_text + R"(")"),
       {},
       {"field 'Gauge.target': 'xxx", "...", "xxx' leads to no object in the scene"}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempContent content;
    content.write("scenes/Case.json", c.scene);
    for (const auto& [name, text] : c.prefabs) content.write("prefabs/" + name + ".json", text);
    const Built b = build(content.dir(), "Case");
    EXPECT_TRUE(b.roots.empty());
    bool found = false;
    for (const std::string& line : b.errors) {
      // Holds for each line reported, not just the wanted one, so a text of 100000 characters may
      // not be quoted in full anywhere. The failure output is cut as well, so that a break here
      // does not flood the log.
      EXPECT_LT(line.size(), 5000u) << line.substr(0, 300);
      bool all = true;
      for (const std::string& w : c.wanted) all = all && line.find(w) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << joined(b.errors).substr(0, 3000);
  }
}

TEST(SceneFile, AFileListsItsFirstHundredErrorsAndCountsTheRest) {
  // 300000 entries that are no objects, in a prefab placed thirty times: each copy is read again until the
  // scene grows past its size limit.
  TempContent content;
  // Thirty instances, p0 to p29, are more than the size limit lets through, so the build stops
  // part of the way and the name in its error tells how far it got.
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 30; ++i)
    scene += std::string(i ? ", " : "") + R"({"name": "p)" + std::to_string(i) + R"(", "prefab": "Big"})";
  scene += "]}";
  // One entry and 299999 more make 300000, each of them the number 1 where an object belongs.
  const std::string big = R"({"name": "Big", "children": [1)" + repeated(",1", 299999) + "]}";
  content.write("scenes/Case.json", scene);
  content.write("prefabs/Big.json", big);
  const Built b = build(content.dir(), "Case");
  EXPECT_TRUE(b.roots.empty());
  // Whole copies that fit beside the scene's own text. Big is about 600 KB, so a limit of 4 MB
  // leaves room for 6: p0 to p5 are read and p6 is the one refused.
  const std::size_t copies = (lp::k_max_placed_bytes - scene.size()) / big.size();
  // The two extra lines are the size limit error, reported against the scene, and the closing
  // count for Big.json. The cap is per file, so the full list for the prefab does not push out the
  // scene's own error.
  ASSERT_EQ(b.errors.size(), lp::k_max_errors_per_file + 2) << joined(b.errors).substr(0, 3000);
  EXPECT_NE(b.errors[0].find("prefabs/Big.json (instance 'p0' in "), std::string::npos) << b.errors[0];
  EXPECT_NE(b.errors[0].find("object 'p0': an object is written as {...}, not 1"), std::string::npos) << b.errors[0];
  const std::string& limit = b.errors[lp::k_max_errors_per_file];
  EXPECT_NE(limit.find("scenes/Case.json: object 'p" + std::to_string(copies) + "': the scene comes to more than"),
            std::string::npos)
      << limit;
  // The count runs over all the copies together, since they come from the same file: 6 copies give
  // 1800000 errors, of which 100 are listed and 1799900 counted.
  const std::string more =
      "prefabs/Big.json: and " + std::to_string(copies * 300000 - lp::k_max_errors_per_file) + " more errors";
  EXPECT_NE(b.errors.back().find(more), std::string::npos) << b.errors.back() << "\nwanted: " << more;

  // The build list has the same cap.
  content.write("build_list.json", "[1" + repeated(",1", 299999) + "]");
  lp::SceneFiles files(content.dir(), registry());
  std::vector<std::string> errors;
  EXPECT_TRUE(files.read_build_list(errors).empty());
  // One line more than the cap, for the count: 300000 bad entries less the 100 listed leave
  // 299900.
  ASSERT_EQ(errors.size(), lp::k_max_errors_per_file + 1);
  EXPECT_NE(errors.back().find("build_list.json: and 299900 more errors"), std::string::npos) << errors.back();
}

TEST(SceneFile, EveryErrorOfAFileIsReported) {
  TempContent content;
  // Object B has two faults of different kinds, a wrong value and a reference that leads nowhere.
  // References are looked up after building, so this also shows that the earlier errors do not
  // stop that later step.
  content.write("scenes/Case.json", R"({"objects": [
    {"name": "A", "wheels": 4},
    {"name": "B", "components": [{"class": "Gauge", "fields": {"count": "many", "target": "C/Nowhere"}}]},
    {"name": "C", "components": [{"class": "Crane"}]},
    {"tag": "Lost"}
  ]})");
  const Built b = build(content.dir(), "Case");
  EXPECT_TRUE(b.roots.empty());
  // The exact number matters as much as the texts: a fault must not bring further errors with it,
  // such as a second message about the object that holds it.
  ASSERT_EQ(b.errors.size(), 5u) << joined(b.errors);
  const std::vector<std::string> wanted = {"object 'A': unknown key 'wheels'", "object 'B': field 'Gauge.count'",
                                           "object 'B': field 'Gauge.target'", "object 'C': unknown class 'Crane'",
                                           "'name' is missing"};
  for (const std::string& w : wanted) {
    bool found = false;
    for (const auto& e : b.errors) found = found || e.find(w) != std::string::npos;
    EXPECT_TRUE(found) << w << "\n" << joined(b.errors);
  }
}

TEST(SceneFile, BuildListNamesScenesInOrderAndRejectsBadLists) {
  {
    lp::SceneFiles files(fixture_content, registry());
    std::vector<std::string> errors;
    EXPECT_EQ(files.read_build_list(errors), (std::vector<std::string>{"Tower", "Parking"}));
    EXPECT_TRUE(errors.empty()) << joined(errors);
    // An empty result means that both scenes in the fixture list load without errors against this
    // registry.
    EXPECT_TRUE(files.check_all().empty());
  }
  // Pairs of file text and expected message, where an empty text means no file. Entries are
  // counted from 0, so the 3 in ["A", 3] is entry 1, and the repeated "A" is entry 2 and points
  // back to entry 0.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"", "build_list.json: no build list"},
      {R"(["A", "B",])", "build_list.json: line 1, column 11"},
      {R"({"A": 0})", "not"},
      {R"(["A", 3])", "entry 1: 3 is not a scene name"},
      {R"(["A", "B", "A"])", "entry 2: scene 'A' is already entry 0"},
  };
  for (const auto& [text, wanted] : bad) {
    SCOPED_TRACE(text);
    TempContent content;
    if (!text.empty()) content.write("build_list.json", text);
    lp::SceneFiles files(content.dir(), registry());
    std::vector<std::string> errors;
    // One bad entry drops the whole list: ["A", 3] gives no scenes, not just "A".
    EXPECT_TRUE(files.read_build_list(errors).empty());
    ASSERT_EQ(errors.size(), 1u) << joined(errors);
    EXPECT_NE(errors[0].find(wanted), std::string::npos) << errors[0];
  }
}

TEST(SceneFile, CheckAllReportsTheErrorsOfEveryListedScene) {
  TempContent content;
  // Three listed scenes: one good, one with a fault inside, and one without a file. The good one
  // adds nothing, and the errors of the others come in the order of the list.
  content.write("build_list.json", R"(["Good", "Bad", "Gone"])");
  content.write("scenes/Good.json", R"({"objects": [{"name": "A"}]})");
  content.write("scenes/Bad.json", R"({"objects": [{"name": "A", "size": 1}]})");
  lp::SceneFiles files(content.dir(), registry());
  const std::vector<std::string> errors = files.check_all();
  ASSERT_EQ(errors.size(), 2u) << joined(errors);
  EXPECT_NE(errors[0].find("scenes/Bad.json: object 'A': unknown key 'size'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("scenes/Gone.json"), std::string::npos) << errors[1];
}

TEST(SceneFile, LoadedSceneRunsItsHooksInTheEngine) {
  lp::Engine engine;
  lp::SceneFiles files(fixture_content, registry());
  std::vector<std::string> errors;
  engine.scenes().set_build_list(files.read_build_list(errors));
  ASSERT_TRUE(errors.empty()) << joined(errors);
  // The engine gets a pointer, so files has to stay alive for as long as scenes are loaded through
  // it.
  engine.scenes().set_source(&files);

  engine.scenes().load("Tower");
  // The new scene is checked after a frame has run, not straight after load.
  engine.frame(0.02);
  EXPECT_EQ(engine.scenes().current_name(), "Tower");
  ASSERT_EQ(engine.roots().size(), 2u);
  // This pointer is kept on purpose: further down it is compared with a new lookup to show that a
  // failed load left the same object in place.
  Beacon* beacon = engine.find_component<Beacon>("Roof");
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(beacon->created, 1);
  // After the first frame on_create has run but on_start has not; it follows in the second frame
  // and runs once.
  EXPECT_EQ(beacon->started, 0);
  engine.frame(0.02);
  EXPECT_EQ(beacon->started, 1);
  // The door sits on an inactive object: it exists, but its hooks wait until the object is switched on.
  Door* exit_door = engine.roots()[0]->find_child("Exit")->get_component<Door>();
  EXPECT_EQ(exit_door->created, 0);

  // The bound event reaches the components the file named.
  engine.find_component<Gauge>("Lobby")->clicked.invoke();
  EXPECT_EQ(exit_door->opened, 1);
  // The file gave the beacon floor 9, and the text "3" reached set_floor as a number. That binding
  // names the class Door, so a Beacon is accepted where its base class is asked for.
  EXPECT_EQ(beacon->floor, 3);
  EXPECT_EQ(beacon->said, "hello");

  // A scene with errors is not loaded at all: the current one stays.
  engine.scenes().set_build_list({"Tower", "Nowhere"});
  engine.scenes().load("Nowhere");
  engine.frame(0.02);
  EXPECT_EQ(engine.scenes().current_name(), "Tower");
  EXPECT_EQ(engine.find_component<Beacon>("Roof"), beacon);

  // After this load the Tower objects are gone, so the pointers taken above must not be used any
  // more; the checks look objects up by name instead.
  engine.scenes().set_build_list({"Tower", "Parking"});
  engine.scenes().load("Parking");
  engine.frame(0.02);
  EXPECT_EQ(engine.scenes().current_name(), "Parking");
  EXPECT_EQ(engine.find("Roof"), nullptr);
  ASSERT_NE(engine.find("Lot"), nullptr);
}

}  // namespace
