// QLFile's UTF-16 form and stream form.
#include "host/QLFile.h"

#include <system_error>

#include "host/IQRStream.h"
#include "host/QRString.h"
#include "host/WideString.h"

// Converts between the stored path and UTF-16 text, edits its last parts and streams it. Text
// passes through UTF-8 on its way in and out of fPath.
void QLFile::SetTString(const std::u16string& units) { fPath = std::filesystem::path(Utf16ToUtf8(units)); }

std::u16string QLFile::GetTString() const { return Utf8ToUtf16(fPath.string()); }

void QLFile::AppendName(const std::u16string& name) {
  std::string utf8 = Utf16ToUtf8(name);
  // Leading slashes go first, because appending an absolute path with /= would replace fPath
  // instead of extending it. A name of slashes alone changes nothing.
  utf8.erase(0, utf8.find_first_not_of('/') == std::string::npos ? utf8.size() : utf8.find_first_not_of('/'));
  if (utf8.empty()) return;
  fPath /= std::filesystem::path(utf8);
}

std::u16string QLFile::GetFileNameT() const { return Utf8ToUtf16(fPath.filename().string()); }

bool QLFile::SetFileName(const std::u16string& name) {
  if (fPath.empty() || name.empty() || name.find(u'/') != std::u16string::npos) return false;
  fPath.replace_filename(std::filesystem::path(Utf16ToUtf8(name)));
  return true;
}

bool QLFile::Exists() const {
  if (fPath.empty()) return false;
  std::error_code ec;
  // The error_code form reports a failed lookup as false instead of throwing.
  return std::filesystem::exists(fPath, ec);
}

void QLFile::ReadWrite(IQRStream* s) {
  if (!s) return;
  // The path as UTF-16 text, in WideString's form, so that a stored path reads back on any host.
  WideString text(GetTString());
  text.ReadWrite(s);
  if (s->IsReading() && s->IsOk()) SetTString(text.Units());
}
