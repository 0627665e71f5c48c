#pragma once
// What the menu tests share: the game's engine with the real content's build list, an ad manager stand-in
// that survives scene loads, and a scene loaded by name with its behaviours started.

#include <string>
#include <string_view>

#include "engine/core/object_path.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "game/menus/main_menu.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {

class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    MainMenu_ZR61::BundleIdentifier.clear();
    ShareIntent::count = 0;
    m_engine.scenes().set_build_list(m_files.read_build_list(m_errors));
    m_engine.scenes().set_source(&m_files);
    m_engine.set_settings(lp::Settings::in_memory());
  }

  /** Publishes an ad manager stand-in on an object of its own that outlives scene loads. */
  AdsStandIn& publish_ads() {
    lp::GameObject& holder = m_engine.create_object("Ads");
    holder.set_survives_scene_loads(true);
    AdsStandIn* ads = holder.add_component<AdsStandIn>();
    AdsScript::instance = ads;
    return *ads;
  }

  /** Loads `scene` and runs the frame in which its behaviours start. */
  void enter(std::string_view scene) {
    m_engine.scenes().load(scene);
    frames(2);
    ASSERT_EQ(m_engine.scenes().current_name(), scene);
  }

  lp::GameObject& object(std::string_view path) {
    lp::GameObject* o = lp::find_path(m_engine.roots(), path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  bool active(std::string_view path) { return object(path).active_in_hierarchy(); }
  void click(std::string_view path) { ASSERT_TRUE(object(path).get_component<lp::Button>()->click()) << path; }

  /** Plays of this test on `path`'s audio sources. */
  std::size_t sounds(std::string_view path) { return lp::sound_count(object(path)); }

  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  std::vector<std::string> m_errors;
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
};

}  // namespace liftpark::test
