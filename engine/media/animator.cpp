/*
 * Turns elapsed time into poses. Starting an animation stores its name, resets the time and
 * applies the first pose; each update then advances the time by the scaled frame delta, wraps or
 * ends the run, and samples the clip onto the object's transform. The clip is looked up by name at
 * each use instead of being held. Sampling finds one key index and fraction that all three
 * channels share, which is why a clip must pass its fault check first.
 */
#include "engine/media/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {
// The key before `t` and how far `t` is toward the next one.
std::pair<std::size_t, float> find_key(const std::vector<float>& times, double t) {
  // Needs at least one key. This early return also keeps the index below from wrapping under zero.
  // With times 0, 1, 3 and t = 2, upper_bound stops at index 2, so the result is key 1 and
  // fraction 1 / 2 = 0.5.
  if (t <= times.front()) return {0, 0.0f};
  const auto after = std::upper_bound(times.begin(), times.end(), static_cast<float>(t));
  if (after == times.end()) return {times.size() - 1, 0.0f};
  const std::size_t i = static_cast<std::size_t>(after - times.begin()) - 1;
  const double span = times[i + 1] - times[i];
  return {i, span > 0 ? static_cast<float>((t - times[i]) / span) : 0.0f};
}

Vec3 lerp_key(const std::vector<Vec3>& keys, std::size_t i, float f) {
  return i + 1 < keys.size() ? glm::mix(keys[i], keys[i + 1], f) : keys[i];
}
}  // namespace

std::string AnimationClip::fault() const {
  if (times.empty()) return "it has no keys ('times' is empty)";
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Checked before the order, since a NaN compares false with everything and would pass the
    // rising test.
    if (!std::isfinite(times[i]) || times[i] < 0) return "key time " + std::to_string(i) + " is not a time";
    if (i > 0 && times[i] <= times[i - 1]) return "its key times do not rise at key " + std::to_string(i);
  }
  const std::pair<const char*, const std::vector<Vec3>*> channels[] = {
      {"positions", &positions}, {"rotations", &rotations}, {"scales", &scales}};
  for (const auto& [name, keys] : channels)
    if (!keys->empty() && keys->size() != times.size())
      return std::string(name) + " holds " + std::to_string(keys->size()) + " keys for " +
             std::to_string(times.size()) + " times";
  return {};
}

void AnimationClip::pose(double t, Transform& transform) const {
  if (!fault().empty()) return;
  const auto [i, f] = find_key(times, t);
  if (!positions.empty()) transform.set_local_position(lerp_key(positions, i, f));
  if (!rotations.empty()) {
    // Converted to quaternions before blending: halfway from 350 to 10 degrees about one axis is
    // 0, where mixing the angles would give 180.
    const Quat a = euler_to_quat(rotations[i]);
    transform.set_local_rotation(i + 1 < rotations.size() ? glm::slerp(a, euler_to_quat(rotations[i + 1]), f) : a);
  }
  if (!scales.empty()) transform.set_local_scale(lerp_key(scales, i, f));
}

const AnimationClip* Animator::clip() const {
  if (m_current.empty()) return nullptr;
  // The first clip of that name decides; if it has a fault, a later one of the same name is not
  // tried.
  for (const AnimationClip* c : game_object().get_components<AnimationClip>())
    if (c->clip == m_current) return c->fault().empty() ? c : nullptr;
  return nullptr;
}

double Animator::run_length() const {
  // A set length wins over the clip's: length 2 on a 1 second clip holds the last key for the
  // second half.
  if (length > 0) return length;
  const AnimationClip* c = clip();
  return c ? c->duration() : 0;
}

void Animator::play(std::string_view name) {
  if (name.empty()) {
    log::warn("{}: Animator: play: no animation named", game_object().path());
    return;
  }
  m_current = std::string(name);
  m_time = 0;
  m_playing = true;
  // A clip that cannot be played is said once a play, by name; the animation still runs its time.
  for (const AnimationClip* c : game_object().get_components<AnimationClip>())
    if (c->clip == m_current) {
      if (const std::string why = c->fault(); !why.empty())
        log::error("{}: AnimationClip '{}' cannot be played: {}", game_object().path(), c->clip, why);
      else
        c->pose(0, game_object().transform());
      break;
    }
}

void Animator::stop() { m_playing = false; }

void Animator::on_enable() {
  if (!animation.empty()) play(animation);
}

void Animator::on_disable() { stop(); }

void Animator::on_update() {
  if (!m_playing) return;
  m_time += Engine::current().clock().delta() * speed;
  const double run = run_length();
  // A run of 0 never ends here. When looping, the overshoot is kept: time 2.3 in a run of 2
  // continues at 0.3.
  if (run > 0 && m_time >= run) {
    if (loop)
      m_time = std::fmod(m_time, run);
    else {
      m_time = run;
      m_playing = false;
    }
  }
  // The pose holds where the run ended: a lowered ramp stays down.
  if (const AnimationClip* c = clip()) c->pose(m_time, game_object().transform());
}

}  // namespace lp
