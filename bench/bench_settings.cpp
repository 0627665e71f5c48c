// How fast the stored settings are: reads come from memory every frame, writes go to disk at once.

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/data/settings_file.hpp"

namespace fs = std::filesystem;

namespace {

// Times reads and writes on a settings store that sits in its own temporary directory and already
// holds 200 integers. Each benchmark builds its store before the timing loop, so opening and
// filling it stay out of the figures. The write benchmarks count elapsed time, because CPU time
// would leave out the wait for the disk.
constexpr int key_count = 200;

// A store on disk in a fresh directory, filled like a player's save after some hours of play.
class Store {
 public:
  Store() {
    std::random_device random;
    m_dir = fs::temp_directory_path() / ("lp-bench-settings-" + std::to_string(random()));
    m_settings = lp::open_settings(m_dir);
    for (int i = 0; i < key_count; ++i) {
      m_keys.push_back("progress.level." + std::to_string(i) + ".best_time");
      m_settings->set_int(m_keys.back(), i);
    }
  }
  ~Store() {
    // Closes the store before its directory is deleted, since some platforms refuse to remove
    // files that are still open.
    m_settings.reset();
    fs::remove_all(m_dir);
  }
  lp::Settings& settings() { return *m_settings; }
  // Wraps round, so callers can pass a counter that keeps growing: 205 gives the key of 5.
  const std::string& key(std::size_t i) const { return m_keys[i % m_keys.size()]; }

 private:
  fs::path m_dir;
  std::unique_ptr<lp::Settings> m_settings;
  std::vector<std::string> m_keys;
};

void read_int(benchmark::State& state) {
  Store store;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.settings().get_int(store.key(i++)));
}
BENCHMARK(read_int);

void read_string(benchmark::State& state) {
  Store store;
  store.settings().set_string("player.name", "a name of a usual length");
  for (auto _ : state) benchmark::DoNotOptimize(store.settings().get_string("player.name"));
}
BENCHMARK(read_string);

void read_missing(benchmark::State& state) {
  Store store;
  // The constructor stores no such key, so this times a failed lookup that falls back to 0.8.
  for (auto _ : state) benchmark::DoNotOptimize(store.settings().get_float("audio.never_set", 0.8f));
}
BENCHMARK(read_missing);

void durable_write_int(benchmark::State& state) {
  Store store;
  std::size_t i = 0;
  for (auto _ : state) {
    store.settings().set_int(store.key(i), static_cast<int>(i));
    ++i;
  }
}
BENCHMARK(durable_write_int)->UseRealTime();

void durable_write_string(benchmark::State& state) {
  Store store;
  const std::string value(64, 's');
  std::size_t i = 0;
  for (auto _ : state) store.settings().set_string(store.key(i++), value);
}
BENCHMARK(durable_write_string)->UseRealTime();

// The mean hides the writes that also fold the write-ahead log into the file: report the tail too.
void durable_write_latency(benchmark::State& state) {
  Store store;
  std::vector<double> micros;
  micros.reserve(200'000);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.settings().set_int(store.key(i), static_cast<int>(i));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Counts the write alone, leaving out the bookkeeping for the percentiles below.
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    ++i;
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double share) {
    // Needs sorted, non-empty samples. The index is cut to a whole number: with 100,000 samples,
    // 0.99 gives 98,999.01 and so element 98,999.
    return micros[static_cast<std::size_t>(share * static_cast<double>(micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
}
// The fixed count leaves about 100 samples above p999.
BENCHMARK(durable_write_latency)->UseManualTime()->Iterations(100'000);

}  // namespace
