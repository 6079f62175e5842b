/*
 * Checks and stores the app's settings, whether they arrive as JSON text, as a file or as one
 * key=value argument. Each of these routes ends in set(), which knows the keys and their rules and
 * returns an empty string or the reason for a refusal. A file goes through readJson(), which fills
 * a copy and replaces the object only after every key was accepted. applyTo() then copies the
 * host's share of the values out.
 */
#include "core/app_settings.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

#include "core/android_manager.h"

namespace {

constexpr size_t kMaxSettingsBytes = 64 * 1024;

bool startsWithScheme(std::string_view text, std::string_view scheme) {
  if (text.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
  return true;
}

bool isAddress(std::string_view text, std::initializer_list<std::string_view> schemes) {
  // Refuses spaces, control characters and DEL anywhere in the text. The unsigned type matters: as
  // signed values, bytes from 0x80 up would be negative and fail the first test.
  for (unsigned char c : text)
    if (c < 0x21 || c == 0x7f) return false;
  for (auto scheme : schemes)
    if (startsWithScheme(text, scheme)) return true;
  return false;
}

}  // namespace

std::string AppSettings::set(std::string_view key, const engine::Json& value) {
  // The field is written only after both checks, so a refused value leaves the old one in place.
  auto text = [&](std::string& field, auto valid, const char* what) -> std::string {
    if (!value.is_string()) return std::string(key) + " must be text";
    std::string v = value.get<std::string>();
    if (!valid(v)) return std::string(key) + " must be " + what;
    field = std::move(v);
    return {};
  };
  if (key == "service_server")
    return text(
        serviceServer,
        [](const std::string& v) {
          return isAddress(v, {"http://", "https://"});
        },
        "an http address");
  if (key == "content_url")
    return text(
        contentUrl,
        [](const std::string& v) {
          return v.empty() || isAddress(v, {"http://", "https://", "file://"});
        },
        "empty or an http, https or file address");
  if (key == "policy_host")
    return text(
        policyHost,
        [](const std::string& v) {
          return isAddress(v, {"https://", "http://"});
        },
        "an https address");
  if (key == "banner_ad_unit" || key == "full_ad_unit")
    return text(
        key == "banner_ad_unit" ? bannerAdUnit : fullAdUnit,
        [](const std::string& v) { return !v.empty() && v.size() <= 256; }, "a short text");
  if (key == "application_id")
    return text(applicationId, AndroidManager::isPackageName, "a package name such as com.a.b");
  if (key == "network")
    return text(
        network, [](const std::string& v) { return v == "wifi" || v == "mobile" || v == "none"; },
        "wifi, mobile or none");
  if (key == "version_code") {
    // The type test must come first, because reading text as a number would throw. The range is
    // tested in 64 bits, so 2147483648 is refused instead of wrapping when it is narrowed to int.
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > INT_MAX)
      return "version_code must be a whole number from 0";
    versionCode = value.get<int>();
    return {};
  }
  return "unknown setting " + engine::sanitizeLogText(key);
}

std::string AppSettings::readJson(std::string_view text) {
  if (text.size() > kMaxSettingsBytes) return "the settings are too large";
  // With exceptions switched off, malformed text yields a discarded value, which the next line
  // turns into a message.
  engine::Json parsed = engine::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return "the settings are not a JSON object";
  AppSettings next = *this;  // all or nothing
  for (const auto& [key, value] : parsed.items()) {
    if (std::string why = next.set(key, value); !why.empty()) return why;
  }
  *this = next;
  return {};
}

std::string AppSettings::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::ostringstream s;
  s << in.rdbuf();
  std::string why = readJson(s.str());
  return why.empty() ? why : path + ": " + why;
}

std::string AppSettings::readAssignment(std::string_view assignment) {
  // Only the first '=' splits, so later ones belong to the value. An empty value passes here and
  // is left to set(): "content_url=" clears that address.
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return "a setting is written key=value";
  std::string_view key = assignment.substr(0, eq);
  std::string_view value = assignment.substr(eq + 1);
  // set() wants a number for this key and text for the others, so only this value is parsed as
  // JSON; "banner_ad_unit=12" stays text.
  if (key == "version_code") {
    engine::Json number = engine::Json::parse(value, nullptr, false);
    if (number.is_discarded()) return "version_code must be a whole number from 0";
    return set(key, number);
  }
  return set(key, engine::Json(std::string(value)));
}

void AppSettings::applyTo(engine::HostSettings& host) const {
  host.applicationId = applicationId;
  host.versionCode = versionCode;
  // "mobile" and "none" both become false.
  host.wifi = network == "wifi";
}
