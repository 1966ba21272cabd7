#ifndef D88EXTRACT_D88EXTRACT_RUN_H_
#define D88EXTRACT_D88EXTRACT_RUN_H_

#include <cstdint>
#include <cstdio>

// The tool's run over its one reader, directory buffer and file buffer, which live as long as
// the program, so the image stays open until the program ends.
namespace d88extract {

// One run of the tool on argv (argc entries, argv[0] the program name as invoked): opens the
// image argv[1], prints a listing line per directory entry of its first disk to out and writes
// each readable file to the current directory, but for the image itself and the files out and
// err write to. Usage and open failures go to err. Returns the exit status: 1 for a wrong
// argument count or an image that cannot be opened, else 0, whatever writes failed.
int runExtractor(int argc, char** argv, std::FILE* out, std::FILE* err);

// extractFile (core/extract.h) on the tool's reader and file buffer, into the current
// directory: reads skip + size bytes from sector (c, h, r, n) of track index `track` of the
// image the last run opened, and writes all but the first skip of them to the file name,
// unless it is the image or the file the last run's out or err writes to.
bool extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                 int32_t skip, int32_t size);

}  // namespace d88extract

#endif  // D88EXTRACT_D88EXTRACT_RUN_H_
