#pragma once
// Copies of templates (prefabs that fields name) made while the game runs, and the short-lived effects
// they often are: a burst that removes itself after its lifetime.

#include <cstddef>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

namespace lp {

class Engine;
class GameObject;

/** Makes an active root copy of `tpl` in `engine`'s running scene at a world position and rotation and returns
 *  it; null, with one log line naming the template, when the template is unset or cannot be copied. */
GameObject* instantiate(Engine& engine, const Template& tpl, const Vec3& position, const Quat& rotation);
/** The same through the engine of `caller`'s object (a behaviour spawning an effect where it stands); null and
 *  one log line when that object is not in a running scene. */
GameObject* instantiate(const Behaviour& caller, const Template& tpl, const Vec3& position, const Quat& rotation);
GameObject* instantiate(const Behaviour& caller, const Template& tpl, const Vec3& position, const Vec3& euler_degrees);

/** How many copies made by instantiate from prefab `prefab` are in `engine`'s world and not being destroyed. */
std::size_t live_copies(const Engine& engine, std::string_view prefab);

/** Destroys its object once it has been switched on for `seconds` of scaled time (a paused game keeps it). */
class Lifetime : public Behaviour {
 public:
  float seconds = 1;

  /** Scaled seconds it has been switched on. */
  double age() const { return m_age; }
  void on_update() override;

 private:
  double m_age = 0;
};

}  // namespace lp
