// How long a large scene takes to build from its file: 5,000 objects four levels deep, a behaviour with
// several fields on 2,000 of them, a reference on every one of those; and the game's own gameplay scene,
// GamePlay_ZR61, with every level group, the ship levels' data and the Ramp courses placed from their
// prefabs, built from its files and loaded into an engine. The target is under 50 ms for each.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/register.hpp"

namespace fs = std::filesystem;

namespace {

class Marker : public lp::Behaviour {
 public:
  bool lit = false;
  int floor = 0;
  float speed = 0;
  std::string label;
  lp::Vec3 offset{0, 0, 0};
  lp::Color tint;
  lp::Ref<lp::GameObject> next;
  std::vector<int> stops;
};

constexpr int roots = 50;
constexpr int rows = 9;
constexpr int cells = 10;  // 50 + 50 * 9 + 50 * 9 * 10 = 5,000 objects

class BigScene {
 public:
  BigScene() {
    m_registry.add<Marker>("Marker")
        .field("lit", &Marker::lit)
        .field("floor", &Marker::floor)
        .field("speed", &Marker::speed)
        .field("label", &Marker::label)
        .field("offset", &Marker::offset)
        .field("tint", &Marker::tint)
        .field("next", &Marker::next)
        .field("stops", &Marker::stops);
    std::random_device random;
    m_dir = fs::temp_directory_path() / ("lp-bench-scene-" + std::to_string(random()));
    fs::create_directories(m_dir / "scenes");
    std::ofstream(m_dir / "scenes" / "Big.json") << make_scene().dump(1);
  }
  ~BigScene() { fs::remove_all(m_dir); }
  const fs::path& dir() const { return m_dir; }
  const lp::Registry& registry() const { return m_registry; }

 private:
  static nlohmann::json marker(int r, int row, int cell) {
    // Each marker points at a cell of the next root, which comes later in the file for most of them.
    const std::string next =
        "Block" + std::to_string((r + 1) % roots) + "/Row" + std::to_string(row) + "/Cell" + std::to_string(cell);
    return {{"class", "Marker"},
            {"fields",
             {{"lit", cell % 2 == 0},
              {"floor", row},
              {"speed", 0.5 * cell},
              {"label", "cell " + std::to_string(cell)},
              {"offset", {cell, row, r}},
              {"tint", {0.1, 0.2, 0.3, 1.0}},
              {"next", next},
              {"stops", {1, 2, 3}}}}};
  }

  static nlohmann::json make_scene() {
    // Two objects in five carry the behaviour: 2,000 of them.
    int index = 0;
    auto maybe_marker = [&](nlohmann::json& o, int r, int row, int cell) {
      if (index++ % 5 < 2) o["components"] = nlohmann::json::array({marker(r, row, cell)});
    };
    nlohmann::json objects = nlohmann::json::array();
    for (int r = 0; r < roots; ++r) {
      nlohmann::json block = {{"name", "Block" + std::to_string(r)}, {"position", {r * 10, 0, 0}}};
      maybe_marker(block, r, r % rows, r % cells);
      nlohmann::json row_list = nlohmann::json::array();
      for (int row = 0; row < rows; ++row) {
        nlohmann::json row_obj = {{"name", "Row" + std::to_string(row)}, {"rotation", {0, row * 10, 0}}};
        maybe_marker(row_obj, r, row, 0);
        nlohmann::json cell_list = nlohmann::json::array();
        for (int cell = 0; cell < cells; ++cell) {
          nlohmann::json c = {{"name", "Cell" + std::to_string(cell)}, {"position", {cell, 0, row}}};
          maybe_marker(c, r, row, cell);
          cell_list.push_back(std::move(c));
        }
        row_obj["children"] = std::move(cell_list);
        row_list.push_back(std::move(row_obj));
      }
      block["children"] = std::move(row_list);
      objects.push_back(std::move(block));
    }
    return {{"objects", objects}};
  }

  fs::path m_dir;
  lp::Registry m_registry;
};

std::size_t count(const lp::GameObject& o, std::size_t& with_marker) {
  if (o.get_component<Marker>()) ++with_marker;
  std::size_t n = 1;
  for (const auto& c : o.children()) n += count(*c, with_marker);
  return n;
}

/** Builds `scene` from `files` once per round, `tally` looking at what each round built outside the timing. */
void build_rounds(benchmark::State& state, lp::SceneFiles& files, const char* scene,
                  const std::function<void(const std::vector<std::unique_ptr<lp::GameObject>>&)>& tally) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<lp::GameObject>> built;
    std::vector<std::string> errors;
    files.build(scene, built, errors);
    if (!errors.empty() || built.empty()) {
      state.SkipWithError(errors.empty() ? "no objects" : errors.front().c_str());
      break;
    }
    state.PauseTiming();
    tally(built);
    built.clear();
    state.ResumeTiming();
  }
}

void build_big_scene(benchmark::State& state) {
  BigScene scene;
  lp::SceneFiles files(scene.dir(), scene.registry());
  std::size_t objects = 0, markers = 0;
  build_rounds(state, files, "Big", [&](const auto& built) {
    objects = markers = 0;
    for (const auto& r : built) objects += count(*r, markers);
  });
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["with_behaviour"] = static_cast<double>(markers);
}
BENCHMARK(build_big_scene)->Unit(benchmark::kMillisecond);

// For comparison: the same file read into nlohmann's own tree, nothing built. The loader reads files
// through the parser's event interface instead, which is why it can take less time than this.
void parse_big_scene_file_into_json_tree(benchmark::State& state) {
  BigScene scene;
  for (auto _ : state) {
    std::ifstream in(scene.dir() / "scenes" / "Big.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto json = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(parse_big_scene_file_into_json_tree)->Unit(benchmark::kMillisecond);

std::size_t count(const lp::GameObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += count(*c);
  return n;
}

// The scene's file and every prefab it places, read and built into objects with their components and
// references, as a load does before the objects join the world.
void build_gameplay_scene(benchmark::State& state) {
  const std::unique_ptr<lp::Engine> ready = lp::make_engine(liftpark::game_setup());  // the game's classes
  lp::SceneFiles files(LP_SOURCE_CONTENT_DIR, lp::Registry::global());
  std::size_t objects = 0;
  build_rounds(state, files, "GamePlay_ZR61", [&](const auto& built) {
    objects = 0;
    for (const auto& r : built) objects += count(*r);
  });
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(build_gameplay_scene)->Unit(benchmark::kMillisecond);

// The whole load of an Elevated level: the frame at whose end GamePlay_ZR61 replaces the scene before it,
// its objects joining the world (bodies and colliders into the physics world) and running their creation
// step. Each round loads it over the one before, as going from a level to the next does.
void load_gameplay_scene(benchmark::State& state) {
  const std::unique_ptr<lp::Engine> ready = lp::make_engine(liftpark::game_setup());
  lp::Engine& engine = *ready;
  const lp::Audio audio(LP_SOURCE_CONTENT_DIR, lp::AudioMode::Silent);
  lp::SceneFiles files(LP_SOURCE_CONTENT_DIR, lp::Registry::global());
  engine.scenes().set_build_list({"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
  engine.scenes().set_source(&files);
  engine.set_settings(lp::Settings::in_memory());
  engine.settings().set_int("level_number", 0);
  liftpark::missionstart_ZR61::IsElevated_Game = true;
  for (auto _ : state) {
    engine.scenes().load("GamePlay_ZR61");
    engine.frame(1.0 / 60.0);
  }
  std::size_t objects = 0;
  for (const auto& r : engine.roots()) objects += count(*r);
  if (!lp::find_path(engine.roots(), "Elevated_Game_Contents/Levels/PPL12N"))
    state.SkipWithError("GamePlay_ZR61 did not load with its level groups");
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(load_gameplay_scene)->Unit(benchmark::kMillisecond);

}  // namespace
