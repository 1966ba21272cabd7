#include <windows.h>

#include "host/terminal.h"

namespace d88extract {

bool outputIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace d88extract
