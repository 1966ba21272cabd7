#ifndef D88EXTRACT_FRONTEND_DIAGNOSTICS_H_
#define D88EXTRACT_FRONTEND_DIAGNOSTICS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where a program's run says what it has to say: its messages on standard error, in one form,
// after what standard output holds so far; the run's highest exit status; and output lost on
// either stream.
namespace d88extract {

constexpr int32_t kNoDisk = -1;  // a message about no one disk: "disk N: " left out

class Diagnostics {
 public:
  // Messages bound for a pipe or a file other than out's are gathered into writes of whole
  // lines of at most this many bytes (a line longer goes by itself), each one write, as a pipe
  // takes at once; on a terminal, or on out's own file, each message is written as it comes.
  static constexpr std::size_t kMessageBlock = 4096;

  // program names the program in every message; lostOutputStatus is the status of a run whose
  // output was lost.
  Diagnostics(const char* program, int lostOutputStatus)
      : program(program), lostOutputStatus(lostOutputStatus) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // Starts a run writing to out and err: status 0, nothing lost, nothing gathered. utf8 tells
  // whether err takes UTF-8, for showing paths and names. The run writes to out through
  // write() alone.
  void start(std::FILE* out, std::FILE* err, bool utf8 = false);
  // Writes the messages gathered so far on err (finish does too): for a program about to do
  // what may take a while, such as writing a file.
  void flushMessages();
  // Whether the run's messages show text for a terminal that takes UTF-8.
  bool showsUtf8() const { return utf8; }

  // Writes size bytes to out. Returns false, the loss noted, when out did not take them all (a
  // failure out had before, noted too, does not count).
  bool write(const void* bytes, std::size_t size);
  bool write(const std::string& text) { return write(text.data(), text.size()); }
  // Notes a failure of out after the caller wrote to it; returns whether out has failed.
  bool noteOutput();

  // Writes "PROG: SUBJECT: [disk N: ][NAME: ]TEXT\n" on err, having flushed out: SUBJECT (an
  // image or a folder) as showPath shows it, "disk N: " unless disk is kNoDisk, NAME (a
  // directory entry's name, its raw bytes) as showText shows it. Raises the status to at least
  // status.
  void tell(const std::string& subject, const std::string& text, int status);
  void tell(const std::string& subject, int32_t disk, const std::string& text, int status);
  void tell(const std::string& subject, int32_t disk, const std::string& name,
            const std::string& text, int status);
  // The parts of a message told as tell(subject, disk, name, text, status) tells it, for a text
  // made in place: startMessage returns the message so far, "PROG: SUBJECT: [disk N: ]NAME: ",
  // for the caller to append the text to (it holds no zero byte); endMessage ends it and writes
  // it, raising the status to at least status.
  std::string& startMessage(const std::string& subject, int32_t disk, const std::string& name);
  void endMessage(int status);
  // Writes "PROG: ERROR\nUSAGE" and "Try 'PROG --help' for more information.\n" on err;
  // raises the status to at least status.
  void usageError(const std::string& error, const char* usage, int status);

  // Raises the run's status to at least status; returns the status.
  int raise(int status);
  int getStatus() const { return status; }

  // Flushes out and err. When a write to out failed, then or before, writes "PROG: write
  // error: REASON" on err (once a run) and raises the status to lostOutputStatus; when a write
  // to err failed, raises the status to it. Returns the status.
  int finish();
  // Whether the run has told its output lost.
  bool outputLostTold() const { return lossTold; }
  // Whether a write to out has failed in this run.
  bool outputLost() const;

  // For main, after finish: closes standard output, so that a failure the host tells only then
  // is seen. Such a failure not told already is told as a write error, raising the status; a
  // standard output that was never open (EBADF) lost nothing. Returns the status.
  int closeStandardOutput();

 private:
  // Starts `line` as "PROG: SUBJECT[: disk N]: ", the subject shown as showPath shows it.
  void startLine(const std::string& subject, int32_t disk);
  // Ends `line` with text (as far as a zero byte, as a C string is written) and a line feed,
  // and writes it on err, having flushed out.
  void sayLine(const std::string& text);
  // Ends `line` with a line feed and writes it on err, having flushed out.
  void sayLine();

  const char* program;
  const int lostOutputStatus;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  int status = 0;
  int outputError = 0;  // the errno of the first failure of out found, 0 while none
  bool lossTold = false;
  bool errorLost = false;   // a write to err failed
  bool utf8 = false;        // err takes UTF-8
  bool gathers = false;     // messages are gathered into blocks
  bool outPending = false;  // bytes were written to out since it was last flushed
  std::string gathered;     // whole lines not written yet
  std::string line;         // the message being made
  // The last subject and disk told, and "PROG: SUBJECT[: disk N]: " for them as shown: a run
  // tells of one image or folder, and one disk of it, at a time.
  std::string shownSubjectOf;
  int32_t shownDisk = kNoDisk;
  std::string lineStart;  // empty until the first message
};

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_DIAGNOSTICS_H_
