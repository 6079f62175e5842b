#pragma once
// The service server's answer to the status request, read and checked whole before the client
// changes anything, so a broken answer is one clean failure and never half an update. Only the
// parts the decision reaches are required: a paused service needs nothing past "status_info",
// an update needs nothing past it either, and the banners and popups are read on the first
// answered request of the process only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trova_system.h"

namespace Trova {

struct TrovaStatusAnswer {
  enum class Verdict { Fail, Pause, Update, GoOn };

  static constexpr int kMaxDepth = 16;  // the answer nests three deep

  Verdict verdict = Verdict::Fail;
  std::string error;  // why it failed, for the log

  // "time" and "status_info": present unless the verdict is Fail.
  int64_t time = 0;
  Language::EKind language = Language::EKind::English;
  int versionCode = 0;
  int active = 0;
  // Whether the installed version was known; unknown skips the update test.
  bool versionKnown = false;

  // GoOn only.
  TrovaSystem::YoutubeInfo youtube;
  TrovaSystem::MoreInfo more;
  // GoOn on a first request only: every entry in the answer's order, before any filtering.
  bool hasFirstParts = false;
  std::vector<TrovaSystem::EventInfo> events;
  int popupPeriod = 0;  // hours
  std::vector<TrovaSystem::PopupInfo> popups;

  // `installedVersion` none: the host gave no version.
  static TrovaStatusAnswer read(std::string_view body, std::optional<int> installedVersion,
                                bool firstRequest);
  // A decimal integer, whole and in range ("-12", "0042"); none for anything else.
  static std::optional<int64_t> parseDecimal(std::string_view text);
};

}  // namespace Trova
