// Object paths: the one set of rules behind Engine::find, GameObject::find_child and the scene files'
// references, over one small world.

#include "engine/core/object_path.hpp"

#include <map>
#include <string>

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

// Level                  (root)
//   Spot                 inactive, with Lamp below
//   Row / Spot           with Lamp below
//   Spot                 no Lamp
//   Spot                 with Lamp below
// Spot                   (root)
// Gone / Spot            being destroyed
class ObjectPathTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    add("Level", nullptr);
    add("off", "Spot", "Level")->set_active(false);
    add("off/Lamp", "Lamp", "off");
    add("Row", "Row", "Level");
    add("Row/Spot", "Spot", "Row");
    add("Row/Spot/Lamp", "Lamp", "Row/Spot");
    add("bare", "Spot", "Level");
    add("lit", "Spot", "Level");
    add("lit/Lamp", "Lamp", "lit");
    add("root Spot", "Spot", nullptr);
    add("Gone", "Gone", nullptr);
    add("Gone/Spot", "Spot", "Gone");
    m_engine.destroy(*m_objects.at("Gone"));  // marked now, removed at the end of the next frame
  }
  GameObject* add(const std::string& label, const std::string& name, const char* parent) {
    GameObject* p = parent ? m_objects.at(parent) : nullptr;
    return m_objects[label] = &m_engine.create_object(name, p);
  }
  GameObject* add(const std::string& name, const char* parent) { return add(name, name, parent); }
  // The label of an object, for readable failures.
  std::string label(const GameObject* o) const {
    if (!o) return "none";
    for (const auto& [l, p] : m_objects)
      if (p == o) return l;
    return "?";
  }

  std::map<std::string, GameObject*> m_objects;
};

struct Case {
  const char* path;
  PathOptions options;
  const char* from;  // null: from the roots
  const char* wanted;
};

TEST_F(ObjectPathTest, PathsFollowTheirRulesFromTheRootsAndFromAnObject) {
  const PathOptions root{};
  const PathOptions anywhere{.active_only = false, .start = PathStart::Anywhere};
  const PathOptions root_first{.active_only = false, .start = PathStart::RootThenAnywhere};
  const PathOptions active{.active_only = true, .start = PathStart::Root};
  const PathOptions active_anywhere{.active_only = true, .start = PathStart::Anywhere};
  const Case cases[] = {
      // 1: empty names and "." are skipped
      {"Level/Row/Spot", root, nullptr, "Row/Spot"},
      {"Level//Row/Spot/", root, nullptr, "Row/Spot"},
      {"./Level/./Row/Spot", root, nullptr, "Row/Spot"},
      {"/Level/Row/Spot", root, nullptr, "Row/Spot"},
      // 2: no names
      {"", root, "Level", "Level"},
      {"/", root, "Level", "Level"},
      {".", root, "Level", "Level"},
      {"", anywhere, nullptr, "none"},
      {"/", root, nullptr, "none"},
      // 3: where the first name is looked for
      {"Row/Spot", root, nullptr, "none"},
      {"Row/Spot", anywhere, nullptr, "Row/Spot"},
      {"Row/Spot", root_first, nullptr, "Row/Spot"},
      {"Spot", root, nullptr, "root Spot"},
      {"Spot", root_first, nullptr, "root Spot"},
      {"Row/Spot", root, "Level", "Row/Spot"},
      {"Level", root, "Level", "none"},
      // 4: inactive objects count unless asked; destroyed ones never
      {"Level/Spot", root, nullptr, "off"},
      {"Level/Spot", active, nullptr, "bare"},
      {"Spot", anywhere, nullptr, "off"},
      {"Spot", active_anywhere, nullptr, "Row/Spot"},
      {"Gone/Spot", root, nullptr, "none"},
      {"Gone", anywhere, nullptr, "none"},
      // 5: siblings of one name are tried in turn, depth first
      {"Level/Spot/Lamp", root, nullptr, "off/Lamp"},
      {"Level/Spot/Lamp", active, nullptr, "lit/Lamp"},
      {"Spot/Lamp", active, "Level", "lit/Lamp"},
      {"Spot/Lamp", active_anywhere, nullptr, "Row/Spot/Lamp"},
      {"Lamp", anywhere, nullptr, "off/Lamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.path + "' from " + (c.from ? c.from : "the roots"));
    const GameObject* hit =
        c.from ? find_path(*m_objects.at(c.from), c.path, c.options) : find_path(m_engine.roots(), c.path, c.options);
    EXPECT_EQ(label(hit), c.wanted);
  }
}

TEST_F(ObjectPathTest, EngineFindAndFindChildAreLookupsByTheseRules) {
  // Engine::find: active objects only; a lone name anywhere, a path with a '/' from a root.
  EXPECT_EQ(label(m_engine.find("Spot")), "Row/Spot");
  EXPECT_EQ(label(m_engine.find("/Spot")), "root Spot");
  EXPECT_EQ(label(m_engine.find("Level/Spot/Lamp")), "lit/Lamp");
  EXPECT_EQ(label(m_engine.find("Level//Row/Spot")), "Row/Spot");
  EXPECT_EQ(label(m_engine.find("")), "none");
  // find_child: inactive objects included, from the object it is asked of.
  GameObject& level = *m_objects.at("Level");
  EXPECT_EQ(label(level.find_child("Spot/Lamp")), "off/Lamp");
  EXPECT_EQ(label(level.find_child("Row//Spot/")), "Row/Spot");
  EXPECT_EQ(label(level.find_child("")), "Level");
  EXPECT_EQ(label(m_objects.at("Gone")->find_child("Spot")), "none");
}

}  // namespace
}  // namespace lp::test
