#include "host/terminal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#endif

namespace d88extract {

bool outputIsUtf8() {
#ifdef _WIN32
  return GetConsoleOutputCP() == CP_UTF8;
#else
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
#endif
}

}  // namespace d88extract
