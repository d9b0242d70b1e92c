// Does nothing: the rate of the fuzzing machinery itself, built with the
// same flags as the other targets, against which their rates are read.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
