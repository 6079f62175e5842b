/*
 * Runs the Android bridge, and the ad and utility classes beside it, against a fake host that
 * records calls and returns prepared answers. The fixture makes the fake the backend of the
 * world's host service before a test body starts, so even the binding done by the first
 * GetInstance() reaches it. A test prepares the fake, fetches the objects, calls them, and then
 * compares the recorded calls and the log lines in the trace. Messages from the host travel the
 * other way, through send(), and are checked after a frame.
 */
#include "core/android_manager.h"

#include <gtest/gtest.h>

#include "core/ad_manager.h"
#include "core/app_settings.h"
#include "core/util.h"
#include "engine/host/desktop_host.h"
#include "engine/host/fake_host.h"
#include "engine/testing/harness.h"

namespace {

using engine::HostArgs;

class AndroidManagerTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move because the host service owns the fake afterwards;
  // the tests keep using it to set answers and read calls.
  AndroidManagerTest() {
    auto owned = std::make_unique<engine::FakeHost>();
    fake = owned.get();
    h.world().service<engine::Host>().setBackend(std::move(owned));
  }
  // The host calls after the bridge's own binding, as "method arg arg".
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& c : fake->calls()) {
      // Binding makes getInstance calls and an Init on the utility object, which would clutter
      // every expected list. An Init on another target is kept, which is why "Init <activity>"
      // shows up for the ads object.
      if (c.method == "getInstance" || (c.method == "Init" && c.target == "util")) continue;
      std::string line = c.method;
      for (const auto& a : c.args) {
        // An argument holds one type at a time, so at most one of these four tests adds text: the
        // int 10 gives "dpToPx 10", a host object with the id activity gives " <activity>". An
        // argument of another type would add nothing.
        if (const auto* s = std::get_if<std::string>(&a)) line += " " + *s;
        if (const auto* i = std::get_if<int>(&a)) line += " " + std::to_string(*i);
        if (const auto* b = std::get_if<bool>(&a)) line += *b ? " true" : " false";
        if (const auto* o = std::get_if<engine::HostObject>(&a)) line += " <" + o->id + ">";
      }
      out.push_back(line);
    }
    return out;
  }
  size_t logged(const std::string& text) { return h.trace().count("log", {{"text", text}}); }

  // GoogleTest builds a new fixture for each test, so worlds, traces and recorded calls are not
  // shared between them.
  engine::testing::Harness h;
  engine::FakeHost* fake = nullptr;
};

TEST_F(AndroidManagerTest, WithoutTheHostObjectsEveryOperationAnswersItsEmptyValue) {
  // This has to precede the first GetInstance(), since the bridge looks for its host objects when
  // it is initialised.
  fake->setAbsent(true);
  AndroidManager& bridge = AndroidManager::GetInstance();
  EXPECT_EQ(bridge.object().name(), "AndroidManager");
  EXPECT_TRUE(h.world().isKept(&bridge.object()));
  EXPECT_FALSE(bridge.utilInstance);
  EXPECT_FALSE(bridge.admobManagerInstance);
  EXPECT_EQ(bridge.GetVersion(), 0);
  EXPECT_EQ(bridge.knownVersion(), std::nullopt);
  EXPECT_EQ(bridge.GetAndroidVersion(), 0);
  // The two lines come from GetVersion() and GetAndroidVersion(); knownVersion() has no value here
  // and adds none.
  EXPECT_EQ(logged("version : 0"), 2u);
  EXPECT_EQ(bridge.GetCountry(), "AOS");
  EXPECT_FALSE(bridge.IsWifiConnected());
  // These calls return nothing, so the empty call list at the end is their only check. The names
  // and the address are well formed, so it is the absent object that stops them and not the input
  // checks.
  bridge.SendMoreApp("com.trova.other");
  bridge.ShowAppPage("com.trova.other");
  bridge.ShowCompanyPage();
  bridge.OpenWebView("https://page.test/");
  bridge.OpenSetting();
  bridge.AdmobInit();
  bridge.ShowInterstitialAd("unit");
  AdManager::getInstance().Init();

  Util& util = Util::getInstance();
  EXPECT_FALSE(util.getAndroidObj());
  EXPECT_EQ(util.dpToPx(10), 0);
  EXPECT_EQ(util.getAppVersion(), "");
  EXPECT_FALSE(util.isWifiConnected()) << "so every first download shows the Wi-Fi alert";
  util.goPlayStore("https://store.test/", false);
  util.showWebView(Util::WebViewType::BOARD);
  EXPECT_TRUE(fake->calls().empty()) << "nothing reaches a host without the objects";

  // A host that raises is answered as one without the object.
  fake->setAbsent(false);
  // With the static reference cleared, GetInstance() has to find or create the bridge again, now
  // that the host offers its objects.
  AndroidManager::instance.reset();
  AndroidManager& bound = AndroidManager::GetInstance();
  fake->answer("getCountry", engine::HostResult::fail("java.lang.NullPointerException"));
  EXPECT_EQ(bound.GetCountry(), "AOS");
}

TEST_F(AndroidManagerTest, OperationsCallTheHostMethodsWithTheirArguments) {
  fake->answer("getVersion", {41});
  fake->answer("getAndroidVersion", {30});
  fake->answer("isWifiConnected", {true});
  fake->answer("getCountry", {std::string("KR")});
  // The advert units are read from the world's settings service, so these two values must come
  // back as arguments of addBanner, loadInterstitial and showInterstitial below.
  h.world().service<AppSettings>().bannerAdUnit = "banner-1";
  h.world().service<AppSettings>().fullAdUnit = "full-1";
  AndroidManager& bridge = AndroidManager::GetInstance();
  EXPECT_EQ(bridge.mainActivity.id, "activity");
  EXPECT_EQ(bridge.GetVersion(), 41);
  EXPECT_EQ(bridge.knownVersion(), 41);
  EXPECT_EQ(bridge.GetAndroidVersion(), 30);
  EXPECT_EQ(bridge.GetCountry(), "KR");
  EXPECT_TRUE(bridge.IsWifiConnected());
  bridge.SendMoreApp("com.trova.other");
  bridge.ShowAppPage("com.trova.rumomain");
  bridge.ShowYoutubeChannel("trova");
  bridge.ShowYoutube("https://video.test/v");
  bridge.OpenWebView("http://page.test/");
  bridge.OpenSetting();
  AdManager& ads = AdManager::getInstance();
  EXPECT_EQ(ads.object().name(), "AdManager");
  ads.Init();
  ads.AddBannerAd();
  ads.ShowBannerAd();
  ads.HideBannerAd();
  ads.ShowFrontAd();
  // The list is compared whole and in order, so an extra, lost or moved call fails. getVersion
  // stands twice because knownVersion() asks the host again instead of reusing the earlier answer.
  // The ads object gets the activity and a request to load the front ad before the banner is
  // added.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "getVersion",
                         "getVersion",
                         "getAndroidVersion",
                         "getCountry",
                         "isWifiConnected",
                         "sendMoreApp com.trova.other",
                         "showAppPage com.trova.rumomain",
                         "showYoutubeChannel trova",
                         "showYoutube https://video.test/v",
                         "openWebView http://page.test/",
                         "openSetting",
                         "Init <activity>",
                         "loadInterstitial full-1",
                         "addBanner banner-1",
                         "showBannerView",
                         "hideBannerView",
                         "showInterstitial full-1",
                     }));
  // One line each from GetVersion() and knownVersion(); the API level answers 30 and so has a
  // different text.
  EXPECT_EQ(logged("version : 41"), 2u);
}

TEST_F(AndroidManagerTest, LinksAndPackageNamesFromTheServerAreChecked) {
  // A name needs at least two parts, so "com" fails; "com.", ".com.a" and "com..a" each have an
  // empty part, and "com.1a" has one that starts with a digit. Digits and underscores are fine
  // after the first letter, as in "A1_.b_2".
  const std::pair<const char*, bool> packages[] = {
      {"com.trova.other", true}, {"a.b", true},       {"A1_.b_2", true}, {"com", false},
      {"com.", false},           {".com.a", false},   {"com..a", false}, {"com.1a", false},
      {"com.a b", false},        {"com.a;rm", false}, {"", false},
  };
  for (const auto& [name, ok] : packages)
    EXPECT_EQ(AndroidManager::isPackageName(name), ok) << name;
  // The form is valid, but 2 + 255 = 257 bytes exceed the limit of 255, so length alone decides.
  EXPECT_FALSE(AndroidManager::isPackageName("a." + std::string(255, 'b')));
  // The scheme matches in either case, something must follow it, and a space anywhere refuses the
  // address.
  const std::pair<const char*, bool> links[] = {
      {"https://a.test/x?y=1", true}, {"HTTP://A.TEST", true},        {"http://", false},
      {"file:///etc/passwd", false},  {"javascript:alert(1)", false}, {"https://a.test/ b", false},
      {"intent://x", false},
  };
  for (const auto& [url, ok] : links) EXPECT_EQ(AndroidManager::isWebLink(url), ok) << url;

  // The host objects are present in this test, so an empty call list means the checks held the
  // calls back.
  AndroidManager& bridge = AndroidManager::GetInstance();
  bridge.SendMoreApp("com.a;reboot");
  bridge.ShowAppPage("");
  bridge.ShowYoutube("file:///etc/passwd");
  bridge.OpenWebView("javascript:alert(1)");
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(logged("store page ignored: not a package name: com.a;reboot"), 1u);
  EXPECT_EQ(logged("web page ignored: not an http or https address: javascript:alert(1)"), 1u);
}

TEST_F(AndroidManagerTest, BannerHeightAndClosedFrontAdArriveByName) {
  AdManager& ads = AdManager::getInstance();
  std::vector<int> heights;
  int closed = 0;
  // Messages are addressed by object name and method name, so the "AdManager" object must exist
  // before they are sent.
  fake->send("AdManager", "BannerHeight", "90");
  fake->send("AdManager", "ClosedFrontAd", "x");
  h.frame();
  EXPECT_EQ(logged("Banner Height : 90"), 1u) << "without a listener only the log line";

  ads.OnShowBanner = [&](int height) { heights.push_back(height); };
  ads.ClosedInterstitial = [&] { ++closed; };
  // Only 150 and 0 reach the listener. Empty text, trailing letters, a negative number, a number
  // too large for int and a line break are all refused. The 90 sent before the listener was set is
  // not delivered later.
  for (const char* text : {"150", "0", "", "12px", "-3", "99999999999", "1\n2"})
    fake->send("AdManager", "BannerHeight", text);
  fake->send("AdManager", "ClosedFrontAd", "");
  h.frame();
  EXPECT_EQ(heights, (std::vector<int>{150, 0}));
  EXPECT_EQ(closed, 1);
  // The text is logged even though it is refused as a height, with its line break turned into a
  // space.
  EXPECT_EQ(logged("Banner Height : 1 2"), 1u) << "host text stays on one line";
}

TEST_F(AndroidManagerTest, UtilActivityCalls) {
  fake->answer("dpToPx", {30});
  // Here getVersion answers text, while the bridge tests answer a number under the same name:
  // getAppVersion() returns a string.
  fake->answer("getVersion", {std::string("1.2.3")});
  Util& util = Util::getInstance();
  EXPECT_EQ(util.getAndroidObj().id, "activity");
  EXPECT_EQ(util.myCls.name, engine::DesktopHost::kPlayerActivityClass);
  EXPECT_EQ(util.dpToPx(10), 30);
  EXPECT_EQ(util.getAppVersion(), "1.2.3");
  util.goPlayStore("https://store.test/app", true);
  util.goMoreApps();
  util.sendMail();
  // Types 0 to 2 are passed on; 3 and -1 lie outside that range and leave no call in the list.
  for (int type : {0, 1, 2, 3, -1}) util.showWebView(static_cast<Util::WebViewType>(type));
  EXPECT_EQ(calls(),
            (std::vector<std::string>{
                "dpToPx 10", "getVersion", "goPlayStore https://store.test/app true", "goMoreApps",
                "sendMail", "showWebView 0", "showWebView 1", "showWebView 2"}));
  EXPECT_EQ(logged("ret === 1.2.3"), 1u);

  // Both answers are tried because false alone looks the same as the result without a host object.
  fake->answer("isWifiConnected", {false});
  EXPECT_FALSE(util.isWifiConnected());
  fake->answer("isWifiConnected", {true});
  EXPECT_TRUE(util.isWifiConnected());
}

}  // namespace
