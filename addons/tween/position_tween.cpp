/*
 * Plays a tween in two stages. play() resolves the text settings and the points into private
 * state: a curve, a loop mode, a path and its cumulative lengths. The update callbacks then feed
 * time through advance() to apply(), which turns elapsed time into progress, eases it and has
 * point_at() find the position. play() must come first, since point_at() needs a filled path;
 * m_playing, set only there, guards this.
 */
#include "addons/tween/position_tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {
// Frame deltas summed over the duration land a hair short of it; count that as arrived.
constexpr double k_arrive_epsilon = 1e-6;
}  // namespace

void PositionTween::register_class(Registry& registry) {
  registry.add<PositionTween>("PositionTween")
      .field("waypoints", &PositionTween::waypoints)
      .field("from", &PositionTween::from)
      .field("to", &PositionTween::to)
      .field("duration", &PositionTween::duration)
      .field("ease", &PositionTween::ease)
      .field("loop", &PositionTween::loop)
      .field("localSpace", &PositionTween::local_space)
      .field("fixedStep", &PositionTween::fixed_step)
      .method("play", &PositionTween::play)
      .method("stop", &PositionTween::stop);
}

void PositionTween::on_enable() { play(); }

void PositionTween::play() {
  const std::string who = game_object().path();
  if (auto curve = ease_from_name(ease)) {
    m_ease = *curve;
  } else {
    log::warn("{}: PositionTween: unknown ease '{}'; using linear", who, ease);
    m_ease = Ease::Linear;
  }
  if (loop == "none") m_loop = Loop::None;
  else if (loop == "loop") m_loop = Loop::Repeat;
  else if (loop == "pingpong") m_loop = Loop::PingPong;
  else {
    log::warn("{}: PositionTween: unknown loop '{}' (none, loop or pingpong); using none", who, loop);
    m_loop = Loop::None;
  }

  const Vec3 here = local_space ? transform().local_position() : transform().position();
  // The path is a copy, so edits to the waypoints show only after the next play(), whereas
  // `duration` is read afresh on every apply().
  if (waypoints.size() >= 2) m_path = waypoints;
  else if (waypoints.size() == 1) m_path = {here, waypoints[0]};
  else m_path = {from, to};

  m_lengths.assign(m_path.size(), 0.0f);
  for (std::size_t i = 1; i < m_path.size(); ++i)
    m_lengths[i] = m_lengths[i - 1] + glm::length(m_path[i] - m_path[i - 1]);

  m_elapsed = 0;
  // Set before apply(), which clears it again when the duration is zero or less.
  m_playing = true;
  apply();
}

// Keeps the elapsed time, but play() resets it, so a stopped tween cannot be resumed midway.
void PositionTween::stop() { m_playing = false; }

void PositionTween::on_update() {
  if (!fixed_step) advance(engine().clock().delta());
}

void PositionTween::on_fixed_update() {
  if (fixed_step) advance(engine().clock().fixed_delta());
}

void PositionTween::advance(double dt) {
  if (!m_playing || dt <= 0) return;
  m_elapsed += dt;
  apply();
}

void PositionTween::apply() {
  const double d = duration;
  float progress = 1;
  if (d > 0) {
    switch (m_loop) {
      case Loop::None:
        if (m_elapsed >= d - k_arrive_epsilon) {
          m_playing = false;
          progress = 1;
        } else {
          progress = static_cast<float>(m_elapsed / d);
        }
        break;
      case Loop::Repeat: progress = static_cast<float>(std::fmod(m_elapsed, d) / d); break;
      case Loop::PingPong: {
        // With a duration of 2 and 3 seconds elapsed, the phase is 1.5 and progress 0.5, on the
        // way back.
        const double phase = std::fmod(m_elapsed, 2 * d) / d;  // 0..2: out, then back
        progress = static_cast<float>(phase <= 1 ? phase : 2 - phase);
        break;
      }
    }
  } else {
    m_playing = false;  // nothing to play over no time: stand at the end
  }
  // Qualified because the string member `ease` hides the function of that name.
  const Vec3 p = point_at(lp::ease(m_ease, progress));
  if (local_space) transform().set_local_position(p);
  else transform().set_position(p);
}

Vec3 PositionTween::point_at(float progress) const {
  const float total = m_lengths.back();
  // With no length to travel all points coincide, so the first one serves.
  if (total <= 0 || m_path.size() == 1) return m_path.front();
  const float at = progress * total;
  // The search is for a length strictly greater than `at`, so zero-length segments from repeated
  // points are skipped, and full progress finds none and yields the last point. For lengths 0, 3,
  // 5 and progress 0.8, `at` is 4, i is 2 and f is 0.5.
  const auto it = std::upper_bound(m_lengths.begin(), m_lengths.end(), at);
  if (it == m_lengths.end()) return m_path.back();
  const std::size_t i = static_cast<std::size_t>(it - m_lengths.begin());  // first point past `at`; i >= 1
  const float seg = m_lengths[i] - m_lengths[i - 1];
  const float f = seg > 0 ? (at - m_lengths[i - 1]) / seg : 1.0f;
  return glm::mix(m_path[i - 1], m_path[i], f);
}

}  // namespace lp
