#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/terminal.h"

namespace d88extract {
namespace {

bool isUtf8Name(const char* codeset, std::size_t length) {
  return (length == 5 && strncasecmp(codeset, "UTF-8", length) == 0) ||
         (length == 4 && strncasecmp(codeset, "UTF8", length) == 0);
}

// The character set a locale name asks for (language_TERRITORY.CODESET@modifier), for a
// locale the C library does not have: its files may be missing, or, for a static program
// run on a host of another byte order, unreadable.
bool localeNameIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && name[0] != '\0') break;
  }
  if (name == nullptr) return false;
  const char* codeset = std::strchr(name, '.');
  if (codeset == nullptr) return false;
  ++codeset;
  return isUtf8Name(codeset, std::strcspn(codeset, "@"));
}

}  // namespace

bool outputIsUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return localeNameIsUtf8();
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && isUtf8Name(codeset, std::strlen(codeset));
}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace d88extract
