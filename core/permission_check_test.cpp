/*
 * Drives the check against a fake host: the tests set the API level and the dialog's answer, step
 * the harness, and count the recorded requests and calls. As they step time themselves, they can
 * look at each stage of the task, from the frame's end to the return of the focus.
 */
#include "core/permission_check.h"

#include <gtest/gtest.h>

#include "engine/host/fake_host.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"

namespace {

class PermissionCheckTest : public ::testing::Test {
 protected:
  PermissionCheckTest() {
    auto owned = std::make_unique<engine::FakeHost>();
    // The host takes ownership below, so the raw pointer is taken before the move; it stays usable
    // while the host keeps this backend.
    fake = owned.get();
    h.world().service<engine::Host>().setBackend(std::move(owned));
  }
  size_t settingsOpened() const {
    size_t n = 0;
    for (const auto& c : fake->calls()) n += c.method == "openSetting";
    return n;
  }
  engine::testing::Harness h;
  engine::FakeHost* fake = nullptr;
};

TEST(PermissionCheck, ThePermissionFollowsTheApiLevel) {
  struct Case {
    std::optional<int> apiLevel;  // none: the host has no utility object
    const char* asked;
  };
  const Case cases[] = {
      {33, "android.permission.READ_MEDIA_IMAGES"},
      {34, "android.permission.READ_MEDIA_IMAGES"},
      {32, "android.permission.WRITE_EXTERNAL_STORAGE"},
      {std::nullopt, "android.permission.WRITE_EXTERNAL_STORAGE"},
  };
  for (const Case& c : cases) {
    // Each case needs its own harness: a `check` left true by the case before would make DoCheck
    // return without asking.
    engine::testing::Harness run;
    auto owned = std::make_unique<engine::FakeHost>();
    engine::FakeHost* host = owned.get();
    run.world().service<engine::Host>().setBackend(std::move(owned));
    if (c.apiLevel)
      host->answer("getAndroidVersion", {*c.apiLevel});
    else
      host->setAbsent(true);
    PermissionCheck::GetInstance().DoCheck();
    EXPECT_TRUE(host->requested().empty()) << "asked only after the frame's end";
    run.frames(2);
    EXPECT_EQ(host->requested(), std::vector<std::string>{c.asked});
  }
}

TEST_F(PermissionCheckTest, AGrantedPermissionIsNotAskedForAgainInTheProcess) {
  fake->answer("getAndroidVersion", {33});
  fake->grant("android.permission.READ_MEDIA_IMAGES");
  PermissionCheck& check = PermissionCheck::GetInstance();
  EXPECT_EQ(check.object().name(), "PermissionCheck");
  EXPECT_TRUE(h.world().isKept(&check.object()));
  check.DoCheck();
  EXPECT_TRUE(check.check) << "set before DoCheck returns";
  h.frames(30);
  check.DoCheck();
  h.frames(30);
  EXPECT_TRUE(fake->requested().empty());
  EXPECT_EQ(settingsOpened(), 0u);
  // A check asks for the version once, before it tests the permission, so this count is the number
  // of checks that ran.
  size_t androidVersionCalls = 0;
  for (const auto& c : fake->calls()) androidVersionCalls += c.method == "getAndroidVersion";
  EXPECT_EQ(androidVersionCalls, 1u) << "one check in the process";
  EXPECT_TRUE(check.check);
}

TEST_F(PermissionCheckTest, ARefusalOpensTheSettingsOnceTheDialogClosesAndTheNextLoadAsksAgain) {
  fake->answer("getAndroidVersion", {32});
  const std::string storage = "android.permission.WRITE_EXTERNAL_STORAGE";
  fake->dialog(storage, {false, 0.5});
  PermissionCheck& check = PermissionCheck::GetInstance();
  check.DoCheck();
  h.frames(2);
  ASSERT_EQ(fake->requested().size(), 1u);
  EXPECT_FALSE(h.input().hasFocus()) << "the dialog is open";
  EXPECT_TRUE(check.check) << "the menu goes on meanwhile";
  // The dialog closes 0.5 s after it opens: this step ends about 0.43 s into the test, still
  // before that, and the next at about 0.63 s, past it.
  h.seconds(0.4);
  EXPECT_EQ(settingsOpened(), 0u);
  h.seconds(0.2);
  EXPECT_TRUE(h.input().hasFocus());
  h.frames(2);
  EXPECT_EQ(settingsOpened(), 1u);
  EXPECT_FALSE(check.check);

  // The refusal cleared `check`, so this call runs a second check; its dialog closes with a yes
  // after 0.25 s, well within the second stepped below.
  fake->dialog(storage, {true, 0.25});
  check.DoCheck();
  h.seconds(1);
  EXPECT_EQ(fake->requested().size(), 2u);
  EXPECT_EQ(settingsOpened(), 1u) << "granted this time";
  EXPECT_TRUE(check.check);
}

}  // namespace
