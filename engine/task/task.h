#pragma once
// Frame-stepped tasks: C++20 coroutines that run on a component and wait for frames, game
// seconds or a condition. Starting one runs it up to its first wait inside the call; it then
// resumes in the frame's task phase. A task ends with its component or object (destroyed or
// deactivated), never with a kill of tweens.
//
//   engine::Task MyComp::poll() {
//     while (!done()) co_await engine::seconds(0.1f);
//   }
//   engine::startTask(this, poll(), "poll");

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace engine {

enum class TaskWait { None, NextFrame, Seconds, Until, EndOfFrame };

class Task {
 public:
  struct promise_type {
    TaskWait wait = TaskWait::None;
    double seconds = 0;
    double suspendTime = 0;
    uint64_t suspendFrame = 0;
    bool suspendedInEndOfFrame = false;
    std::function<bool()> until;

    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// The awaitables.
struct WaitAwaiter {
  TaskWait kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const { return kind == TaskWait::Until && until && until(); }
  void await_suspend(Task::Handle h);
  void await_resume() const {}
};
inline WaitAwaiter nextFrame() { return {TaskWait::NextFrame, 0, {}}; }
// Scaled game time from the suspension; stands still at time scale 0.
inline WaitAwaiter seconds(double s) { return {TaskWait::Seconds, s, {}}; }
// Checked once per task phase; already true means no wait at all.
inline WaitAwaiter until(std::function<bool()> pred) {
  return {TaskWait::Until, 0, std::move(pred)};
}
inline WaitAwaiter endOfFrame() { return {TaskWait::EndOfFrame, 0, {}}; }

class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(uint64_t id) : id_(id) {}
  bool running() const;
  void stop() const;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

class TaskService : public Service {
 public:
  explicit TaskService(World& world);
  ~TaskService() override;

  TaskHandle start(Component& owner, Task task, std::string name);
  bool running(uint64_t id) const;
  void stop(uint64_t id);
  void stop(Component& owner, const std::string& name);
  void stopAll(Component& owner);
  size_t count() const;

 private:
  struct Entry {
    uint64_t id;
    Component* owner;  // valid while the entry lives: the owner's end stops it first
    std::string name;
    Task::Handle handle;
    bool stopped = false;
  };
  void resumeDue(bool endOfFramePass);
  bool due(const Entry& e, bool endOfFramePass) const;
  void resume(Entry& e);
  void finish(Entry& e);
  void sweep();

  World& world_;
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  uint64_t runningId_ = 0;
};

TaskHandle startTask(Component* owner, Task task, std::string name = {});
void stopTask(Component* owner, const std::string& name);
void stopAllTasks(Component* owner);

}  // namespace engine
