#include "frontend/diagnostics.h"

#include <algorithm>
#include <cerrno>

#include "core/name_text.h"
#include "host/file_identity.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

namespace d88extract {

void Diagnostics::start(std::FILE* outStream, std::FILE* errStream, bool errTakesUtf8) {
  out = outStream;
  err = errStream;
  utf8 = errTakesUtf8;
  lineStart.clear();
  outPending = false;
  status = 0;
  outputError = 0;
  lossTold = false;
  errorLost = false;
  FileIdentity outFile;
  FileIdentity errFile;
  const bool sameFile = out != nullptr && err != nullptr && identifyStream(out, &outFile) &&
                        identifyStream(err, &errFile) && outFile == errFile;
  gathers = err != nullptr && !sameFile && !isTerminal(err);
  gathered.clear();
}

void Diagnostics::flushMessages() {
  if (gathered.empty()) return;
  std::fwrite(gathered.data(), 1, gathered.size(), err);
  if (std::ferror(err) != 0) errorLost = true;
  gathered.clear();
}

bool Diagnostics::write(const void* bytes, std::size_t size) {
  if (size > 0) outPending = true;
  errno = 0;
  if (size == 0 || std::fwrite(bytes, 1, size, out) == size) {
    noteOutput();
    return true;
  }
  if (outputError == 0) outputError = errno != 0 ? errno : EIO;
  return false;
}

bool Diagnostics::noteOutput() {
  noteOutputFailure(out, &outputError);
  return outputError != 0;
}

bool Diagnostics::outputLost() const { return outputError != 0 || std::ferror(out) != 0; }

void Diagnostics::startLine(const std::string& subject, int32_t disk) {
  if (lineStart.empty() || subject != shownSubjectOf || disk != shownDisk) {
    shownSubjectOf = subject;
    shownDisk = disk;
    lineStart = program;
    lineStart += ": ";
    // Shown as far as a zero byte, as a C string is written.
    lineStart += showPath(subject, utf8).c_str();
    if (disk != kNoDisk) {
      lineStart += ": disk ";
      lineStart += std::to_string(disk);
    }
    lineStart += ": ";
  }
  line.assign(lineStart);
}

void Diagnostics::sayLine(const std::string& text) {
  line.append(text.c_str());
  sayLine();
}

void Diagnostics::sayLine() {
  // What was printed before comes first; a flush of nothing written since the last is none.
  if (outPending) {
    std::fflush(out);
    noteOutput();
    outPending = false;
  }
  line += '\n';
  if (gathers) {
    if (gathered.size() + line.size() > kMessageBlock) flushMessages();
    gathered += line;
    if (gathered.size() >= kMessageBlock) flushMessages();
    return;
  }
  // In one write: standard error is unbuffered, and a batch may tell thousands of files.
  std::fwrite(line.data(), 1, line.size(), err);
  if (std::ferror(err) != 0) errorLost = true;
}

void Diagnostics::tell(const std::string& subject, const std::string& text, int atLeast) {
  tell(subject, kNoDisk, text, atLeast);
}

void Diagnostics::tell(const std::string& subject, int32_t disk, const std::string& text,
                       int atLeast) {
  startLine(subject, disk);
  sayLine(text);
  raise(atLeast);
}

void Diagnostics::tell(const std::string& subject, int32_t disk, const std::string& name,
                       const std::string& text, int atLeast) {
  // The name's shown text holds no zero byte (it is escaped); the text is cut at one.
  startMessage(subject, disk, name);
  sayLine(text);
  raise(atLeast);
}

std::string& Diagnostics::startMessage(const std::string& subject, int32_t disk,
                                       const std::string& name) {
  startLine(subject, disk);
  appendShownText(name, utf8, &line);
  line += ": ";
  return line;
}

void Diagnostics::endMessage(int atLeast) {
  sayLine();
  raise(atLeast);
}

void Diagnostics::usageError(const std::string& error, const char* usage, int atLeast) {
  flushMessages();
  std::fprintf(err, "%s: %s\n%sTry '%s --help' for more information.\n", program, error.c_str(),
               usage, program);
  if (std::ferror(err) != 0) errorLost = true;
  raise(atLeast);
}

int Diagnostics::raise(int atLeast) {
  status = std::max(status, atLeast);
  return status;
}

int Diagnostics::finish() {
  flushMessages();
  noteOutput();
  std::string reason;
  if (!flushOutput(out, outputError, &reason) && !lossTold) {
    lossTold = true;
    std::fprintf(err, "%s: write error: %s\n", program, reason.c_str());
    raise(lostOutputStatus);
  }
  if (std::fflush(err) != 0 || std::ferror(err) != 0) errorLost = true;
  if (errorLost) raise(lostOutputStatus);
  return status;
}

int Diagnostics::closeStandardOutput() {
  std::string reason;
  errno = 0;
  if (!d88extract::closeStandardOutput(&reason) && errno != EBADF && !lossTold) {
    lossTold = true;
    std::fprintf(stderr, "%s: write error: %s\n", program, reason.c_str());
    raise(lostOutputStatus);
  }
  return status;
}

}  // namespace d88extract
