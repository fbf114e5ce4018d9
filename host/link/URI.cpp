// File URIs are built and decoded here by hand: percent escapes only, no host lookups, no expansion.
#include "host/URI.h"

#include <cctype>

#include "host/IQRStream.h"
#include "link/LinkStream.h"

namespace {

// Bytes accepted here go into a file URI as they are. '/' is among them so that folder separators
// survive; '%', '?', '#' and the space are not, so they get escaped and cannot be taken for URI
// syntax.
bool IsUnreservedPathByte(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '!' ||
         c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
         c == ';' || c == '=' || c == ':' || c == '@';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

URI URI::FromFile(const std::filesystem::path& absolutePath) {
  if (absolutePath.empty() || !absolutePath.is_absolute()) return URI();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "file://";
  // The byte must be unsigned: a negative char would make c >> 4 a negative index into kHex.
  for (unsigned char c : absolutePath.string()) {
    if (IsUnreservedPathByte(c)) {
      text += char(c);
    } else {
      text += '%';
      text += kHex[c >> 4];
      text += kHex[c & 0xF];
    }
  }
  return URI(std::move(text));
}

// Returns the scheme in lower case, so "File:/a" gives "file". No colon, a leading colon or a
// first character that is not a letter gives an empty string.
std::string URI::GetScheme() const {
  size_t colon = fText.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = fText[i];
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += char(std::tolower(c));
  }
  return scheme;
}

// Control characters, spaces and DEL are refused; bytes above 0x7F pass.
bool URI::IsValid() const {
  if (GetScheme().empty()) return false;
  for (unsigned char c : fText) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<std::filesystem::path> URI::ToFile() const {
  if (!IsValid() || !IsFile()) return std::nullopt;
  std::string rest = fText.substr(5);  // after "file:"
  // Strips an optional host: "///a" has an empty one and leaves "/a", and "//localhost/a" leaves
  // "/a" too. Any other host is refused, as the file would be on another machine.
  if (rest.rfind("//", 0) == 0) {
    size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::nullopt;
    std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      decoded += rest[i];
      continue;
    }
    // Both digits must exist: in "/a%2" the '%' is at 2 and the size is 4, so 2 + 2 >= 4 refuses
    // it.
    if (i + 2 >= rest.size()) return std::nullopt;
    int hi = HexValue(rest[i + 1]);
    int lo = HexValue(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    char c = char(hi * 16 + lo);
    // A NUL would cut the path short in system calls that take C strings.
    if (c == '\0') return std::nullopt;
    decoded += c;
    i += 2;
  }
  return std::filesystem::path(decoded);
}

// Nothing is validated here, so a URI read from a stream may still fail IsValid.
void URI::ReadWrite(IQRStream* s) { hostlink::XferString(s, fText); }
