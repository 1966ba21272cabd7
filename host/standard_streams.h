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

// Call after writing to out: when out has failed and *firstError is still 0, stores errno (the
// failed write's) there, so that the reason is kept even if a later flush has nothing to retry.
void noteOutputFailure(std::FILE* out, int* firstError);

// Flushes out and tells whether everything written to it so far went through. Returns false
// when the flush fails or an earlier write did, storing the host's description (as strerror
// gives it) of firstError (from noteOutputFailure) in *reason, or of the flush's failure when
// firstError is 0.
bool flushOutput(std::FILE* out, int firstError, std::string* reason);

// Closes standard output, so that a failure the host reports only at close is seen too.
// Returns false, storing the host's description in *reason, when that fails.
bool closeStandardOutput(std::string* reason);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_STANDARD_STREAMS_H_
