// The instructions file's name: the form's, kept to one plain name that clashes with nothing the
// package holds.
#include "reports/InstructionsFileName.h"

#include <algorithm>

#include "reports/ReportKeys.h"
#include "reports/ReportText.h"

namespace reports {
namespace {

// The cut name plus 7 must stay below this to take ".txt".
constexpr size_t kMaxPathLength = 260;
constexpr size_t kExtensionSlack = 7;
constexpr size_t kMaxNameBytes = 255;
constexpr const char16_t* kTextExtension = u".txt";
// The fallback of a clashing name that is too long; a literal, not a key.
constexpr const char16_t* kShortFallbackName = u"Instruction.txt";
constexpr const char16_t* kDefaultName = u"Instructions.txt";

size_t Utf8Length(const std::u16string& name) {
  try {
    std::string bytes;
    Utf16ToUtf8(name.data(), name.data() + name.size(), &bytes);
    return bytes.size();
  } catch (const std::exception&) {
    return SIZE_MAX;
  }
}

bool Taken(const std::u16string& name, const std::vector<std::u16string>& taken) {
  return std::find(taken.begin(), taken.end(), name) != taken.end();
}

}  // namespace

bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return Utf8Length(name) <= kMaxNameBytes;
}

std::u16string MakeInstructionsFileName(const QRString& formName, const QRString& publicationName,
                                        const std::vector<std::u16string>& taken) {
  // The form's default name is stored as its key; it names the file by its translation.
  QRString shown = formName;
  if (shown.IsTranslatable() && !shown.HasTranslated()) shown.Translate();
  std::u16string name = shown.Units();
  if (!IsPlainFileName(name)) {
    name = Tr(keys::kInstructionsTxt).Units();
    if (!IsPlainFileName(name)) name = kDefaultName;
  }
  if (QRString(name).Compare(false, publicationName) == 0) {
    if (size_t point = name.find(u'.'); point != std::u16string::npos) name.erase(point);
    if (name.size() + kExtensionSlack < kMaxPathLength) {
      name += kTextExtension;
    } else {
      name = kShortFallbackName;
    }
    if (!IsPlainFileName(name)) name = kShortFallbackName;
  }
  if (!Taken(name, taken)) return name;
  const size_t point = name.rfind(u'.');
  const std::u16string extension = point == std::u16string::npos || point == 0 ? u"" : name.substr(point);
  for (uint32 counter = 1;; ++counter) {
    std::u16string candidate = name;
    for (char c : std::to_string(counter)) candidate.push_back(char16_t(c));
    candidate += extension;
    if (!Taken(candidate, taken) && IsPlainFileName(candidate)) return candidate;
    if (counter > taken.size() + 1) return candidate;  // cannot happen: at most taken.size() clash
  }
}

}  // namespace reports
