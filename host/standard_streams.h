#ifndef D88EXTRACT_HOST_STANDARD_STREAMS_H_
#define D88EXTRACT_HOST_STANDARD_STREAMS_H_

#include <cstdio>
#include <string>

namespace d88extract {

// Makes standard output and standard error binary, so that every byte written is the byte
// meant: on Windows no "\r" before "\n" and no code page conversion; elsewhere they are already.
void makeStandardStreamsBinary();

// Makes a write to a pipe nobody reads and a write past the process's file size limit fail as
// any other write does (EPIPE, EFBIG) instead of ending the process with SIGPIPE or SIGXFSZ.
// Does nothing on Windows, which has neither signal.
void makeWriteSignalsFailures();

// Flushes out and tells whether everything written to it so far went through. Returns false,
// storing the host's description of the failure (as strerror gives it) in *reason, when the
// flush fails or an earlier write did.
bool flushOutput(std::FILE* out, std::string* reason);

// Closes standard output, so that a failure the host reports only at close is seen too.
// Returns false, storing the host's description in *reason, when that fails.
bool closeStandardOutput(std::string* reason);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_STANDARD_STREAMS_H_
