#ifndef D88EXTRACT_HOST_STANDARD_STREAMS_H_
#define D88EXTRACT_HOST_STANDARD_STREAMS_H_

namespace d88extract {

// Makes standard output and standard error binary, so that every byte written is the byte
// meant: on Windows no "\r" before "\n" and no code page conversion; elsewhere they are already.
void makeStandardStreamsBinary();

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_STANDARD_STREAMS_H_
