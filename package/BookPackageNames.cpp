// Unique, sanitised names of the files a book package writes.
#include "package/BookPackageNames.h"

#include <filesystem>
#include <system_error>

#include "package/PackageFileUtils.h"

namespace package {
namespace {

// A folder holding this many numbered copies of one name is not a package folder anyone meant.
constexpr int kMaxCounter = 100000;

QRString Text(std::string_view utf8) { return QRString(utf8); }

QRString Concat(const QRString& a, std::u16string_view b) {
  std::u16string units = a.Units();
  units.append(b);
  return QRString(std::move(units));
}

bool IsTaken(const QLFile& folder, const QRString& name, const std::vector<QRString>& taken) {
  for (const QRString& t : taken)
    if (t == name) return true;
  QLFile candidate = folder;
  candidate.AppendName(name.Units());
  return FileExists(candidate) != kFalse;
}

// The file name of a path, and the file name without its extension.
QRString FileNameOf(const QLFile& file) { return QRString(file.GetFileNameT()); }
QRString StemOf(const QRString& fileName) {
  return Text(std::filesystem::path(fileName.GetUTF8String()).stem().string());
}

}  // namespace

QRString SanitisedComponent(const QRString& name) {
  std::u16string units = name.Units();
  for (char16_t& c : units)
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) c = u'_';
  if (units.empty() || units == u"." || units == u"..") units = u"_";
  // No hidden files in a package: a copy that a listing does not show is one that a clean-up, and the
  // person the package goes to, pass over.
  if (units[0] == u'.') units[0] = u'_';
  QRString out(std::move(units));
  out.SetTranslatable(false);
  return out;
}

QRString UniqueNameInFolder(const QLFile& folder, const QRString& first, const QRString& stem,
                            const QRString& extension, const std::vector<QRString>& taken) {
  if (folder.IsEmpty()) return QRString();
  QRString candidate = SanitisedComponent(first);
  if (!IsTaken(folder, candidate, taken)) return candidate;
  for (int counter = 1; counter <= kMaxCounter; ++counter) {
    QRString numbered = stem;
    numbered.AppendNumber(int64(counter));
    numbered = SanitisedComponent(Concat(numbered, extension.Units()));
    if (!IsTaken(folder, numbered, taken)) return numbered;
  }
  return QRString();
}

QRString BookCopyName(const QLFile& folder, const QLFile& bookFile, const QRString& bookExtension) {
  const QRString name = FileNameOf(bookFile);
  return UniqueNameInFolder(folder, name, name, Concat(Text("."), bookExtension.Units()));
}

QRString DocumentCopyName(const QLFile& folder, const QLFile& documentFile, const QRString& documentName,
                          const QRString& documentExtension) {
  const QRString extension = Concat(Text("."), documentExtension.Units());
  const QRString first =
      documentFile.IsEmpty() ? Concat(documentName, extension.Units()) : FileNameOf(documentFile);
  return UniqueNameInFolder(folder, first, documentName, extension);
}

QRString QLMLCopyName(const QLFile& folder, const QRString& documentFileName,
                      const std::vector<QRString>& chosen) {
  const QRString first = Concat(StemOf(documentFileName), u".qlml");
  return UniqueNameInFolder(folder, first, first, Text(".qlml"), chosen);
}

QRString BookPDFName(const QLFile& folder, const QLFile& bookFile) {
  const QRString first = Concat(StemOf(FileNameOf(bookFile)), u".pdf");
  return UniqueNameInFolder(folder, first, first, Text(".pdf"));
}

}  // namespace package
