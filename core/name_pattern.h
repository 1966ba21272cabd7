#ifndef D88EXTRACT_CORE_NAME_PATTERN_H_
#define D88EXTRACT_CORE_NAME_PATTERN_H_

#include <string>

// Shell patterns for choosing files by name, matched as fnmatch(3) with no flags matches them:
// in the C locale for names as bytes, in a UTF-8 locale for names in UTF-8. The same on every
// host, so that a pattern chooses the same files everywhere.
namespace d88extract {

// Tells whether name matches pattern. '*' matches any run of characters, the empty one too;
// '?' one character; "[...]" one character of a set of characters, ranges (a-z) and classes
// ("[:digit:]" and the other eleven of the C locale), the complement when it starts with '!'
// or '^', ']' standing for itself when it comes first; '\' takes the character after it as
// itself. A '[' that opens no complete set stands for itself; '/' and a leading '.' are
// characters like any other. A pattern that is ill-formed the way fnmatch fails on (a class
// there is not, a '\' or '-' at the end of the pattern inside a set, a '\' that ends it)
// matches nothing. With utf8, a character is a UTF-8 sequence of pattern or name
// (a byte of no sequence counts as a character of its own); else it is a byte.
bool matchesPattern(const std::string& pattern, const std::string& name, bool utf8);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_NAME_PATTERN_H_
