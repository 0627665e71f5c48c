#pragma once
// What became of the scene loads of a run, from the engine's scene events: the automation runner's `load`
// and the window's start scene read their outcome here instead of looking at the world after the frame.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_manager.hpp"

namespace liftpark_app {

/** Listens to a scene manager while it lives and keeps each load's outcome, in the order they came. */
class SceneLoads final : public lp::SceneListener {
 public:
  struct Outcome {
    std::string scene;
    std::vector<std::string> errors;  // why it did not load, the first error first; empty when it loaded

    bool loaded() const { return errors.empty(); }
    /** "(2 errors): " and the first error, for a message about a load that failed. */
    std::string errors_text() const;
  };

  explicit SceneLoads(lp::SceneManager& scenes);
  ~SceneLoads() override;
  SceneLoads(const SceneLoads&) = delete;
  SceneLoads& operator=(const SceneLoads&) = delete;

  /** How many outcomes have come so far: pass it to last_of to hear only of later loads. */
  std::size_t count() const { return m_outcomes.size(); }
  /** The latest outcome for `scene` among those after the first `from`; null when none has come. */
  const Outcome* last_of(std::string_view scene, std::size_t from = 0) const;
  /** Every outcome so far, in the order they came. */
  const std::vector<Outcome>& outcomes() const { return m_outcomes; }

  void scene_loaded(const std::string& scene) override;
  void scene_load_failed(const std::string& scene, const std::vector<std::string>& errors) override;

 private:
  lp::SceneManager& m_scenes;
  std::vector<Outcome> m_outcomes;
};

/**
 * Why the start scene `start` of a run is not playing after the first frame, the frame that loads it: its
 * first error, or that it did not load at all; "" when it loaded. The app prints it after "liftpark: ".
 */
std::string start_scene_problem(const SceneLoads& loads, std::string_view start);

/** "scene 'NAME' did not load (N errors): " and the first error, for a load that failed during play. */
std::string load_failure_text(const SceneLoads::Outcome& failed);

}  // namespace liftpark_app
