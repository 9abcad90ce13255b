#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   lp::Routine GamePlayManager::waitForGreenLight() {
//       co_await lp::WaitForSeconds(5);
//       ...
//   }
//   StartCoroutine("waitForGreenLight");          // by registered name
//   StartCoroutine(waitForGreenLight(), "name");  // or directly
//
// A routine runs synchronously up to its first wait when started. The engine resumes
// it once its wait is over (see Engine.h for where in the frame). Routines never await
// other routines: a routine that wants to run again starts itself anew by name just
// before it ends, and the scheduler begins the new run after the old one has finished,
// so no chain of frames builds up.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace lp {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double seconds = 0; // length of a timed wait, as asked for
    // Set by the engine of the routine's owner when the routine suspends: the scaled or
    // unscaled time at which a timed wait ends (for an end-of-frame wait, 1 when it began
    // inside the end-of-frame pass), and the frame it began in (-1 until then).
    double until = 0;
    int64_t frame = -1;
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

  private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Waits `seconds` of scaled time (stands still while the time scale is 0).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
    return {WaitState{WaitKind::Seconds, seconds, 0, -1, {}}};
}
// Waits `seconds` of real (unscaled) time: it goes on while the game is paused.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return {WaitState{WaitKind::RealSeconds, seconds, 0, -1, {}}};
}
// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() {
    return {WaitState{WaitKind::NextFrame, 0, 0, -1, {}}};
}
// Resumes at the end of this frame, after triggers (or of the next frame when already there).
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitState{WaitKind::EndOfFrame, 0, 0, -1, {}}};
}
// Resumes in the first later frame in which the condition holds (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitState{WaitKind::Until, 0, 0, -1, std::move(condition)}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

} // namespace lp
