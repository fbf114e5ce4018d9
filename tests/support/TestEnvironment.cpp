// Linked into every test binary: the tests see only the fonts of the private fontconfig
// configuration, whether CTest or a developer starts the binary (and so do the quill processes
// the tests start, which inherit it).
#include <cstdlib>

namespace {
const bool kFontConfigSet = [] { return ::setenv("FONTCONFIG_FILE", QUILL_TEST_FONTCONFIG_FILE, 1) == 0; }();
}
