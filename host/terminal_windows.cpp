#include <io.h>
#include <windows.h>

#include "host/terminal.h"

namespace d88extract {

bool outputIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace d88extract
