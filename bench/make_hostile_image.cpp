// Writes an image of SIZE MiB of one of the shapes made against the reader's walks
// (tests/support/hostile_images.h), or "full": the benchmarks' full disk repeated (at most 64
// times) to about the same size. For measuring the programs as whole processes on them
// (bench/hostile_shapes.py).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/full_disk.h"
#include "tests/support/hostile_images.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(
        stderr,
        "usage: %s SHAPE MIB OUTPUT\n"
        "  SHAPE: full, shared, staggered, disks, scattered, inorder, spine, claims, overlap,\n"
        "         bomb, bomb-varied\n",
        argc > 0 ? argv[0] : "make_hostile_image");
    return 2;
  }
  const std::string shape = argv[1];
  const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) << 20;
  d88extract::test::Bytes image;
  if (shape == "full") {
    const d88extract::test::Bytes one =
        d88extract::test::buildImage({d88extract::bench::fullDisk()});
    for (std::size_t i = 0; i < 64 && (i == 0 || image.size() + one.size() <= bytes); ++i) {
      image.insert(image.end(), one.begin(), one.end());
    }
  } else {
    d88extract::test::HostileImage hostile;
    if (!d88extract::test::hostileShape(shape, bytes, &hostile)) {
      std::fprintf(stderr, "make_hostile_image: no shape %s\n", argv[1]);
      return 2;
    }
    image = hostile.bytes;
  }
  d88extract::test::writeFile(argv[3], image);
  return 0;
}
