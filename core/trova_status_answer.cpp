/*
 * Turns the service's JSON answer into a checked record with a verdict. The text passes a depth
 * check and the parser, then a Reader fetches each part and keeps the first error. Time and status
 * come first, since they alone can settle Pause or Update; the video and more-apps entries follow,
 * and events and popups are read on the first request only. GoOn is set only when everything read
 * was well formed.
 */
#include "core/trova_status_answer.h"

#include <climits>
#include <limits>

#include "engine/log/trace.h"

namespace Trova {
namespace {

using Json = engine::Json;

// Nesting deeper than any answer needs is refused before the parser sees it.
bool shallowEnough(std::string_view text, int maxDepth) {
  // Only brackets outside strings count, so "[[[" inside a text value adds no depth. The escape
  // flag keeps a quote after a backslash from ending the string. Unbalanced brackets are left for
  // the parser to refuse.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// Reads one part of the answer; the first missing key or wrong type is remembered and every
// later read fails, so the caller checks once per part.
class Reader {
 public:
  // The error text is the caller's own and doubles as the state: empty means no read has failed.
  explicit Reader(std::string& error) : error_(error) {}
  bool ok() const { return error_.empty(); }

  const Json* member(const Json& object, const char* key) {
    if (!ok()) return nullptr;
    if (!object.is_object()) return fail(key, "is not in an object");
    auto it = object.find(key);
    if (it == object.end()) return fail(key, "is missing");
    return &*it;
  }
  const Json* object(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (v && !v->is_object()) return fail(key, "is not an object");
    return v;
  }
  const Json* array(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (v && !v->is_array()) return fail(key, "is not an array");
    return v;
  }
  std::string text(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    fail(key, "is not text");
    return {};
  }
  std::optional<int64_t> int64(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (!v) return std::nullopt;
    // The JSON library counts unsigned numbers as integers too and parses non-negative literals as
    // unsigned. They take the next branch, which refuses values above INT64_MAX before the cast
    // could change them.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    if (v->is_number_unsigned() && v->get<uint64_t>() <= uint64_t(INT64_MAX))
      return static_cast<int64_t>(v->get<uint64_t>());
    fail(key, "is not a 64-bit integer");
    return std::nullopt;
  }
  int int32(const Json& parent, const char* key) {
    std::optional<int64_t> v = int64(parent, key);
    if (!v) return 0;
    if (*v >= INT_MIN && *v <= INT_MAX) return static_cast<int>(*v);
    fail(key, "is outside 32 bits");
    return 0;
  }
  // An integer, or the same as decimal text.
  int64_t integerOrText(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (!v) return 0;
    if (v->is_string()) {
      if (auto parsed = TrovaStatusAnswer::parseDecimal(v->get<std::string>())) return *parsed;
      fail(key, "is not a decimal integer");
      return 0;
    }
    return int64(parent, key).value_or(0);
  }
  // Any scalar, as its text.
  std::string scalarText(const Json& parent, const char* key) {
    const Json* v = member(parent, key);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_null()) return {};
    // Numbers and booleans keep their JSON spelling, so 5 becomes "5" and true becomes "true";
    // null has already become empty text.
    if (v->is_number() || v->is_boolean()) return v->dump();
    fail(key, "is not a scalar");
    return {};
  }

 private:
  // Keeps the first message only, as later failures merely follow from it. The null result lets
  // the pointer methods return the failure directly.
  std::nullptr_t fail(const char* key, const char* what) {
    if (ok()) error_ = std::string("\"") + key + "\" " + what;
    return nullptr;
  }
  std::string& error_;
};

}  // namespace

std::optional<int64_t> TrovaStatusAnswer::parseDecimal(std::string_view text) {
  // Twenty characters fit the longest 64-bit value, a minus sign and 19 digits.
  if (text.empty() || text.size() > 20) return std::nullopt;
  bool negative = text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  // Accumulate toward the negative side, which holds one more value than the positive.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tests for overflow before it happens; the division rounds toward zero. At
    // -922337203685477580 a next digit 8 gives exactly that bound and reaches the minimum, while 9
    // gives a bound ending in 579 and is refused. For "12" the value goes 0, -1, -12 and is
    // negated at the end.
    if (value < (kMin + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (negative) return value;
  // The minimum has no positive counterpart, so 9223372036854775808 without a minus is refused and
  // not negated.
  if (value == kMin) return std::nullopt;
  return -value;
}

TrovaStatusAnswer TrovaStatusAnswer::read(std::string_view body,
                                          std::optional<int> installedVersion, bool firstRequest) {
  TrovaStatusAnswer a;
  if (!shallowEnough(body, kMaxDepth)) {
    a.error = "the answer nests too deep";
    return a;
  }
  // With exceptions off, malformed text comes back as a discarded value, which must be tested
  // before any read.
  Json root = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    a.error = "the answer is not JSON";
    return a;
  }
  Reader r(a.error);

  // "time" and "status_info": what every decision needs.
  std::optional<int64_t> time = r.int64(root, "time");
  const Json* status = r.object(root, "status_info");
  std::string language = status ? r.text(*status, "language") : std::string();
  int versionCode = status ? r.int32(*status, "version_code") : 0;
  int active = status ? r.int32(*status, "active") : 0;
  // Must come before the fields are filled: after a failed read time holds no value, and the zeros
  // in the other fields are only fallbacks.
  if (!r.ok()) return a;
  a.time = *time;
  a.language = language == "korean" ? Language::EKind::Korean : Language::EKind::English;
  a.versionCode = versionCode;
  a.active = active;
  a.versionKnown = installedVersion.has_value();

  // Pause, then Update: neither reads further.
  if (active == static_cast<int>(Active::EKind::Pause)) {
    a.verdict = Verdict::Pause;
    return a;
  }
  // Installed version 12 against code 13 asks for an update; 13 against 13 goes on. An unknown
  // installed version skips the test.
  if (installedVersion && *installedVersion < versionCode) {
    a.verdict = Verdict::Update;
    return a;
  }

  const Json* youtube = r.object(root, "youtube_info");
  if (youtube) {
    a.youtube.key = r.text(*youtube, "link");
    a.youtube.kind = Youtube::EKind::Channel;
    a.youtube.thumbUrl = r.text(*youtube, "img");
  }
  const Json* more = r.object(root, "more_info");
  if (more) {
    a.more.kind = MoreApps::EKind::App;
    a.more.action = r.text(*more, "package");
    a.more.icon = r.text(*more, "icon");
  }

  if (firstRequest && r.ok()) {
    a.hasFirstParts = true;
    if (const Json* events = r.array(root, "event_info")) {
      for (const Json& e : *events) {
        // A failed read leaves the rest of its entry empty, and that entry is still appended.
        // Stopping here saves the remaining entries, and the lists are cleared below.
        if (!r.ok()) break;
        TrovaSystem::EventInfo info;
        info.tbl_key = r.text(e, "tbl_key");
        info.event_name = r.text(e, "event_name");
        info.interval = r.integerOrText(e, "interval");
        info.event_link = r.text(e, "event_link");
        info.img_url = r.text(e, "img_url");
        info.btn_text = r.text(e, "btn_text");
        info.fix_date = r.scalarText(e, "fix_date");
        a.events.push_back(std::move(info));
      }
    }
    a.popupPeriod = r.int32(root, "popup_period");
    if (const Json* popups = r.array(root, "popup_list")) {
      for (const Json& p : *popups) {
        if (!r.ok()) break;
        TrovaSystem::PopupInfo info;
        info.kind = Popup::EKind::App;
        info.action = r.text(p, "package");
        info.url = r.text(p, "img_url");
        info.img = r.text(p, "img");
        info.text = r.text(p, "img_text");
        info.view_order = r.int32(p, "view_order");
        info.fix_date = r.scalarText(p, "fix_date");
        a.popups.push_back(std::move(info));
      }
    }
  }
  // Drops half-read lists and returns before GoOn is set, so the caller finds the reason in the
  // error.
  if (!r.ok()) {
    a.events.clear();
    a.popups.clear();
    return a;
  }
  a.verdict = Verdict::GoOn;
  return a;
}

}  // namespace Trova
