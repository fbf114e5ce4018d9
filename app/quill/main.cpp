// quill: the stand-in host application. It starts a session, loads the plug-in and runs commands.
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: quill [--version] [--help] <command> [args]\n"
               "\n"
               "  --version   print the version and exit\n"
               "  --help      print this help and exit\n");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  std::string_view arg = argv[1];
  if (arg == "--version") {
    std::printf("quill %s\n", QUILL_VERSION);
    return 0;
  }
  if (arg == "--help" || arg == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  std::fprintf(stderr, "quill: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return kExitUsage;
}
