#pragma once
// Keyboard state per frame: held, went down this frame, went up this frame. The window feeds it from its
// events; headless, the automation runner queues key changes for coming frames.

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace lp {

enum class Key : unsigned char {
  None, Escape, Return, Space, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow, LeftShift, F11,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Count
};

/** "Escape", "LeftArrow", "A" (or "a"), "1"...; nullopt for an unknown name. */
std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

class Input {
 public:
  bool key(Key k) const { return m_held[index(k)]; }
  bool key_down(Key k) const { return m_down[index(k)]; }
  bool key_up(Key k) const { return m_up[index(k)]; }
  bool any_key() const;

  /** A key change that takes effect at the start of the frame `frames_ahead` frames after the next one. */
  void queue_key(Key k, bool down, std::size_t frames_ahead = 0);
  /** Applies the changes queued for this frame; called by the engine at the start of each frame. */
  void begin_frame();
  /** Forgets every key (focus lost, scene tests). */
  void reset();

 private:
  struct Change {
    Key key;
    bool down;
  };
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  static constexpr std::size_t k_count = static_cast<std::size_t>(Key::Count);

  std::array<bool, k_count> m_held{};
  std::array<bool, k_count> m_down{};
  std::array<bool, k_count> m_up{};
  std::deque<std::vector<Change>> m_queue;
};

}  // namespace lp
