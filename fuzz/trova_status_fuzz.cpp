// The service server's status answer from any bytes: the client reads it whole into a checked
// answer or a clean failure, never a crash, a hang or half an answer; every picture address it
// brings names either nothing or one safe file of the data folder.

#include <cstdint>
#include <string_view>

#include "core/trova_status_answer.h"
#include "engine/files/data_folder.h"

namespace {

void checkName(const std::string& url) {
  std::string name = Trova::TrovaSystem::GetImgName(url);
  if (!name.empty() && !engine::DataFolder::validName(name)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the client's state: first request or not, installed version known.
  const bool first = (data[0] & 1) != 0;
  std::optional<int> installed;
  if (data[0] & 2) installed = static_cast<int>(data[0] >> 2);
  std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  using Verdict = Trova::TrovaStatusAnswer::Verdict;
  Trova::TrovaStatusAnswer a = Trova::TrovaStatusAnswer::read(body, installed, first);
  if (a.verdict == Verdict::Fail) {
    if (a.error.empty() || !a.events.empty() || !a.popups.empty()) __builtin_trap();
    return 0;
  }
  if (!a.error.empty()) __builtin_trap();
  if (a.verdict == Verdict::Pause && a.active != -1) __builtin_trap();
  if (a.verdict == Verdict::Update && !(installed && *installed < a.versionCode)) __builtin_trap();
  if (a.verdict != Verdict::GoOn && (a.hasFirstParts || !a.events.empty())) __builtin_trap();
  if (a.verdict == Verdict::GoOn && a.hasFirstParts != first) __builtin_trap();
  checkName(a.youtube.thumbUrl);
  checkName(a.more.icon);
  for (const auto& p : a.popups) checkName(p.url + p.img);
  for (const auto& e : a.events) checkName(e.img_url);
  return 0;
}
