#pragma once
// The game clock: scaled time (the pause switch), unscaled time, frame deltas and the fixed physics step.

#include <cstdint>

namespace lp {

class Clock {
 public:
  /** Due times within this much of the clock count as reached, so sums of frame deltas land on the frame. */
  static constexpr double k_epsilon = 1e-9;
  static constexpr double k_fixed_delta = 0.02;
  /** A long frame runs at most this many physics steps; the rest of its time is dropped. */
  static constexpr int k_max_fixed_steps = 10;

  /** 0 stops scaled time: routines, timed calls and physics stand still. Read at the start of each frame. */
  double time_scale() const { return m_time_scale; }
  void set_time_scale(double scale) { m_time_scale = scale < 0 ? 0 : scale; }

  /** Scaled seconds since start-up, as of the start of this frame. */
  double time() const { return m_time; }
  double unscaled_time() const { return m_unscaled_time; }
  /** Scaled delta of this frame; inside a physics step, the fixed step. */
  double delta() const { return m_in_fixed_step ? k_fixed_delta : m_delta; }
  double unscaled_delta() const { return m_unscaled_delta; }
  double fixed_delta() const { return k_fixed_delta; }
  /** Frames begun so far; the first frame is frame 1. */
  std::uint64_t frame_count() const { return m_frame; }

  /** The frame rate the window loop aims for; -1 means as fast as the display allows. */
  int target_frame_rate() const { return m_target_frame_rate; }
  void set_target_frame_rate(int fps) { m_target_frame_rate = fps; }

  /** Starts a frame of `unscaled_delta` seconds and returns how many physics steps it runs. */
  int begin_frame(double unscaled_delta) {
    ++m_frame;
    m_unscaled_delta = unscaled_delta < 0 ? 0 : unscaled_delta;
    m_delta = m_unscaled_delta * m_time_scale;
    m_unscaled_time += m_unscaled_delta;
    m_time += m_delta;
    m_fixed_accumulator += m_delta;
    int steps = 0;
    while (m_fixed_accumulator >= k_fixed_delta - k_epsilon && steps < k_max_fixed_steps) {
      m_fixed_accumulator -= k_fixed_delta;
      ++steps;
    }
    // Past the cap, drop whatever would still count as a step (the loop's own test), or it would run in a
    // later frame even while time is stopped.
    if (steps == k_max_fixed_steps && m_fixed_accumulator >= k_fixed_delta - k_epsilon) m_fixed_accumulator = 0;
    return steps;
  }

  void set_in_fixed_step(bool in_step) { m_in_fixed_step = in_step; }

 private:
  double m_time_scale = 1;
  double m_time = 0;
  double m_unscaled_time = 0;
  double m_delta = 0;
  double m_unscaled_delta = 0;
  double m_fixed_accumulator = 0;
  std::uint64_t m_frame = 0;
  int m_target_frame_rate = -1;
  bool m_in_fixed_step = false;
};

}  // namespace lp
