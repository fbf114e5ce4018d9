// A resource address as links keep it: a file URI ("file:///folder/a%20b.png") or a network URL.
// Converting between file paths and file URIs is exact and never consults the shell or the network.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/Types.h"

class IQRStream;

class QUILL_HOST_API URI {
 public:
  URI() = default;
  // The text as given (it is not checked here; see IsValid).
  explicit URI(std::string text) : fText(std::move(text)) {}

  // The file URI of an absolute path; an empty URI for a relative or empty path.
  static URI FromFile(const std::filesystem::path& absolutePath);

  const std::string& GetText() const { return fText; }
  bool IsEmpty() const { return fText.empty(); }
  // The scheme in lower case ("file", "http", ...); empty when the text has none.
  std::string GetScheme() const;
  bool IsFile() const { return GetScheme() == "file"; }
  // A scheme followed by ':' and no control characters or blanks.
  bool IsValid() const;
  // The absolute path of a file URI (percent escapes decoded; only the empty or "localhost" host is
  // accepted); nullopt for any other URI or a malformed escape.
  std::optional<std::filesystem::path> ToFile() const;

  // Stream form: byte count, then the UTF-8 bytes.
  void ReadWrite(IQRStream* s);

  friend bool operator==(const URI&, const URI&) = default;

 private:
  std::string fText;
};
