#pragma once
// The preference keys of the service client, each holding its own name. The video and
// more-apps entries of the last answer are kept under them, so an offline start still has them.

namespace Trova {

struct TrovaPlayerPrefsKeys {
  static constexpr const char* isKorean = "isKorean";
  static constexpr const char* youtubeInfoKind = "youtubeInfoKind";
  static constexpr const char* youtubeInfoUrl = "youtubeInfoUrl";
  static constexpr const char* youtubeInfoKey = "youtubeInfoKey";
  static constexpr const char* moreInfoKind = "moreInfoKind";
  static constexpr const char* moreInfoIcon = "moreInfoIcon";
  static constexpr const char* moreInfoAction = "moreInfoAction";
  // Declared by the maker's client; nothing reads or writes them.
  static constexpr const char* popupTime = "popup{0}";
  static constexpr const char* reviewTime = "reviewTime";
};

}  // namespace Trova
