/*
 * Checks the rules for single settings, the all-or-nothing reading of a JSON text, and the
 * agreement between the shipped file and the defaults in the class. The settings objects are made
 * directly, without a world. Error messages are compared as whole strings, so rewording one in the
 * code means changing it here as well.
 */
#include "core/app_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(AppSettings, TheShippedFileHoldsTheBuiltInDefaults) {
  AppSettings fromFile;
  // These two are moved off their defaults first, so their comparisons can pass only if the file
  // really sets them.
  fromFile.serviceServer = fromFile.policyHost = "http://changed.test";
  ASSERT_EQ(fromFile.readFile(RUMO_SETTINGS_FILE), "");
  AppSettings defaults;
  EXPECT_EQ(fromFile.serviceServer, defaults.serviceServer);
  EXPECT_EQ(fromFile.contentUrl, defaults.contentUrl);
  EXPECT_EQ(fromFile.policyHost, defaults.policyHost);
  EXPECT_EQ(fromFile.bannerAdUnit, defaults.bannerAdUnit);
  EXPECT_EQ(fromFile.fullAdUnit, defaults.fullAdUnit);
  EXPECT_EQ(fromFile.applicationId, defaults.applicationId);
  EXPECT_EQ(fromFile.versionCode, defaults.versionCode);
  EXPECT_EQ(fromFile.network, defaults.network);
}

TEST(AppSettings, ValuesAreCheckedAndAFileIsTakenWholeOrNotAtAll) {
  struct Case {
    const char* json;
    const char* error;  // "" when taken
  };
  // Each row starts from fresh defaults. The last one joins an acceptable network with a bad
  // advert unit: "none" must not be kept, although it is valid by itself.
  const Case cases[] = {
      {R"({"service_server": "http://svc.test:2021", "version_code": 12})", ""},
      {R"({"service_server": "ftp://svc.test"})", "service_server must be an http address"},
      {R"({"service_server": "http://a b"})", "service_server must be an http address"},
      {R"({"content_url": "file:///srv/packs/"})", ""},
      {R"({"application_id": "com.trova"})", ""},
      {R"({"application_id": "trova"})", "application_id must be a package name such as com.a.b"},
      {R"({"network": "mobile"})", ""},
      {R"({"network": "5g"})", "network must be wifi, mobile or none"},
      {R"({"version_code": -1})", "version_code must be a whole number from 0"},
      {R"({"version_code": "7"})", "version_code must be a whole number from 0"},
      {R"({"servce_server": "http://x"})", "unknown setting servce_server"},
      {R"([1])", "the settings are not a JSON object"},
      {R"({"network": "none", "banner_ad_unit": 3})", "banner_ad_unit must be text"},
  };
  for (const Case& c : cases) {
    AppSettings s;
    const AppSettings before = s;
    EXPECT_EQ(s.readJson(c.json), c.error) << c.json;
    // The first character of an empty string is the terminating zero, so this branch runs for
    // refused rows only.
    if (*c.error) {
      EXPECT_EQ(s.network, before.network) << "nothing of a refused file is taken";
      EXPECT_EQ(s.serviceServer, before.serviceServer);
    }
  }
}

TEST(AppSettings, CommandLineAssignmentsAndTheHostFacts) {
  AppSettings s;
  EXPECT_EQ(s.readAssignment("version_code=42"), "");
  EXPECT_EQ(s.readAssignment("network=mobile"), "");
  EXPECT_EQ(s.readAssignment("full_ad_unit=unit=with=equals"), "");
  // The refusal must leave the 42 from above in place, which the host's version code confirms
  // further down.
  EXPECT_EQ(s.readAssignment("version_code=forty"), "version_code must be a whole number from 0");
  EXPECT_EQ(s.readAssignment("nothing"), "a setting is written key=value");
  // The value runs from the first '=' to the end.
  EXPECT_EQ(s.fullAdUnit, "unit=with=equals");
  engine::HostSettings host;
  s.applicationId = "com.trova.test";
  s.applyTo(host);
  EXPECT_EQ(host.versionCode, 42);
  EXPECT_FALSE(host.wifi);
  EXPECT_EQ(host.applicationId, "com.trova.test");
  // applyTo() copies, so the host sees the new network only after a second call; this also shows
  // that it can switch Wi-Fi back on.
  s.network = "wifi";
  s.applyTo(host);
  EXPECT_TRUE(host.wifi);
}

}  // namespace
