// Templates: prefabs that fields name, built when the scene loads, copied into the running scene, counted
// while they live, and the short-lived effects that remove themselves.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/register.hpp"
#include "engine/media/templates.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// A behaviour that spawns its templates, as the hit counter does.
class Spawner : public lp::Behaviour {
 public:
  // The only field registered as required; big and spares may stay unset without a fault.
  lp::Template small;
  lp::Template big;
  std::vector<lp::Template> spares;
  lp::Ref<lp::GameObject> aim;  // inside a prefab: a path into the copy
  // Tells copies from the prefab they come from: a copy that joined the scene has run on_create
  // once, the shared prefab tree never.
  int created = 0;
  void on_create() override { ++created; }
};

// Every test writes its own prefabs and a scene called Lot into a temporary content directory,
// then calls load to build that scene into m_engine. Spawner is registered like the real
// components, so its template fields go through the ordinary field reading.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lp::register_media(m_registry);
    // required() applies to the field named just before it, here small.
    m_registry.add<Spawner>("Spawner")
        .field("small", &Spawner::small)
        .required()
        .field("big", &Spawner::big)
        .field("spares", &Spawner::spares)
        .field("aim", &Spawner::aim);
    std::random_device random;
    m_dir = lp::test::unique_temp_dir("lp-templates");
    fs::create_directories(m_dir / "scenes");
    fs::create_directories(m_dir / "prefabs");
    lp::log::clear_memory();
  }
  void TearDown() override {
    m_engine.clear();
    fs::remove_all(m_dir);
  }

  void write(const std::string& relative, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so a load that follows reads the
    // whole text.
    std::ofstream(m_dir / relative, std::ios::binary) << text;
  }
  // A spark prefab: a root that lives 0.5 s, a child mesh, and a spawner whose reference leads into the copy.
  void write_spark() const {
    // The root is saved switched off on purpose, so that a test can show that copies come out
    // active. The aim path "Glow" starts at the prefab's root.
    write("prefabs/Spark.json", R"({"name": "Spark", "active": false,
      "components": [{"class": "Lifetime", "fields": {"seconds": 0.5}},
                     {"class": "Spawner", "fields": {"aim": "Glow"}}],
      "children": [{"name": "Glow", "position": [0, 1, 0],
                    "components": [{"class": "MeshRenderer", "fields": {"mesh": "sphere"}}]}]})");
  }
  // A scene with one object "Car" whose Spawner holds `fields`.
  void write_scene(const std::string& fields) const {
    // fields is pasted in as it stands and has to be a complete JSON object, braces included.
    write("scenes/Lot.json",
          R"({"objects": [{"name": "Car", "components": [{"class": "Spawner", "fields": )" + fields + "}]}]}");
  }
  // Reads the files anew on each call and hands the built roots to the engine. After a failed
  // build there are no roots to hand over, so the engine stays empty and only the errors come
  // back. SceneFiles ends with this function, while the tests go on using the prefab trees: the
  // templates do not depend on it.
  std::vector<std::string> load() {
    lp::SceneFiles files(m_dir, m_registry);
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    std::vector<std::string> errors;
    files.build("Lot", roots, errors);
    for (auto& r : roots) m_engine.add_root(std::move(r));
    return errors;
  }
  // Looks Car up on each call and dereferences the result unchecked, so it may only be used after
  // a load that succeeded.
  Spawner& car() { return *m_engine.find("Car")->get_component<Spawner>(); }

  lp::Registry m_registry;
  lp::Engine m_engine;
  fs::path m_dir;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

TEST_F(TemplateTest, FieldsNamingOnePrefabShareOneTreeThatIsNotInTheScene) {
  write_spark();
  // The null entry keeps its place in spares as an unset template, so the list has two elements.
  write_scene(R"({"small": {"prefab": "Spark"}, "big": {"prefab": "Spark"}, "spares": [{"prefab": "Spark"}, null]})");
  const auto errors = load();
  ASSERT_TRUE(errors.empty()) << joined(errors);
  Spawner& s = car();
  ASSERT_TRUE(s.small.is_set());
  EXPECT_EQ(s.small.prefab, "Spark");
  // Compares addresses: naming a prefab again within one load gives the tree already built, not a
  // second one.
  EXPECT_EQ(s.small.prototype, s.big.prototype);
  ASSERT_EQ(s.spares.size(), 2u);
  EXPECT_EQ(s.spares[0].prototype, s.small.prototype);
  EXPECT_FALSE(s.spares[1].is_set());
  // The built prefab is nobody's root and never ran a hook: only copies join the scene.
  EXPECT_EQ(m_engine.roots().size(), 1u);
  EXPECT_EQ(m_engine.find("Spark"), nullptr);
  const Spawner* inner = s.small.prototype->get_component<Spawner>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->created, 0);
  // The path was resolved inside the prefab's own tree, which works although that tree is not in
  // the scene.
  EXPECT_EQ(inner->aim.get(), s.small.prototype->find_child("Glow"));
}

TEST_F(TemplateTest, BadTemplateValuesFailTheLoadNamingFileObjectAndField) {
  write_spark();
  write("prefabs/Loop.json",
        R"({"name": "Loop", "components": [{"class": "Spawner", "fields": {"small": {"prefab": "Loop"}}}]})");
  write("prefabs/Broken.json",
        R"({"name": "Broken", "components": [{"class": "Spawner", "fields": {"aim": "Nowhere"}}]})");
  struct Case {
    const char* fields;
    const char* says;
  };
  // Besides unknown names, the rows cover values of the wrong shape. An unexpected key such as
  // scale is refused, not ignored, and a path in place of a name is turned down before a file is
  // looked for.
  const Case cases[] = {
      {R"({"small": {"prefab": "Sprak"}})", "field 'Spawner.small': prefab 'Sprak' not found (no file "},
      {R"({"small": "Spark"})", R"(field 'Spawner.small': expected {"prefab": NAME} or null, got "Spark")"},
      {R"({"small": {"prefab": 3}})", R"(field 'Spawner.small': expected {"prefab": NAME} or null)"},
      {R"({"small": {"prefab": "Spark", "scale": 2}})", R"(field 'Spawner.small': expected {"prefab": NAME} or null)"},
      {R"({"small": {"prefab": "../scenes/Lot"}})", "field 'Spawner.small': '../scenes/Lot' is not a prefab name"},
      {R"({"spares": [{"prefab": "Spark"}, {"prefab": "Nope"}]})", "field 'Spawner.spares': prefab 'Nope' not found"},
      {R"({"small": {"prefab": "Loop"}})", "prefab cycle: Loop -> Loop"},
      {R"({"small": {"prefab": "Broken"}})", "field 'Spawner.aim': 'Nowhere' leads to no object inside the prefab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    write_scene(c.fields);
    const auto errors = load();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << joined(errors);
    // Every line names the file it is about; the holder's own faults name the scene and the object too.
    EXPECT_NE(errors[0].find(".json"), std::string::npos) << errors[0];
    // Matches small and spares, the fields Car itself fills. The Loop and Broken rows report
    // faults that lie inside a prefab, so their first line need not name the scene.
    if (std::string(c.says).starts_with("field 'Spawner.s")) {
      EXPECT_NE(errors[0].find("Lot.json: object 'Car': "), std::string::npos) << errors[0];
    }
    // One bad field fails the whole scene. It also leaves the engine empty for the next row, which
    // is why the loop needs no clear.
    EXPECT_TRUE(m_engine.roots().empty());
  }
}

TEST_F(TemplateTest, TwoPrefabsThatHoldEachOtherAsTemplatesFailTheLoadWhicheverComesFirst) {
  write("prefabs/Ping.json",
        R"({"name": "Ping", "components": [{"class": "Spawner", "fields": {"small": {"prefab": "Pong"}}}]})");
  write("prefabs/Pong.json",
        R"({"name": "Pong", "components": [{"class": "Spawner", "fields": {"big": {"prefab": "Ping"}}}]})");
  // Ping leads to Pong through small and Pong back to Ping through big. Trying both orders shows
  // that the cycle is found whichever prefab is built first.
  for (const char* order : {R"("Pong", "Ping")", R"("Ping", "Pong")"}) {
    SCOPED_TRACE(order);
    std::string scene = R"({"objects": [)";
    std::string_view names = order;
    for (int i = 0; i < 2; ++i) {
      // Takes the next quoted name. For "Pong", "Ping" the first pass has quotes at 0 and 5; what
      // is left starts with the comma, so the second pass finds them at 2 and 7.
      const std::size_t a = names.find('"'), b = names.find('"', a + 1);
      const std::string name(names.substr(a + 1, b - a - 1));
      names = names.substr(b + 1);
      // Adds Holder0 with the first name and Holder1 with the second, with a comma only before the
      // second.
      scene += std::string(i ? ", " : "") + R"({"name": "Holder)" + std::to_string(i) +
               R"(", "components": [{"class": "Spawner", "fields": {"spares": [{"prefab": ")" + name + R"("}]}}]})";
    }
    write("scenes/Lot.json", scene + "]}");
    const auto errors = load();
    ASSERT_FALSE(errors.empty());
    // Searches all the lines, since the cycle need not be reported in the first one.
    EXPECT_NE(joined(errors).find("a prefab cycle"), std::string::npos) << joined(errors);
    EXPECT_TRUE(m_engine.roots().empty());
  }
}

TEST_F(TemplateTest, ACopyIsAnActiveRootWherePlacedAndCountedWhileItLives) {
  write_spark();
  write_scene(R"({"small": {"prefab": "Spark"}})");
  ASSERT_TRUE(load().empty());
  Spawner& s = car();
  const lp::Vec3 at{4, 0, -2};
  // One overload takes the calling component and Euler angles in degrees, the other the engine and
  // a quaternion.
  lp::GameObject* a = lp::instantiate(s, s.small, at, lp::Vec3(0, 90, 0));
  lp::GameObject* b = lp::instantiate(m_engine, s.small, {0, 0, 0}, lp::Quat(1, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(a->active_in_hierarchy());  // though the prefab's root is saved switched off
  EXPECT_EQ(a->engine(), &m_engine);
  EXPECT_NEAR(glm::distance(a->transform().position(), at), 0, 1e-5f);
  EXPECT_NEAR(a->transform().euler_angles().y, 90, 1e-3f);
  // The copy's own child, turned with it: one unit up is still one unit up.
  EXPECT_NEAR(glm::distance(a->find_child("Glow")->transform().position(), at + lp::Vec3(0, 1, 0)), 0, 1e-5f);
  const Spawner* copied = a->get_component<Spawner>();
  EXPECT_EQ(copied->created, 1);
  // The copied reference points at the copy's own Glow, not at the one in the prefab tree, so each
  // copy can change its parts alone.
  EXPECT_EQ(copied->aim.get(), a->find_child("Glow"));
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 2u);
  EXPECT_EQ(lp::live_copies(m_engine, "Other"), 0u);

  // The object leaves the count as soon as destroy is called, without waiting for a frame.
  m_engine.destroy(*b);
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 1u);  // going counts as gone
  m_engine.frame(0.1);
  // The other copy has lived 0.1 s of its 0.5 s, so the frame must leave it in place.
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 1u);
  EXPECT_NE(m_engine.find("Spark"), nullptr);
}

TEST_F(TemplateTest, NoCopyFromAnUnsetTemplateOrACallerOutsideTheScene) {
  write_spark();
  write_scene(R"({"small": {"prefab": "Spark"}})");
  ASSERT_TRUE(load().empty());
  Spawner& s = car();
  lp::log::clear_memory();
  // The scene sets only small, so big is unset. The caller gets a null pointer and a single log
  // line, not an exception.
  EXPECT_EQ(lp::instantiate(s, s.big, {0, 0, 0}, lp::Vec3(0, 0, 0)), nullptr);
  ASSERT_EQ(lp::log::lines().size(), 1u);
  EXPECT_NE(lp::log::last().find("template is not set"), std::string::npos) << lp::log::last();

  // Never added to the engine, so its component has no scene to put a copy in. The log names both
  // the caller and the template.
  lp::GameObject loose("Loose");
  Spawner& outside = *loose.add_component<Spawner>();
  lp::log::clear_memory();
  EXPECT_EQ(lp::instantiate(outside, s.small, {0, 0, 0}, lp::Vec3(0, 0, 0)), nullptr);
  ASSERT_EQ(lp::log::lines().size(), 1u);
  EXPECT_NE(lp::log::last().find("'Loose' is not in a running scene; no copy of template 'Spark'"), std::string::npos)
      << lp::log::last();
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 0u);
}

TEST_F(TemplateTest, AnUnsetRequiredTemplateIsReportedAsARequiredField) {
  const lp::FieldInfo& small = m_registry.get("Spawner").field("small");
  write_spark();
  write_scene(R"({"big": {"prefab": "Spark"}})");
  ASSERT_TRUE(load().empty());  // a required field left unset is the content check's to report
  // The function returns the reason as text, and empty text when the field is in order.
  EXPECT_EQ(lp::required_field_fault(car(), small), "is not set");
  // Assigning a template copies its prefab and tree, which is enough to count as set.
  car().small = car().big;
  EXPECT_EQ(lp::required_field_fault(car(), small), "");
}

TEST_F(TemplateTest, ALifetimeRemovesItsObjectOnScaledTimeOnly) {
  write_spark();
  write_scene(R"({"small": {"prefab": "Spark"}})");
  ASSERT_TRUE(load().empty());
  lp::GameObject* spark = lp::instantiate(m_engine, car().small, {0, 0, 0}, lp::Quat(1, 0, 0, 0));
  ASSERT_NE(spark, nullptr);
  // The handle turns false once the object is gone. The plain pointer would dangle after the last
  // frame and could not be tested.
  const lp::Ref<lp::GameObject> handle(spark);
  // Only 0.25 + 0.2 + 0.05 s count towards the 0.5 s lifetime. The ten paused frames would add 2.5
  // s if the lifetime ran on real time.
  m_engine.frame(0.25);
  m_engine.clock().set_time_scale(0);
  for (int i = 0; i < 10; ++i) m_engine.frame(0.25);  // paused: the effect waits
  EXPECT_TRUE(handle);
  m_engine.clock().set_time_scale(1);
  m_engine.frame(0.2);
  EXPECT_TRUE(handle);
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 1u);
  m_engine.frame(0.05);  // 0.5 s of play in all
  EXPECT_FALSE(handle);
  EXPECT_EQ(lp::live_copies(m_engine, "Spark"), 0u);
}

TEST_F(TemplateTest, TheHitEffectsOfTheGameLoadAndGoAfterTheirTime) {
  // These are the game's own prefabs, copied because load reads only the temporary directory. The
  // times below have to match them, so changing how long an effect lasts means changing this test
  // too.
  for (const char* name : {"HitSpark", "CrashBurst"})
    fs::copy_file(fs::path(LP_CONTENT_DIR) / "prefabs" / (std::string(name) + ".json"),
                  m_dir / "prefabs" / (std::string(name) + ".json"));
  write_scene(R"({"small": {"prefab": "HitSpark"}, "big": {"prefab": "CrashBurst"}})");
  const auto errors = load();
  ASSERT_TRUE(errors.empty()) << joined(errors);
  struct Case {
    const lp::Template* tpl;
    double lasts;
  };
  for (const Case c : {Case{&car().small, 0.6}, Case{&car().big, 1.2}}) {
    SCOPED_TRACE(c.tpl->prefab);
    const lp::Ref<lp::GameObject> effect(lp::instantiate(m_engine, *c.tpl, {0, 0, 0}, lp::Quat(1, 0, 0, 0)));
    ASSERT_TRUE(effect);
    const lp::MeshRenderer* mesh = effect->get_component_in_children<lp::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    // Held as a reference that can turn false, because the part goes together with the effect
    // inside the loop below.
    const lp::Ref<lp::GameObject> part(&mesh->game_object());
    // Its first part grows, then shrinks away before the effect goes.
    const float first = part->transform().local_scale().x;
    float biggest = first, last = first;
    double t = 0;
    // The 5 s limit ends the loop even if the effect never removes itself; the check on t then
    // fails.
    while (effect && t < 5) {
      m_engine.frame(0.05);
      t += 0.05;
      // Read only while the part exists, so after the loop last holds the scale from the final
      // frame in which it was alive.
      if (part) last = part->transform().local_scale().x;
      biggest = std::max(biggest, last);
    }
    // Allows one extra 0.05 s frame plus a little rounding: for 0.6 s the effect may go at the
    // 12th frame or at the 13th, at 0.65 s.
    EXPECT_NEAR(t, c.lasts, 0.051);
    // The part must more than double from its first size, then end below a quarter of its largest,
    // so an effect that vanishes at full size fails.
    EXPECT_GT(biggest, 2 * first);
    EXPECT_LT(last, biggest / 4);
  }
}

}  // namespace
