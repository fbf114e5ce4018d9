// The fonts pass and the links copier of the book packaging run.
#include "package/BookPackagePasses.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/ErrorCode.h"
#include "host/FileReader.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocLinkManager.h"
#include "host/IFontMgr.h"
#include "host/IFontUtils.h"
#include "host/ILinkCopyCheck.h"
#include "host/IQRFont.h"
#include "host/InterfacePtr.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/BookPackageFolders.h"
#include "package/BookPackageNames.h"
#include "package/ILinkDesc.h"
#include "package/IVeluBookPreflight.h"
#include "package/PackageFileUtils.h"
#include "package/PackageFontRecord.h"

namespace package {
namespace {

constexpr const char* kFontsTitle = "VuPackageFonts";
constexpr const char* kLinksTitle = "VuPackageLinks";
constexpr uint32 kLookupScriptFlags = 0x40000000;
constexpr QRReal kLookupFuzz = 0.7;
constexpr int kMaxFontNameCounter = 1000;

QRString Key(const char* key) { return QRString(key, QRString::TranslateDuringCall::kNo); }
QRString Empty() { return QRString(std::string_view("")); }

QLFile Below(const QLFile& folder, const char16_t* name) {
  QLFile f = folder;
  f.AppendName(name);
  return f;
}

// Whether the font's maker allows its files to be copied (asked only of technologies that call for
// the test).
bool MayCopy(const IQRFont* font) {
  if (!font) return true;
  InterfacePtr<IFontUtils> utils(UtilsBoss::QueryUtils<IFontUtils>());
  if (!utils || !utils->NeedsPermissionTest(int8(font->GetTechnology()))) return true;
  InterfacePtr<IFontMgr> fonts(UtilsBoss::QueryUtils<IFontMgr>());
  return fonts && fonts->MayCopyFont(font);
}

bool SameBytes(const QLFile& a, const QLFile& b) {
  if (!FileReader::IsRegularFile(a.GetPath()) || !FileReader::IsRegularFile(b.GetPath())) return false;
  std::vector<uint8> x, y;
  return !FileReader::ReadWhole(a.GetPath(), x, FileReader::kMaxFontBytes) &&
         !FileReader::ReadWhole(b.GetPath(), y, FileReader::kMaxFontBytes) && x == y;
}

// The name a font file takes in `folder`: its own (sanitised) name; when a file of that name holds the
// same bytes, `*same` is set; when it holds another font, the next free "name 1.ext", "name 2.ext",
// ..., so that two fonts of one file name both reach the package. Empty when none is free.
QRString FreeFontName(const QLFile& folder, const QLFile& file, bool* same) {
  *same = false;
  const QRString own = SanitisedComponent(QRString(file.GetFileNameT()));
  const std::filesystem::path p(own.GetUTF8String());
  QRString name = own;
  for (int n = 1; n <= kMaxFontNameCounter; ++n) {
    const QLFile there = Below(folder, name.Units().c_str());
    if (!FileExists(there)) return name;
    if (SameBytes(there, file)) {
      *same = true;
      return name;
    }
    name = QRString(std::string_view(p.stem().string() + " " + std::to_string(n) + p.extension().string()));
  }
  return QRString();
}

}  // namespace

bool CopyBookFonts(IVeluBookPreflight* inventory, const QLFile& packageFolder,
                   const std::function<void(const QLFile&)>& record) {
  std::unique_ptr<IVeluBookPreflight::FontList> list(inventory ? inventory->GetSortedFontList() : nullptr);
  if (!list || list->empty()) return true;
  const QLFile target = Below(packageFolder, kFontsFolderName);
  if (!IsWritableFolder(target)) return false;
  TaskProgressBar bar(Key(kFontsTitle), int32(list->size()), kFalse, kTrue);
  InterfacePtr<IDocFontUsage> usage(GetExecutionContextSession(), kDocFontUsageIID);
  bool ok = true;
  for (PackageFontRecord* r : *list) {
    if (bar.WasCancelled(kTrue)) break;
    bar.DoTask(Empty());
    if (!ok) continue;
    InterfacePtr<IQRFont> font(
        usage ? usage->QueryFont(r->GetName(), nullptr, kLookupScriptFlags, &kLookupFuzz, 0) : nullptr);
    if (!MayCopy(font)) continue;
    const uint32 status = r->GetStatus();
    const bool whole = status == kFontInstalled;
    const bool existingOnly = status == kFontIncomplete && r->GetType() == kFontTypeType1;
    if (!whole && !existingOnly) continue;
    for (const QLFile& file : r->GetFiles()) {
      if (!ok) break;
      if (existingOnly && !FileExists(file)) continue;
      bool same = false;
      const QRString name = FreeFontName(target, file, &same);
      // The same file copied before (by this run or an earlier one): neither copied nor recorded.
      if (same) continue;
      if (name.IsEmpty() || !CopyFileTo(file, target, name)) {
        ok = false;
        break;
      }
      if (record) record(Below(target, name.Units().c_str()));
    }
  }
  bar.Abort();
  return ok;
}

bool CopyDocumentLinks(const ZorpVector<ILinkDesc*>& links, const QLFile& packageFolder,
                       bool copyLinkedGraphics, bool updateGraphicLinks) {
  if (links.empty()) return true;
  const QLFile target = Below(packageFolder, kLinksFolderName);
  const bool writable = IsWritableFolder(target);
  TaskProgressBar bar(Key(kLinksTitle), int32(links.size()), kFalse, kTrue);
  if (!writable) {
    bar.Abort();
    return false;
  }
  InterfacePtr<ILinkCopyCheck> check(UtilsBoss::QueryUtils<ILinkCopyCheck>());
  IDataBase* db = nullptr;
  UIDList texts, graphics;
  for (ILinkDesc* d : links) {
    bar.DoTask(Empty());
    const UIDRef ref = d->GetUIDRef();
    // One document's links: a descriptor of another database (or none) is not this copier's.
    if (!ref.GetDataBase() || (db && ref.GetDataBase() != db)) continue;
    db = ref.GetDataBase();
    if (!check || !check->IsLinkToCopy(ref)) continue;
    if (d->GetKind() == ILinkDesc::kPlacedText)
      texts.Append(ref.GetUID());
    else if (copyLinkedGraphics)
      graphics.Append(ref.GetUID());
  }
  bar.Abort();
  if (!db) return true;
  texts.SetDataBase(db);
  graphics.SetDataBase(db);
  InterfacePtr<IDocLinkManager> manager(
      static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), kDocLinkMgrIID)));
  if (!manager) return texts.IsEmpty() && graphics.IsEmpty();
  bool ok = true;
  if (!texts.IsEmpty() && manager->CopyLinksToFolder(texts, target, kTrue, 0) != kSuccess) ok = false;
  if (ok && !graphics.IsEmpty() &&
      manager->CopyLinksToFolder(graphics, target, updateGraphicLinks ? kTrue : kFalse, 0) != kSuccess)
    ok = false;
  if (!ok) ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  return ok;
}

}  // namespace package
