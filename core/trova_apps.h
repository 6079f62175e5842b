#pragma once
// The maker's app configuration record. Nothing in the app reads it; it stands as the maker's
// client has it.

namespace Trova {

class TrovaApps {
 public:
  struct EConfig {
    int seq = 0;
    bool isEnglishEnabled = false;
  };
  // Names another of the maker's apps.
  enum class EGame { OtherApp = 0 };

  static EConfig GetTrovaAppConfig() { return {3, false}; }
};

}  // namespace Trova
