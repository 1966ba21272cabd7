#ifndef D88EXTRACT_FUZZ_FUZZ_CHECK_H_
#define D88EXTRACT_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Aborts with the failed condition, which the fuzzer reports as a finding.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

#endif  // D88EXTRACT_FUZZ_FUZZ_CHECK_H_
