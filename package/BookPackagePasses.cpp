// The fonts pass and the links copier of the book packaging run.
#include "package/BookPackagePasses.h"

#include <memory>

#include "host/ErrorCode.h"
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
    InterfacePtr<IQRFont> font(usage ? usage->QueryFont(r->GetName(), nullptr, kLookupScriptFlags, &kLookupFuzz, 0)
                                     : nullptr);
    if (!MayCopy(font)) continue;
    const uint32 status = r->GetStatus();
    const bool whole = status == kFontInstalled;
    const bool existingOnly = status == kFontIncomplete && r->GetType() == kFontTypeType1;
    if (!whole && !existingOnly) continue;
    for (const QLFile& file : r->GetFiles()) {
      if (!ok) break;
      if (existingOnly && !FileExists(file)) continue;
      const QRString name(file.GetFileNameT());
      if (FileExists(Below(target, name.Units().c_str()))) continue;
      if (!CopyFileTo(file, target, name)) {
        ok = false;
        break;
      }
      if (record) record(Below(target, name.Units().c_str()));
    }
  }
  bar.Abort();
  return ok;
}

bool CopyDocumentLinks(const ZorpVector<ILinkDesc*>& links, const QLFile& packageFolder, bool copyLinkedGraphics,
                       bool updateGraphicLinks) {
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
  InterfacePtr<IDocLinkManager> manager(static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), kDocLinkMgrIID)));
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
