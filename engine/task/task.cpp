/*
 * Runs coroutines in step with the world's frames. A co_await stores what it waits for in the
 * coroutine's promise, and the service's two phase hooks look through the entries and resume those
 * whose wait is over. Ending a task takes two steps: finish marks the entry stopped and destroys
 * its coroutine, or leaves that to resume if the task is the one running; sweep later frees the
 * entry, once no task runs.
 */
#include "engine/task/task.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

// Control goes on to final_suspend after this, so the coroutine counts as done and resume()
// finishes it like one that returned.
void Task::promise_type::unhandled_exception() {
  log("a task ended with an exception");
  wait = TaskWait::None;
}

Task& Task::operator=(Task&& o) noexcept {
  // Self-assignment must be skipped, or the coroutine would be destroyed and its dead handle kept.
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// The time, frame and phase are noted here because due() measures the wait from the moment of
// suspension.
void WaitAwaiter::await_suspend(Task::Handle h) {
  auto& p = h.promise();
  const World& w = World::current();
  p.wait = kind;
  p.seconds = seconds;
  p.until = std::move(until);
  p.suspendTime = w.time().time();
  p.suspendFrame = w.time().frameCount();
  p.suspendedInEndOfFrame = w.phase() == Phase::EndOfFrame;
}

bool TaskHandle::running() const {
  if (!id_ || !World::exists()) return false;
  auto* service = World::current().findService<TaskService>();
  return service && service->running(id_);
}

void TaskHandle::stop() const {
  if (!id_ || !World::exists()) return;
  if (auto* service = World::current().findService<TaskService>()) service->stop(id_);
}

TaskService::TaskService(World& world) : world_(world) {
  world.addPhaseHook(Phase::Tasks, [this] { resumeDue(false); });
  world.addPhaseHook(Phase::EndOfFrame, [this] { resumeDue(true); });
  // This hook keeps Entry::owner valid: a stopping component's tasks end before its pointer can go
  // stale.
  world.addComponentStoppedHook([this](Component& c) { stopAll(c); });
}

TaskService::~TaskService() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

TaskHandle TaskService::start(Component& owner, Task task, std::string name) {
  Task::Handle h = task.release();
  if (!h) return {};
  if (owner.destroyed() || !owner.object().activeInHierarchy()) {
    log("a task cannot start on an inactive object: " + owner.object().name());
    // release() took the coroutine away from the Task, so it has to be destroyed by hand here.
    h.destroy();
    return {};
  }
  auto entry = std::make_unique<Entry>(Entry{nextId_++, &owner, std::move(name), h});
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  ++owner.runningTaskCount;
  // The first run is immediate: up to the first wait inside this call.
  uint64_t id = e.id;
  // A task that never waits is finished by this call, and the handle returned then reports that it
  // is not running.
  resume(e);
  return TaskHandle(id);
}

bool TaskService::running(uint64_t id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const auto& e) { return e->id == id && !e->stopped; });
}

size_t TaskService::count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

void TaskService::finish(Entry& e) {
  // Makes a repeated finish harmless, so the owner's count drops once per task.
  if (e.stopped) return;
  e.stopped = true;
  if (e.owner->runningTaskCount > 0) --e.owner->runningTaskCount;
  // A task stopping itself is destroyed once its own resume has returned.
  if (e.id != runningId_ && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void TaskService::stop(uint64_t id) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->id == id) finish(*entries_[i]);
  sweep();
}

void TaskService::stop(Component& owner, const std::string& name) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->owner == &owner && entries_[i]->name == name) finish(*entries_[i]);
  sweep();
}

void TaskService::stopAll(Component& owner) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->owner == &owner) finish(*entries_[i]);
  sweep();
}

void TaskService::sweep() {
  if (runningId_ != 0) return;  // never free entries under a running task
  std::erase_if(entries_, [](const auto& e) { return e->stopped && !e->handle; });
}

bool TaskService::due(const Entry& e, bool endOfFramePass) const {
  const auto& p = e.handle.promise();
  uint64_t frame = world_.time().frameCount();
  // A task that began waiting earlier in the frame resumes at this frame's end; one that began in
  // the end-of-frame phase itself waits for the next, or it could resume twice in one frame.
  if (p.wait == TaskWait::EndOfFrame)
    return endOfFramePass && (frame > p.suspendFrame || !p.suspendedInEndOfFrame);
  // No other wait ends in the frame it began, so even seconds(0) takes a frame.
  if (endOfFramePass || frame <= p.suspendFrame) return false;
  switch (p.wait) {
    case TaskWait::NextFrame:
      return true;
    case TaskWait::Seconds:
      return reached(world_.time().time() - p.suspendTime, p.seconds);
    case TaskWait::Until:
      return !p.until || p.until();
    default:
      return true;
  }
}

void TaskService::resume(Entry& e) {
  // Resumes nest when a task starts another one. Restoring the outer id keeps sweep() from freeing
  // entries until the outermost run has returned.
  uint64_t outer = runningId_;
  runningId_ = e.id;
  e.handle.resume();
  runningId_ = outer;
  if (e.stopped) {
    if (e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  } else if (e.handle.done()) {
    finish(e);
  }
}

void TaskService::resumeDue(bool endOfFramePass) {
  // Tasks started during this pass lie beyond n and are left for a later one; they have already
  // had their first run.
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || !e.handle) continue;
    if (e.owner->destroyed() || !e.owner->object().activeInHierarchy()) {
      finish(e);
      continue;
    }
    if (due(e, endOfFramePass)) resume(e);
  }
  sweep();
}

TaskHandle startTask(Component* owner, Task task, std::string name) {
  if (!owner) return {};
  return owner->world().service<TaskService>().start(*owner, std::move(task), std::move(name));
}

// Without a service there are no tasks to stop, so a failed lookup is simply ignored.
void stopTask(Component* owner, const std::string& name) {
  if (!owner) return;
  if (auto* s = owner->world().findService<TaskService>()) s->stop(*owner, name);
}

void stopAllTasks(Component* owner) {
  if (!owner) return;
  if (auto* s = owner->world().findService<TaskService>()) s->stopAll(*owner);
}

}  // namespace engine
