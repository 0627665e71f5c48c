/*
 * Keeps one main voice, which a new play replaces, and a list of one-shot voices that overlap it.
 * Both kinds take their volume from the same field, and switching the source off stops them all. A
 * main voice of -1 means none, and Audio ignores negative ids, so no caller here has to test for
 * it.
 */
#include "engine/media/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/media/audio.hpp"
#include "engine/platform/log.hpp"

namespace lp {

void AudioSource::set_volume(float volume) {
  // NaN is caught first because std::clamp would pass it through.
  m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  Audio& a = audio();
  a.set_volume(m_voice, m_volume);
  for (int v : m_one_shots) a.set_volume(v, m_volume);
}

bool AudioSource::can_play(std::string_view what) const {
  if (is_active_and_enabled()) return true;
  log::warn("{}: AudioSource: {} refused: the source is switched off", game_object().path(), what);
  return false;
}

void AudioSource::play() {
  if (!can_play("play")) return;
  if (clip.empty()) {
    log::warn("{}: AudioSource: play: no clip set", game_object().path());
    return;
  }
  Audio& a = audio();
  a.stop(m_voice);
  m_voice = a.play(game_object(), clip, m_volume, loop);
}

void AudioSource::play_once(std::string_view clip_name) {
  if (!can_play("play_once")) return;
  if (clip_name.empty()) {
    log::warn("{}: AudioSource: play_once: no clip given", game_object().path());
    return;
  }
  Audio& a = audio();
  // Drops finished voices before adding one, so the list does not grow with every shot played.
  std::erase_if(m_one_shots, [&](int v) { return !a.playing(v); });
  if (const int v = a.play(game_object(), clip_name, m_volume, false); v >= 0) m_one_shots.push_back(v);
}

void AudioSource::stop() {
  audio().stop(m_voice);
  m_voice = -1;
}

bool AudioSource::is_playing() const { return audio().playing(m_voice); }

void AudioSource::on_enable() {
  if (play_on_awake && !clip.empty()) play();
}

void AudioSource::on_disable() {
  Audio& a = audio();
  stop();
  for (int v : m_one_shots) a.stop(v);
  m_one_shots.clear();
}

}  // namespace lp
