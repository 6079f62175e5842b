// The splash as the resources build it: the language it stores, the logo sound at 0.5 s and the
// next scene asked for at 2 s, by the stored consent.

#include "menus/splash_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/content/content.h"
#include "engine/host/fake_host.h"
#include "engine/host/host.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"

namespace {

// Each case gets a fresh harness, so no stored value leaks from one to the next. Both moments are
// measured from the trace entry of the splash's own opening, which keeps the harness's start-up
// out of the figures.
TEST(SplashSceneTest, StoresTheLanguageAndOpensConsentOrMenuByTheStoredConsent) {
  struct Case {
    std::optional<int> storedKorean;
    const char* systemLanguage;
    std::optional<int> consent;
    int korean;
    const char* next;
  };
  // The last case stores 2 to show that a language outside 0 and 1 passes through unchanged, since
  // only -1 counts as unset.
  const Case cases[] = {
      {std::nullopt, "korean", std::nullopt, 1, "Privacy"},
      {std::nullopt, "english", 0, 0, "MainScene"},  // any stored consent counts, 0 too
      {0, "korean", std::nullopt, 0, "Privacy"},     // a stored value is kept
      {2, "english", 1, 2, "MainScene"},
  };
  for (const auto& c : cases) {
    engine::testing::Harness h;
    auto host = std::make_unique<engine::FakeHost>();
    host->config().language = c.systemLanguage;
    // The backend must be in place before the splash loads, because its creation already asks the
    // host for the language.
    h.world().service<engine::Host>().setBackend(std::move(host));
    h.world().service<engine::Content>();
    // Bare scenes under the two names are enough, as only the name reached is checked.
    for (const char* next : {"MainScene", "Privacy"})
      h.world().registerScene(next, [](engine::World& w) { w.createObject("Next"); });
    auto& prefs = h.world().service<engine::Prefs>();
    if (c.storedKorean) prefs.set("isKorean", *c.storedKorean);
    if (c.consent) prefs.set("isCheckPrivacy", *c.consent);
    std::string label = std::string(c.systemLanguage) + " stored " +
                        (c.storedKorean ? std::to_string(*c.storedKorean) : "-");

    h.world().loadScene("Splash");
    h.frame();
    double opened = h.trace().find("scene", {{"name", "Splash"}}).at(0)["t"].get<double>();
    EXPECT_EQ(prefs.get("isKorean", -1), c.korean) << label;
    // The test's own set above leaves one trace entry and the splash's write another, hence 2 with
    // a stored value and 1 without.
    EXPECT_EQ(h.trace().count("pref", {{"key", "isKorean"}}), c.storedKorean ? 2u : 1u)
        << label << ": written on every launch";

    ASSERT_TRUE(h.runUntil([&] { return h.world().sceneName() == c.next; }, 180)) << label;
    auto sounds = h.trace().find("sound", {{"clip", "snd_logo"}});
    ASSERT_EQ(sounds.size(), 1u) << label;
    EXPECT_NEAR(sounds[0]["t"].get<double>() - opened, 0.5, 1.5 / 60) << label;
    double next = h.trace().find("scene", {{"name", c.next}}).at(0)["t"].get<double>();
    EXPECT_NEAR(next - opened, 2.0, 1.5 / 60) << label << ": the next scene at 2 s";
  }
}

}  // namespace
