#pragma once
// Delayed routines: coroutines owned by a behaviour that wait scaled seconds or one frame between steps.
//
//   Routine Lift::raise() {
//     mover->set_enabled(true);
//     co_await wait(1.4);        // 1.4 s of scaled time; stands still while the time scale is 0
//     mover->set_enabled(false);
//     co_await next_frame();     // the routine phase of the next frame
//   }
//
// A routine starts running at once, inside start_routine, up to its first co_await. It ends when its body
// returns, when it is stopped, or when its object is deactivated or destroyed; disabling only the behaviour
// does not end it.

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace lp {

class Behaviour;
struct RoutineState;

/** The return type of a routine. It owns the coroutine until a behaviour starts it. */
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(m_handle); }
  Handle release() { return std::exchange(m_handle, {}); }

 private:
  void reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

/** What the engine keeps of a running routine; shared with the scheduler's queue. */
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle handle;
  Behaviour* owner = nullptr;
  std::string name;
  bool running = false;         // inside resume(): it may not be destroyed until it suspends
  bool stop_requested = false;  // stopped from inside itself
  bool finished = false;

  /** Ends the routine: its coroutine is freed now, or as soon as it suspends when it is running. */
  void end() {
    finished = true;
    if (running) {
      stop_requested = true;
    } else if (handle) {
      handle.destroy();
      handle = {};
    }
  }

  ~RoutineState() {
    if (handle) handle.destroy();
  }
};

/** A handle to a started routine, for stopping it; it does nothing once the routine has ended. */
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
  bool running() const {
    auto s = m_state.lock();
    return s && !s->finished && !s->stop_requested;
  }
  std::shared_ptr<RoutineState> state() const { return m_state.lock(); }

 private:
  std::weak_ptr<RoutineState> m_state;
};

/** co_await: resume after `seconds` of scaled time; 0 or less resumes on the next frame. */
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/** co_await: resume in the routine phase of the next frame, whatever the time scale. */
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(double seconds) { return WaitSeconds(seconds); }
inline NextFrame next_frame() { return {}; }

}  // namespace lp
