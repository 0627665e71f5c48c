/*
 * Turns queued key changes into held, down and up flags for one frame at a time, and maps keys to
 * and from their names. queue_key files a change under the frame it is due in, and begin_frame
 * applies the front slot and drops it, so each call moves the queue on by one frame. The flags of
 * a frame stay as begin_frame left them until it runs again or reset clears them.
 */
#include "engine/media/input.hpp"

#include <algorithm>
#include <cctype>
#include <string>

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
    // toupper is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Relies on A to Z being consecutive in Key: "c" becomes 'C', which is Key::A + 2. The digits
    // below rely on the same order.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
  }
  return std::nullopt;
}

std::string_view key_name(Key key) {
  for (const auto& k : k_named)
    if (k.key == key) return k.name;
  // Static, because the returned views point into these strings and must outlive the call.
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
  // Slot 0 is the next begin_frame. With an empty queue and frames_ahead 2 the queue grows to
  // three slots, the first two empty, and those empty slots count off the frames in between.
  if (m_queue.size() <= frames_ahead) m_queue.resize(frames_ahead + 1);
  m_queue[frames_ahead].push_back({k, down});
}

void Input::begin_frame() {
  // Cleared before the empty-queue return, so that a press or release shows for one frame even
  // when nothing follows it.
  m_down.fill(false);
  m_up.fill(false);
  if (m_queue.empty()) return;
  for (const Change& c : m_queue.front()) {
    const std::size_t i = index(c.key);
    // Compared with the held state as it stands after the earlier changes of this frame: a press
    // and release in one slot set both down and up and leave the key not held, while pressing a
    // held key sets nothing.
    if (c.down && !m_held[i]) m_down[i] = true;
    if (!c.down && m_held[i]) m_up[i] = true;
    m_held[i] = c.down;
  }
  m_queue.pop_front();
}

void Input::reset() {
  m_held.fill(false);
  m_down.fill(false);
  m_up.fill(false);
  m_queue.clear();
}

}  // namespace lp
