#include "host/wide_name_windows.h"

#include <windows.h>

namespace d88extract {

bool toWide(const std::string& bytes, bool utf8, std::wstring* out) {
  out->clear();
  if (bytes.empty()) return true;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  out->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), out->data(), length) == length;
}

}  // namespace d88extract
