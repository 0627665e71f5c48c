#pragma once
// Keyboard state per frame: held, went down this frame, went up this frame; game controllers; and the named
// axes the game reads ("Horizontal", "Vertical", "Jump"). The window feeds it from its SDL events
// (engine/media/sdl_input.hpp); headless, the automation runner queues key changes for coming frames.

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

/** The controller inputs the named axes read. Stick values are -1..1 with y up. */
enum class PadAxis : unsigned char { LeftX, LeftY, Count };
enum class PadButton : unsigned char { A, DpadUp, DpadDown, DpadLeft, DpadRight, Count };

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
  /** Forgets every key and controller reading (focus lost, scene tests); controllers stay connected. */
  void reset();

  // ---- named axes ----
  /** "Horizontal" (left/right arrows, A/D, left stick, d-pad), "Vertical" (up/down arrows, W/S, left stick,
   *  d-pad) in -1..1, the strongest source winning; "Jump" (Space, controller A) 0 or 1. An unknown name
   *  reads 0 and is logged once. */
  float axis(std::string_view name) const;
  /** A named axis held away from rest: axis(name) != 0. */
  bool button(std::string_view name) const;

  // ---- controllers, by the id the window gives them ----
  /** Left-stick readings within this of rest count as rest. */
  static constexpr float k_dead_zone = 0.2f;
  /** A controller joined; `device` keeps it open for as long as it stays (null for tests). */
  void pad_added(int pad, std::shared_ptr<void> device = nullptr);
  void pad_removed(int pad);
  bool has_pad(int pad) const { return m_pads.count(pad) != 0; }
  std::size_t pad_count() const { return m_pads.size(); }
  /** Readings take effect at once (a controller reports states, not changes); an unknown pad is added. */
  void set_pad_axis(int pad, PadAxis axis, float value);
  void set_pad_button(int pad, PadButton button, bool down);
  float pad_axis(PadAxis axis) const;
  bool pad_button(PadButton button) const;

 private:
  struct Pad {
    std::shared_ptr<void> device;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
    std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons{};
  };
  float digital(Key minus_a, Key minus_b, Key plus_a, Key plus_b) const;
  float pad_direction(PadAxis axis, PadButton minus, PadButton plus) const;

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
  std::map<int, Pad> m_pads;
  mutable std::set<std::string, std::less<>> m_unknown_axes;
};

}  // namespace lp
