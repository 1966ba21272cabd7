#ifndef D88EXTRACT_CORE_FILE_NAME_H_
#define D88EXTRACT_CORE_FILE_NAME_H_

#include <cstdint>
#include <string>

#include "host/output_file.h"

// Which directory entry names the programs write a file under. A name is written when it is a
// plain file name and the host does not take it for a device; what it leads to must then be a
// regular file or nothing, which the writes of core/extract.h (writeExtractedFile for
// d88extract, placeExtractedFile for d88get) check as they write it.
namespace d88extract {

// Tells whether name can be written as a file of the current directory without naming any
// other place: not empty, no '/', '\\' or ':', and not made of dots alone.
bool isPlainFileName(const char* name);

// Tells whether Windows takes name for a device, in every folder and whatever extension
// follows: CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 (the digit may be a superscript 1, 2
// or 3), CONIN$, CONOUT$ and CLOCK$, in any case.
bool isWindowsDeviceName(const char* name);

// Tells whether the tool may write a file called name: a plain file name that, on Windows, is
// no device name.
bool isWritableFileName(const char* name);

// The name a file of the directory entry named raw is written under: with utf8, raw decoded
// from Shift_JIS into UTF-8 when it is valid Shift_JIS (the result's utf8 then true); else raw.
HostName nameToWrite(const std::string& raw, bool utf8);

// Tells whether the entry named raw is written only with utf8 names: raw is not written as it
// is, but its UTF-8 form is (nameToWrite), which is stored in *converted.
bool writtenOnlyInUtf8(const std::string& raw, std::string* converted);

// The folder disk `disk`'s files go into when an image's disks are written each apart:
// "disk-N", N in decimal.
std::string diskFolderName(int32_t disk);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_FILE_NAME_H_
