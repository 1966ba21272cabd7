#ifndef D88EXTRACT_HOST_TERMINAL_H_
#define D88EXTRACT_HOST_TERMINAL_H_

// What the host tells a program about the text it prints.
#include <cstdio>

namespace d88extract {

// Tells whether text written to standard output is taken as UTF-8: on Windows, whether the
// console's output code page is UTF-8 (65001); elsewhere, whether the character set of the
// locale the environment selects (LC_ALL, LC_CTYPE, LANG) is UTF-8, read from the locale's
// name when the C library cannot load it. Sets the program's LC_CTYPE locale from the
// environment on the way; nothing else is changed.
bool outputIsUtf8();

// Whether stream is open on a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_TERMINAL_H_
