/*
 * Drives tasks on a bare world, frame by frame, and checks when they resume and what ends them.
 * The Runner component supplies the coroutines, which record progress in a log with frame numbers
 * or in a counter owned by the test. The first run happens inside startTask, so counts start at 1
 * before any frame has passed.
 */
#include "engine/task/task.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;
  Task framesThenSeconds() {
    log.push_back("begin@" + std::to_string(world().time().frameCount()));
    co_await nextFrame();
    log.push_back("frame@" + std::to_string(world().time().frameCount()));
    co_await seconds(0.5);
    log.push_back("half@" + std::to_string(world().time().frameCount()));
  }
  // Never returns by itself; it ends when something stops it. The count goes up before the wait,
  // so it equals the number of runs.
  Task poll(double every, int* count) {
    for (;;) {
      ++*count;
      co_await seconds(every);
    }
  }
  Task waitFor(bool* flag) {
    co_await until([flag] { return *flag; });
    log.push_back("until@" + std::to_string(world().time().frameCount()));
  }
  Task stopsItself() {
    log.push_back("a");
    co_await nextFrame();
    stopTask(this, "self");
    log.push_back("after stop");  // the current run finishes; nothing runs after its wait
    co_await nextFrame();
    log.push_back("never");
  }
};

// The order of the members matters: the object is made from the world and the component from the
// object.
struct TaskTest : ::testing::Test {
  World world;
  SceneObject* o = world.createObject("o");
  Runner* r = o->addComponent<Runner>();
};

TEST_F(TaskTest, FirstRunIsImmediateThenFramesThenGameSeconds) {
  startTask(r, r->framesThenSeconds());
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin@0"}));
  for (int i = 0; i < 40; ++i) world.frame();
  // Suspended in frame 1; 0.5 s = 30 frames later.
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin@0", "frame@1", "half@31"}));
}

TEST_F(TaskTest, SecondsStandStillAtTimeScaleZeroAndSubFramePollsRunOncePerFrame) {
  int fast = 0, slow = 0;
  startTask(r, r->poll(0.01, &fast));
  startTask(r, r->poll(0.05, &slow));
  for (int i = 0; i < 6; ++i) world.frame();
  // One immediate run plus six frames makes 7. For the slow poll, 0.05 s is three frames, so it
  // runs at the start and in frames 3 and 6.
  EXPECT_EQ(fast, 7) << "a 0.01 s poll runs every frame, no catch-up";
  EXPECT_EQ(slow, 3) << "a 0.05 s poll runs every third frame";
  world.time().setTimeScale(0);
  for (int i = 0; i < 30; ++i) world.frame();
  EXPECT_EQ(slow, 3);
  world.time().setTimeScale(1);
  for (int i = 0; i < 3; ++i) world.frame();
  EXPECT_EQ(slow, 4);
}

TEST_F(TaskTest, UntilAlreadyTrueDoesNotWait) {
  bool flag = true;
  startTask(r, r->waitFor(&flag));
  EXPECT_EQ(r->log, (std::vector<std::string>{"until@0"}));
  flag = false;
  startTask(r, r->waitFor(&flag));
  world.frame();
  world.frame();
  flag = true;
  // The flag was set after frame 2, so the check in frame 3 is the first to see it.
  world.frame();
  EXPECT_EQ(r->log.back(), "until@3");
}

TEST_F(TaskTest, TasksEndWithTheirObjectDeactivationAndByName) {
  int count = 0;
  auto h = startTask(r, r->poll(0, &count), "poll");
  EXPECT_TRUE(h.running());
  o->setActive(false);
  EXPECT_FALSE(h.running());
  // Activating the object again does not bring the task back: the count stays at the 1 from its
  // first run.
  o->setActive(true);
  world.frame();
  EXPECT_EQ(count, 1);

  h = startTask(r, r->poll(0, &count), "poll");
  // Names need not be unique; stopping by name ends both of these.
  startTask(r, r->poll(0, &count), "poll");
  stopTask(r, "poll");
  EXPECT_FALSE(h.running());
  stopTask(r, "nothing by that name");

  startTask(r, r->poll(0, &count), "poll");
  world.destroy(o);
  int before = count;
  world.frame();
  EXPECT_EQ(count, before);
  EXPECT_EQ(world.service<TaskService>().count(), 0u);
}

TEST_F(TaskTest, ATaskStoppingItselfFinishesItsRunOnly) {
  startTask(r, r->stopsItself(), "self");
  // More frames than the task needs, so that a wrong resume after its last wait would show in the
  // log.
  for (int i = 0; i < 4; ++i) world.frame();
  EXPECT_EQ(r->log, (std::vector<std::string>{"a", "after stop"}));
}

TEST_F(TaskTest, KeptObjectsKeepTheirTasksAcrossSceneLoads) {
  world.registerScene("Next", [](World& w) { w.createObject("x"); });
  int count = 0;
  world.keepAcrossLoads(o);
  startTask(r, r->poll(0, &count));
  world.loadScene("Next");
  world.frame();
  world.frame();
  // One immediate run and one in each of the two frames after the load.
  EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace engine
