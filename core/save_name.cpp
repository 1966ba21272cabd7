#include "core/save_name.h"

#include <cstring>

#include "core/file_name.h"
#include "core/sjis.h"

namespace d88extract {
namespace {

constexpr uint32_t kFirstPrintable = 0x20;
constexpr uint32_t kDelete = 0x7F;
constexpr uint32_t kFirstNonAscii = 0x80;
constexpr char kNotTaken[] = "/\\:*?\"<>|";  // what one file system or another refuses
constexpr std::size_t kUtf8Longest = 4;
constexpr char kRepeatMark = '~';
constexpr int kFirstRepeat = 2;

bool refused(uint32_t codePoint) {
  if (codePoint < kFirstPrintable || codePoint == kDelete) return true;
  return codePoint < kFirstNonAscii &&
         std::strchr(kNotTaken, static_cast<int>(codePoint)) != nullptr;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

SaveName saveName(const std::string& raw) {
  SaveName saved;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.data());
  for (std::size_t at = 0; at < raw.size();) {
    const SjisChar decoded = decodeSjisChar(bytes + at, raw.size() - at);
    if (decoded.length == 0 || refused(decoded.codePoint)) {
      saved.name.push_back(kSaveNameReplacement);
      saved.cleaned = true;
      at += decoded.length == 0 ? 1 : decoded.length;
      continue;
    }
    if (decoded.codePoint >= kFirstNonAscii) saved.sjis = true;
    char utf8[kUtf8Longest];
    saved.name.append(utf8, encodeUtf8(decoded.codePoint, utf8));
    at += decoded.length;
  }
  std::string& name = saved.name;
  if (name.empty()) {
    name.push_back(kSaveNameReplacement);
    saved.cleaned = true;
    return saved;
  }
  if (name.front() == '.') {
    name.front() = kSaveNameReplacement;
    saved.cleaned = true;
  }
  if (name.back() == '.' || name.back() == ' ') {
    name.back() = kSaveNameReplacement;
    saved.cleaned = true;
  }
  if (isWindowsDeviceName(name.c_str())) {
    name.insert(name.begin(), kSaveNameReplacement);
    saved.cleaned = true;
  }
  return saved;
}

std::string prefixedSaveName(const std::string& folder, const std::string& name) {
  return folder + kSaveNameReplacement + name;
}

std::string DistinctNames::take(const std::string& name, bool* repeated) {
  *repeated = false;
  if (taken.insert(lowerAscii(name)).second) return name;
  *repeated = true;
  const std::size_t dot = name.rfind('.');
  const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
  for (int n = kFirstRepeat;; ++n) {
    const std::string candidate =
        name.substr(0, split) + kRepeatMark + std::to_string(n) + name.substr(split);
    if (taken.insert(lowerAscii(candidate)).second) return candidate;
  }
}

}  // namespace d88extract
