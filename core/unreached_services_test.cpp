// The maker's classes that no flow of the app reaches, as they stand.
#include <gtest/gtest.h>

#include "core/download_manager.h"
#include "core/trova_ads.h"
#include "core/trova_apps.h"
#include "core/trova_face.h"
#include "core/trova_system.h"
#include "core/util.h"
#include "engine/host/fake_host.h"
#include "engine/testing/harness.h"
#include "engine/ui/rect_transform.h"

namespace {

// Five sprites give the valid indexes 0 to 4. The neighbours 5 and -1 must give null and not read
// outside the list.
TEST(TrovaFace, FacesByIndexWhileTheDefaultKindIsChosen) {
  engine::testing::Harness h;
  Trova::TrovaFace& faces = Trova::TrovaFace::instance();
  EXPECT_EQ(faces.object().name(), "TrovaFace");
  ASSERT_EQ(faces._defaultFaceSpriteList.size(), 5u);
  ASSERT_NE(faces.GetFaceSprite(0), nullptr);
  EXPECT_EQ(faces.GetFaceSprite(0), faces._defaultFaceSpriteList[0]);
  EXPECT_NE(faces.GetFaceSprite(4), nullptr);
  EXPECT_EQ(faces.GetFaceSprite(5), nullptr);
  EXPECT_EQ(faces.GetFaceSprite(-1), nullptr);
  // Index 0 worked a moment ago, so the null now comes from the kind alone.
  faces._faceKind = 2;
  EXPECT_EQ(faces.GetFaceSprite(0), nullptr);
}

// Needs no harness, because the configuration comes from a static call.
TEST(TrovaApps, TheConfiguration) {
  Trova::TrovaApps::EConfig config = Trova::TrovaApps::GetTrovaAppConfig();
  EXPECT_EQ(config.seq, 3);
  EXPECT_FALSE(config.isEnglishEnabled);
  EXPECT_EQ(static_cast<int>(Trova::TrovaApps::EGame::OtherApp), 0);
}

// A call without a base address or with a bad slot answers false at once. With both in order it
// starts a task that ends without an answer.
TEST(DownloadManager, DownloadsNothing) {
  engine::testing::Harness h;
  DownloadManager& manager = DownloadManager::GetInstance();
  EXPECT_EQ(manager.object().name(), "DownloadManager");
  EXPECT_EQ(manager._target, "android/");
  EXPECT_NE(manager._progressPrefab, nullptr);
  std::vector<bool> answers;
  auto complete = [&](bool ok) { answers.push_back(ok); };
  // Taken as a base, because other services may already run tasks of their own.
  const size_t tasksBefore = h.world().service<engine::TaskService>().count();
  manager.DownResource(0, nullptr, complete);
  EXPECT_EQ(answers, std::vector<bool>{false}) << "no base address yet";
  EXPECT_EQ(h.world().service<engine::TaskService>().count(), tasksBefore);

  manager.SetBaseUrl("http://content.test/");
  // The subject picks the row and the first argument the place in it, so row 2 and place 3 are
  // inside the table.
  Util::getInstance().gameSubject = 2;
  manager.DownResource(3, nullptr, complete);
  EXPECT_EQ(h.world().service<engine::TaskService>().count(), tasksBefore + 1);
  h.frames(2);
  EXPECT_EQ(h.world().service<engine::TaskService>().count(), tasksBefore);
  EXPECT_EQ(answers.size(), 1u) << "it never answers once it has an address";

  // Slots outside the six rows of ten answer false instead of reaching past the table.
  manager.DownResource(10, nullptr, complete);
  manager.DownResource(-1, nullptr, complete);
  // Rows run from 0 to 5, so 6 is the first one outside, even with the valid place 0.
  Util::getInstance().gameSubject = 6;
  manager.DownResource(0, nullptr, complete);
  // One false for the missing address and three for the bad slots; the valid call in between added
  // none.
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false}));
}

class TrovaAdsTest : public ::testing::Test {
 protected:
  engine::SceneObject* panel() {
    auto* obj = h.world().createObject("Panel");
    obj->addComponent<engine::ui::RectTransform>();
    return obj;
  }
  engine::testing::Harness h;
};

// With the system set to Window the heights are fixed at 1280 and 100, and the host is not needed.
TEST_F(TrovaAdsTest, OffTheHostTheBannerRoomComesFromFixedHeights) {
  Trova::TrovaSystem::instance()._os = Trova::OS::EKind::Window;
  Trova::TrovaAds& ads = Trova::TrovaAds::instance();
  EXPECT_EQ(ads.object().name(), "TrovaAds");
  EXPECT_EQ(ads.GetViewHeight(), 1280);
  EXPECT_EQ(ads.GetBannerRestHeight(), 100);
  auto* obj = panel();
  ads.SetParentObject(obj, true);
  auto* rect = obj->getComponent<engine::ui::RectTransform>();
  // The room is turned into design units, 100 / 1280 * 720 = 56.25, and the panel shrinks to what
  // is left, 1180 / 1280 = 0.921875.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 56.25f);
  EXPECT_FLOAT_EQ(obj->localScale().y, 0.921875f);
  ads.SetParentObject(obj, false);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 0.f);
  EXPECT_FLOAT_EQ(obj->localScale().y, 1.f);

  int finished = 0;
  ads.ShowFull([&] { ++finished; });
  // Finished inside the call, with no frame run in between.
  EXPECT_EQ(finished, 1) << "no advert to wait for";
}

TEST_F(TrovaAdsTest, OnTheHostAZeroViewHeightGivesNoRoomAndAFullAdvertFinishesByName) {
  auto owned = std::make_unique<engine::FakeHost>();
  engine::FakeHost* fake = owned.get();
  // The backend and its answers are in place before the first use of TrovaAds.
  h.world().service<engine::Host>().setBackend(std::move(owned));
  // A height of 0 would be the divisor of 90 / 0, so the panel has to keep its position and full
  // scale.
  fake->answer("getViewHeightJava", {0});
  fake->answer("getBannerRestHeightJava", {90});
  Trova::TrovaAds& ads = Trova::TrovaAds::instance();
  auto* obj = panel();
  ads.ShowBanner(obj, true);
  EXPECT_FLOAT_EQ(obj->getComponent<engine::ui::RectTransform>()->anchoredPosition().y, 0.f);
  EXPECT_FLOAT_EQ(obj->localScale().y, 1.f);
  ASSERT_FALSE(fake->calls().empty());
  EXPECT_EQ(fake->calls().back().method, "showBannerJava");

  int finished = 0;
  ads.ShowFull([&] { ++finished; });
  EXPECT_EQ(fake->calls().back().method, "showFullJava");
  EXPECT_EQ(finished, 0);
  // The message is addressed by object name, so the object must still be called "TrovaAds", and it
  // takes effect in the next frame. Until then the callback is held.
  fake->send("TrovaAds", "FinishFullAds", "done");
  h.frame();
  EXPECT_EQ(finished, 1);
}

// Keeps the harness's default host. Unlike the Window case, a frame is run before the callback is
// checked.
TEST_F(TrovaAdsTest, TheDesktopHostFinishesAFullAdvertAtOnce) {
  Trova::TrovaAds& ads = Trova::TrovaAds::instance();
  int finished = 0;
  ads.ShowFull([&] { ++finished; });
  h.frame();
  EXPECT_EQ(finished, 1);
}

}  // namespace
