// How long one frame of the engine takes for a level-sized world whose behaviours do nothing: the cost of
// the frame loop itself (start queue, physics steps, hook phases, routine queue, end-of-frame work).

#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"

namespace {

constexpr int k_objects = 5000;
constexpr int k_behaviours = 2000;

// Every hook overridden, none doing anything: the engine's own cost per behaviour.
class IdleBehaviour final : public lp::Behaviour {
 public:
  void on_update() override { benchmark::ClobberMemory(); }
  void on_fixed_update() override {}
  void on_late_update() override {}
  void on_gui() override {}
};

// 50 roots (floors of a car park), each with 9 rows of 10 spots: 50 x (1 + 9 x 11) = 5,000 objects, three
// levels deep. Two objects in five carry a behaviour: 2,000 behaviours spread through every level.
int build_world(lp::Engine& engine) {
  int objects = 0;
  int behaviours = 0;
  auto place = [&](lp::GameObject& o) {
    if (++objects % 5 == 1 || objects % 5 == 3) {
      o.add_component<IdleBehaviour>();
      ++behaviours;
    }
  };
  while (objects < k_objects) {
    lp::GameObject& floor = engine.create_object("Floor");
    place(floor);
    for (int row = 0; row < 9; ++row) {
      lp::GameObject& r = engine.create_object("Row", &floor);
      place(r);
      for (int spot = 0; spot < 10; ++spot) place(engine.create_object("Spot", &r));
    }
  }
  return objects == k_objects ? behaviours : -1;
}

void BM_Frame(benchmark::State& state) {
  lp::Engine engine;
  if (build_world(engine) != k_behaviours) {
    state.SkipWithError("the world is not the size it should be");
    return;
  }
  engine.frame(1.0 / 60);  // the start hooks run once, in the first frame
  for (auto _ : state) engine.frame(1.0 / 60);
  state.counters["objects"] = k_objects;
  state.counters["behaviours"] = k_behaviours;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
