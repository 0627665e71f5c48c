#include "engine/media/animator.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace lp {

void Animator::play(std::string_view name) {
  if (name.empty()) {
    log::warn("{}: Animator: play: no animation named", game_object().path());
    return;
  }
  m_current = std::string(name);
  m_time = 0;
  m_playing = true;
}

void Animator::stop() { m_playing = false; }

void Animator::on_enable() {
  if (!animation.empty()) play(animation);
}

void Animator::on_disable() { stop(); }

void Animator::on_update() {
  if (!m_playing) return;
  m_time += Engine::current().clock().delta() * speed;
  if (length <= 0 || m_time < length) return;
  if (loop) m_time = std::fmod(m_time, static_cast<double>(length));
  else m_playing = false;
}

}  // namespace lp
