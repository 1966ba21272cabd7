/* The least a whole run of d88extract on the full disk can do, as a process of its own for
 * timing beside the tool's: read the image with one fread, then write each file's bytes,
 * gathered from where the image holds them, with open, write and close. PLAN, written by
 * make_full_image, lists them: one line "NAME OFFSET LENGTH" for each piece, in file order.
 *
 *   whole_run_baseline IMAGE PLAN     (in the folder that is to receive the files)
 *
 * Exits with status 0 when every file was written in full, 1 otherwise, 2 for a usage error. */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kNameSize = 64, kFileBufferSize = 1 << 20 };

static int writeWhole(const char* name, const unsigned char* data, size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int ok = fd >= 0;
  while (ok && size > 0) {
    const ssize_t written = write(fd, data, size);
    ok = written > 0;
    if (ok) {
      data += written;
      size -= (size_t)written;
    }
  }
  return fd >= 0 && close(fd) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s IMAGE PLAN\n", argc > 0 ? argv[0] : "whole_run_baseline");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  FILE* plan = fopen(argv[2], "r");
  if (in == NULL || plan == NULL || fseek(in, 0, SEEK_END) != 0) return 1;
  const long imageSize = ftell(in);
  unsigned char* image = malloc(imageSize > 0 ? (size_t)imageSize : 1);
  unsigned char* file = malloc(kFileBufferSize);
  if (imageSize < 0 || image == NULL || file == NULL || fseek(in, 0, SEEK_SET) != 0 ||
      fread(image, 1, (size_t)imageSize, in) != (size_t)imageSize) {
    return 1;
  }
  fclose(in);

  int ok = 1;
  char name[kNameSize] = "";
  char next[kNameSize];
  size_t fileSize = 0;
  unsigned long offset = 0;
  unsigned long length = 0;
  for (;;) {
    const int fields = fscanf(plan, "%63s %lu %lu", next, &offset, &length);
    if (fields != 3 || strcmp(next, name) != 0) {
      if (name[0] != '\0') ok = writeWhole(name, file, fileSize) && ok;
      if (fields != 3) break;
      strcpy(name, next);
      fileSize = 0;
    }
    if (offset > (unsigned long)imageSize || length > (unsigned long)imageSize - offset ||
        length > kFileBufferSize - fileSize) {
      return 1;
    }
    memcpy(file + fileSize, image + offset, length);
    fileSize += length;
  }
  fclose(plan);
  free(file);
  free(image);
  return ok ? 0 : 1;
}
