#include "engine/host/host.h"

#include <gtest/gtest.h>

#include "engine/host/desktop_host.h"
#include "engine/host/fake_host.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Stands for the advert front that the host calls back by name.
class AdReceiver : public Component {
 public:
  void ClosedFrontAd() { closed.push_back("closed"); }
  void BannerHeight(const std::string& height) { closed.push_back("height " + height); }
  std::vector<std::string> closed;
};

class HostTest : public ::testing::Test {
 protected:
  HostTest() {
    auto owned = std::make_unique<FakeHost>();
    fake = owned.get();
    host.setBackend(std::move(owned));
    Host::registerMessage<AdReceiver>("ClosedFrontAd", &AdReceiver::ClosedFrontAd);
    Host::registerMessage<AdReceiver>("BannerHeight", &AdReceiver::BannerHeight);
  }
  World world;
  Host& host = world.service<Host>();
  FakeHost* fake = nullptr;
};

TEST_F(HostTest, BridgeCallsByNameAreRecordedAndTraced) {
  fake->answer("getVersion", {120});
  fake->answer("isWifiConnected", {false});
  HostObject activity =
      host.getStaticObject(host.findClass(DesktopHost::kPlayerActivityClass), "currentActivity");
  HostObject util = host.callStaticObject(host.findClass(DesktopHost::kUtilClass), "getInstance");
  ASSERT_TRUE(activity);
  ASSERT_TRUE(util);
  host.call(util, "Init", {activity});
  EXPECT_EQ(host.callInt(util, "getVersion"), 120);
  EXPECT_FALSE(host.callBool(util, "isWifiConnected"));
  host.call(util, "sendMoreApp", {std::string("com.trova.other")});
  EXPECT_EQ(fake->methods(), (std::vector<std::string>{"getInstance", "Init", "getVersion",
                                                       "isWifiConnected", "sendMoreApp"}));
  EXPECT_EQ(world.trace().count("host", {{"call", "Init"}, {"args", Json::array({"activity"})}}),
            1u);
  EXPECT_EQ(world.trace().count(
                "host", {{"call", "sendMoreApp"}, {"args", Json::array({"com.trova.other"})}}),
            1u);
}

TEST_F(HostTest, WithoutTheHostObjectsEveryCallAnswersItsEmptyValue) {
  fake->setAbsent(true);
  HostClass cls = host.findClass(DesktopHost::kUtilClass);
  EXPECT_FALSE(cls);
  HostObject util = host.callStaticObject(cls, "getInstance");
  EXPECT_FALSE(util);
  EXPECT_EQ(host.callInt(util, "getVersion"), 0);
  EXPECT_EQ(host.tryCall<int>(util, "getVersion"), std::nullopt);
  EXPECT_FALSE(host.callBool(util, "isWifiConnected"));
  EXPECT_EQ(host.callString(util, "getCountry"), "");
  host.call(util, "openSetting");
  EXPECT_TRUE(fake->calls().empty()) << "nothing reaches a host without the object";

  // A host that raises: logged, answered with the same empty values.
  fake->setAbsent(false);
  util = host.callStaticObject(host.findClass(DesktopHost::kUtilClass), "getInstance");
  fake->answer("getCountry", HostResult::fail("java.lang.IllegalStateException"));
  fake->answer("getVersion", {std::string("not a number")});
  EXPECT_EQ(host.callString(util, "getCountry"), "");
  EXPECT_EQ(host.callInt(util, "getVersion"), 0) << "a result of another type";
  EXPECT_EQ(host.tryCall<int>(util, "getVersion"), std::nullopt) << "unknown, not 0";
  fake->answer("getVersion", {0});
  EXPECT_EQ(host.tryCall<int>(util, "getVersion"), 0);
  EXPECT_EQ(world.trace().count("log", {{"text",
                                         "host call getCountry failed: "
                                         "java.lang.IllegalStateException"}}),
            1u);
}

TEST_F(HostTest, MessagesReachTheFirstActiveObjectOfThatNameBetweenFrames) {
  auto* hidden = world.createObject("AdManager", nullptr, false)->addComponent<AdReceiver>();
  auto* ads = world.createObject("AdManager")->addComponent<AdReceiver>();
  world.createObject("Other")->addComponent<AdReceiver>();
  host.post("AdManager", "BannerHeight", "150");
  host.post("AdManager", "ClosedFrontAd", "ignored");
  host.post("AdManager", "FinishFullAds", "");  // no type registered it
  host.post("Nobody", "ClosedFrontAd", "");
  EXPECT_TRUE(ads->closed.empty()) << "queued, not delivered inside post";
  world.frame();
  EXPECT_EQ(ads->closed, (std::vector<std::string>{"height 150", "closed"}));
  EXPECT_TRUE(hidden->closed.empty());
  EXPECT_EQ(world.trace().count(
                "log", {{"text", "host message FinishFullAds for AdManager dropped: no receiver"}}),
            1u);
  EXPECT_EQ(world.trace().count(
                "log", {{"text", "host message ClosedFrontAd for Nobody dropped: no receiver"}}),
            1u);
  // The host answers its own calls by message too.
  fake->send("AdManager", "ClosedFrontAd", "");
  world.frame();
  EXPECT_EQ(ads->closed.size(), 3u);
}

TEST_F(HostTest, PermissionDialogTakesTheFocusUntilAnswered) {
  auto& input = world.service<Input>();
  const std::string storage = "android.permission.WRITE_EXTERNAL_STORAGE";
  const std::string media = "android.permission.READ_MEDIA_IMAGES";
  fake->dialog(media, {.grants = false, .seconds = 0.5});
  EXPECT_FALSE(host.hasPermission(storage));
  host.requestPermission(storage);  // the default dialog: granted after 0.25 s
  host.requestPermission(media);
  world.frame();
  EXPECT_FALSE(input.hasFocus());
  std::vector<bool> focus;
  for (int i = 0; i < 30; ++i) {
    world.frame();
    focus.push_back(input.hasFocus());
  }
  EXPECT_TRUE(host.hasPermission(storage));
  EXPECT_FALSE(host.hasPermission(media)) << "refused";
  EXPECT_TRUE(focus.back()) << "the focus comes back once the dialog closes";
  EXPECT_EQ(fake->requested(), (std::vector<std::string>{storage, media}));
  EXPECT_EQ(world.trace().count("host", {{"call", "requestPermission"}}), 2u);
}

TEST(DesktopHost, AnswersFromSettingsAndOpensOnlyWebAddresses) {
  World world;
  auto& host = world.service<Host>();
  auto& desktop = dynamic_cast<DesktopHost&>(host.backend());
  auto* ads = world.createObject("AdManager")->addComponent<AdReceiver>();
  Host::registerMessage<AdReceiver>("ClosedFrontAd", &AdReceiver::ClosedFrontAd);
  Host::registerMessage<AdReceiver>("BannerHeight", &AdReceiver::BannerHeight);

  HostObject util = host.callStaticObject(host.findClass(DesktopHost::kUtilClass), "getInstance");
  HostObject admob = host.callStaticObject(host.findClass(DesktopHost::kAdsClass), "getInstance");
  EXPECT_EQ(host.callInt(util, "getVersion"), 1) << "never 0 unless configured";
  EXPECT_EQ(host.callInt(util, "getAndroidVersion"), 33);
  EXPECT_TRUE(host.callBool(util, "isWifiConnected"));
  EXPECT_EQ(host.applicationId(), "com.trova.rumomain");
  EXPECT_TRUE(host.systemLanguageIsKorean());

  host.call(util, "showYoutube", {std::string("https://video.example/watch?v=1")});
  host.call(util, "openWebView", {std::string("javascript:alert(1)")});
  EXPECT_TRUE(host.openUrl("http://example.invalid/event"));
  EXPECT_FALSE(host.openUrl("file:///etc/passwd"));
  EXPECT_FALSE(host.openUrl("https://a b"));
  EXPECT_FALSE(host.openUrl("https://"));
  EXPECT_EQ(desktop.opened(), (std::vector<std::string>{"https://video.example/watch?v=1",
                                                        "http://example.invalid/event"}));

  host.call(admob, "showInterstitial", {std::string("unit")});
  host.call(admob, "addBanner", {std::string("unit")});
  world.frame();
  EXPECT_EQ(ads->closed, (std::vector<std::string>{"closed", "height 0"}));

  host.quit();
  EXPECT_TRUE(host.quitRequested());
  EXPECT_EQ(world.trace().count("host", {{"call", "quit"}}), 1u);
}

TEST(DesktopHost, StoreIds) {
  struct Case {
    const char* id;
    bool valid;
  };
  const Case cases[] = {
      {"com.trova.rumomain", true},
      {"a.b", true},
      {"A1_x.y2", true},
      {"rumomain", false},
      {"1com.trova", false},
      {"com..trova", false},
      {"com.trova.", false},
      {"com.trova;rm -rf", false},
      {"com.tro va", false},
      {"", false},
      {"https://x.y", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopHost::validStoreId(c.id), c.valid) << c.id;
}

}  // namespace
}  // namespace engine
