// Timed routines on C++20 coroutines, started on a component and resumed by the world once a
// frame:
//
//   engine::Routine Blink() {
//     co_await engine::WaitSeconds(0.5f);  // game time: stands still at time scale 0
//     co_await engine::NextFrame();
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It ends at its end, when its component's object
// is destroyed or deactivated, or by StopAllRoutines.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class World;

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    // Resume once game time reaches this value; below zero: resume at the next frame.
    double resumeAt = -1;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to whoever runs it.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Waits until the next frame's routine step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().resumeAt = -1; }
  void await_resume() const noexcept {}
};

// Waits for seconds of game time.
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
