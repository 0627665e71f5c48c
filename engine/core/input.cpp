/*
 * Turns queued key changes into per-frame held, down and up flags and combines them with
 * controller readings into named axes. Key changes wait in m_queue, one list per coming frame,
 * until begin_frame applies the front list, while controller values take effect as soon as they
 * are set. begin_frame has to run once per frame before keys are read, because down and up flags
 * last until its next call.
 */
#include "engine/core/input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/platform/log.hpp"

namespace lp {

namespace {
struct KeyName {
  Key key;
  std::string_view name;
};
constexpr KeyName k_named[] = {
    {Key::Escape, "Escape"},       {Key::Return, "Return"},         {Key::Space, "Space"},
    {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},               {Key::LeftArrow, "LeftArrow"},
    {Key::RightArrow, "RightArrow"}, {Key::UpArrow, "UpArrow"},     {Key::DownArrow, "DownArrow"},
    {Key::LeftShift, "LeftShift"}, {Key::F11, "F11"},
};
}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (const auto& k : k_named)
    if (k.name == name) return k.key;
  if (name.size() == 1) {
    // toupper is undefined for negative char values, hence the unsigned cast. Then 'c' becomes
    // 'C', two past 'A', and maps to Key::A + 2, which relies on the enum listing the letters in
    // order.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
  }
  return std::nullopt;
}

std::string_view key_name(Key key) {
  for (const auto& k : k_named)
    if (k.key == key) return k.name;
  // Static, so the returned views stay valid after the call.
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string digits = "0123456789";
  const int i = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return std::string_view(letters).substr(i - static_cast<int>(Key::A), 1);
  if (key >= Key::Alpha0 && key <= Key::Alpha9)
    return std::string_view(digits).substr(i - static_cast<int>(Key::Alpha0), 1);
  return "None";
}

bool Input::any_key() const { return std::any_of(m_held.begin(), m_held.end(), [](bool b) { return b; }); }

void Input::queue_key(Key k, bool down, std::size_t frames_ahead) {
  // Fills skipped frames with empty lists: on an empty queue, frames_ahead 2 makes three lists and
  // the change applies on the third begin_frame.
  if (m_queue.size() <= frames_ahead) m_queue.resize(frames_ahead + 1);
  m_queue[frames_ahead].push_back({k, down});
}

void Input::begin_frame() {
  m_down.fill(false);
  m_up.fill(false);
  if (m_queue.empty()) return;
  for (const Change& c : m_queue.front()) {
    const std::size_t i = index(c.key);
    // Compared with the held state, so a repeated press sets no new down flag. A press and release
    // in one list set both flags and leave the key up.
    if (c.down && !m_held[i]) m_down[i] = true;
    if (!c.down && m_held[i]) m_up[i] = true;
    m_held[i] = c.down;
  }
  m_queue.pop_front();
}

void Input::reset() {
  // Clearing held and up together means a key held until now gives no key_up.
  m_held.fill(false);
  m_down.fill(false);
  m_up.fill(false);
  m_queue.clear();
  for (auto& [id, pad] : m_pads) {
    pad.axes.fill(0);
    pad.buttons.fill(false);
  }
}

// ---- named axes ----

float Input::digital(Key minus_a, Key minus_b, Key plus_a, Key plus_b) const {
  const bool minus = key(minus_a) || key(minus_b);
  const bool plus = key(plus_a) || key(plus_b);
  // LeftArrow and D together give 1 - 1 = 0, and two keys for the same side still give 1.
  return static_cast<float>(plus) - static_cast<float>(minus);
}

float Input::pad_direction(PadAxis axis, PadButton minus, PadButton plus) const {
  const float dpad = static_cast<float>(pad_button(plus)) - static_cast<float>(pad_button(minus));
  const float stick = pad_axis(axis);
  return std::abs(dpad) >= std::abs(stick) ? dpad : stick;
}

float Input::axis(std::string_view name) const {
  auto strongest = [](float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; };
  if (name == "Horizontal")
    return strongest(digital(Key::LeftArrow, Key::A, Key::RightArrow, Key::D),
                     pad_direction(PadAxis::LeftX, PadButton::DpadLeft, PadButton::DpadRight));
  if (name == "Vertical")
    return strongest(digital(Key::DownArrow, Key::S, Key::UpArrow, Key::W),
                     pad_direction(PadAxis::LeftY, PadButton::DpadDown, PadButton::DpadUp));
  if (name == "Jump") return key(Key::Space) || pad_button(PadButton::A) ? 1.0f : 0.0f;
  if (m_unknown_axes.insert(std::string(name)).second) log::warn("input: no axis named '{}'; it reads 0", name);
  return 0;
}

bool Input::button(std::string_view name) const { return axis(name) != 0; }

// ---- controllers ----

void Input::pad_added(int pad, std::shared_ptr<void> device) {
  // Adding a known id keeps its readings, and a null device keeps the one already held.
  Pad& p = m_pads[pad];
  if (device) p.device = std::move(device);
}

void Input::pad_removed(int pad) { m_pads.erase(pad); }

void Input::set_pad_axis(int pad, PadAxis axis, float value) {
  // clamp would let NaN through, and it would then be stored as the reading.
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, -1.0f, 1.0f);
  // Rescaled past the dead zone so a stick eases in from 0 instead of jumping to 0.2.
  const float magnitude = std::abs(value) <= k_dead_zone ? 0.0f : (std::abs(value) - k_dead_zone) / (1 - k_dead_zone);
  // A raw -0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and copysign restores the sign, so -0.5 is stored; 1
  // still reaches 1.
  m_pads[pad].axes[static_cast<std::size_t>(axis)] = std::copysign(magnitude, value);
}

void Input::set_pad_button(int pad, PadButton button, bool down) {
  m_pads[pad].buttons[static_cast<std::size_t>(button)] = down;
}

float Input::pad_axis(PadAxis axis) const {
  float best = 0;
  for (const auto& [id, pad] : m_pads) {
    const float v = pad.axes[static_cast<std::size_t>(axis)];
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

bool Input::pad_button(PadButton button) const {
  return std::any_of(m_pads.begin(), m_pads.end(),
                     [&](const auto& p) { return p.second.buttons[static_cast<std::size_t>(button)]; });
}

}  // namespace lp
