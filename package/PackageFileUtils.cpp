// The package subsystem's free helpers.
#include "package/PackageFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "host/ErrorCode.h"
#include "host/FileReader.h"
#include "host/IDataBase.h"
#include "host/IDocLinkQuery.h"
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/ILayoutUtils.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IOwnerUtils.h"
#include "host/IRelatedObjects.h"
#include "host/ISpreadLayer.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/IDocItemList.h"
#include "host/IURIUtils.h"
#include "host/IColorProfile.h"
#include "host/InterfacePtr.h"
#include "host/Locale.h"
#include "host/QLThreading.h"
#include "host/Session.h"

namespace package {
namespace {

namespace fs = std::filesystem;

// The four process inks, which are process inks by name alone.
constexpr const char* kProcessInkNames[] = {"Process Cyan", "Process Magenta", "Process Yellow",
                                            "Process Black"};

template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}
template <class I>
InterfacePtr<I> Utils() {
  return InterfacePtr<I>(UtilsBoss::QueryUtils<I>());
}

// The thread-local key of the hidden-layers flag: allocated on first use, released when the plug-in
// is unloaded (this object's destructor runs then).
struct HiddenLayersKey {
  QLThreading::ThreadLocalKey key = QLThreading::PublicThreadLocalStorageAllocKey(1);
  ~HiddenLayersKey() { QLThreading::PublicThreadLocalStorageRealeaseKey(key); }
};
QLThreading::ThreadLocalKey TheHiddenLayersKey() {
  static HiddenLayersKey k;
  return k.key;
}

bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// The file system takes NAME_MAX bytes of UTF-8 in a name; an extension kept through a cut has at
// most this many.
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxExtensionBytes = 16;

// The longest start of `utf8` that has at most `limit` bytes and ends on a whole character.
std::string CutToBytes(const std::string& utf8, size_t limit) {
  if (utf8.size() <= limit) return utf8;
  size_t keep = limit;
  while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
  return utf8.substr(0, keep);
}

// Empties the open folder `dir` (which it closes): every entry goes, whatever its name, folders
// depth first. Each step works from the folder's descriptor and never follows a link, so a folder
// swapped for a link meanwhile is not entered; an entry on another file system (a mount point) is
// left. False when something stayed.
bool EmptyFolderAt(int dir, dev_t device) {
  DIR* stream = ::fdopendir(dir);
  if (!stream) {
    ::close(dir);
    return false;
  }
  bool whole = true;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat est{};
    if (::fstatat(dir, entry->d_name, &est, AT_SYMLINK_NOFOLLOW) != 0) {
      whole = false;
      continue;
    }
    if (est.st_dev != device) {
      whole = false;
      continue;
    }
    if (S_ISDIR(est.st_mode)) {
      const int sub = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat sst{};
      // The folder opened must be the one looked at, still on this file system.
      if (sub < 0 || ::fstat(sub, &sst) != 0 || sst.st_dev != device || sst.st_ino != est.st_ino) {
        if (sub >= 0) ::close(sub);
        whole = false;
        continue;
      }
      if (!EmptyFolderAt(sub, device) || ::unlinkat(dir, entry->d_name, AT_REMOVEDIR) != 0) whole = false;
    } else if (::unlinkat(dir, entry->d_name, 0) != 0) {  // a file, or a symbolic link itself
      whole = false;
    }
  }
  ::closedir(stream);
  return whole;
}

}  // namespace

int32 AppendPathToFile(QLFile* file, const QRString& name) {
  if (file) file->AppendName(name.Units());
  return 1;
}

bool16 FileExists(const QLFile& file) {
  if (file.IsEmpty()) return kFalse;
  std::error_code ec;
  return fs::symlink_status(file.GetPath(), ec).type() != fs::file_type::not_found && !ec ? kTrue : kFalse;
}

bool IsWritableFolder(const QLFile& folder) {
  struct stat st {};
  if (folder.IsEmpty() || ::lstat(folder.GetPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(folder.GetPath().c_str(), W_OK | X_OK) == 0;
}

bool16 CopyFileTo(const QLFile& source, const QLFile& folder, const QRString& name) {
  if (!IsPlainFileName(name.Units()) || !FileReader::IsRegularFile(source.GetPath())) return kFalse;
  QLFile target = folder;
  target.AppendName(name.Units());
  // Never written through a link or onto anything but a regular file.
  struct stat st{};
  if (::lstat(target.GetPath().c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kFalse;
  std::error_code ec;
  fs::copy_file(source.GetPath(), target.GetPath(), fs::copy_options::overwrite_existing, ec);
  return ec ? kFalse : kTrue;
}

QRString SanitizedFileName(const QRString& name, std::string_view fallback) {
  std::u16string units = name.Units();
  for (char16_t& c : units) {
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\') c = u'_';
  }
  if (!units.empty() && units[0] == u'.') units[0] = u'_';
  // The file system takes NAME_MAX bytes of UTF-8; cut before the extension, on a whole character.
  std::string utf8 = QRString(units).GetUTF8String();
  if (utf8.size() > kMaxNameBytes) {
    const size_t dot = utf8.rfind('.');
    std::string ext =
        dot != std::string::npos && utf8.size() - dot <= kMaxExtensionBytes ? utf8.substr(dot) : std::string();
    utf8 = CutToBytes(utf8, kMaxNameBytes - ext.size()) + ext;
  }
  if (utf8.empty()) utf8 = std::string(fallback);
  return QRString(std::string_view(utf8));
}

bool16 NameTaken(const QLFile& folder, const QRString& name) {
  QLFile file = folder;
  file.AppendName(name.Units());
  struct stat st{};
  return ::lstat(file.GetPath().c_str(), &st) == 0 ? kTrue : kFalse;
}

QLFile UniqueExportFile(const QLFile& folder, const QRString& base, std::string_view extension) {
  constexpr int32 kMaxTries = 10000;
  // The extension as one component allows; one too long to leave room for a name is part of it.
  std::string ext(extension);
  for (char& c : ext)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') c = '_';
  std::string stem = SanitizedFileName(base, "Untitled").GetUTF8String();
  if (ext.size() > kMaxExtensionBytes) {
    stem = SanitizedFileName(QRString(std::string_view(stem + ext)), "Untitled").GetUTF8String();
    ext.clear();
  }
  // Each candidate cuts the name, never its tail, so the numbers (and so the candidates) stay
  // distinct however long the name is.
  for (int32 n = 0; n <= kMaxTries; ++n) {
    const std::string tail = n == 0 ? ext : ext + std::to_string(n) + ext;
    const QRString name{std::string_view(CutToBytes(stem, kMaxNameBytes - tail.size()) + tail)};
    if (!NameTaken(folder, name)) {
      QLFile file = folder;
      file.AppendName(name.Units());
      return file;
    }
  }
  return QLFile();
}

bool16 RemoveFolder(const QLFile& folder, bool16 recursive) {
  struct stat st{};
  if (folder.IsEmpty() || ::lstat(folder.GetPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kFalse;
  const fs::path& path = folder.GetPath();
  if (::rmdir(path.c_str()) == 0) return kTrue;
  if (!recursive || (errno != ENOTEMPTY && errno != EEXIST)) return kFalse;
  const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat dst{};
  if (dir < 0) return kFalse;
  if (::fstat(dir, &dst) != 0 || dst.st_dev != st.st_dev || dst.st_ino != st.st_ino) {
    ::close(dir);
    return kFalse;
  }
  (void)EmptyFolderAt(dir, st.st_dev);
  return ::rmdir(path.c_str()) == 0 ? kTrue : kFalse;
}

void SetHiddenLayersFlag(IDocument* document) {
  QLThreading::PublicThreadLocalStorageSetValue(TheHiddenLayersKey(), HasHiddenLayers(document) ? 1 : 0);
}

bool HiddenLayersFlag() { return QLThreading::PublicThreadLocalStorageGetValue(TheHiddenLayersKey()) != 0; }

bool HasHiddenLayers(IDocument* document) {
  InterfacePtr<ISpreadList> spreads(document, kSpreadListIID);
  if (!spreads) return false;
  IDataBase* db = document->GetDocDataBase();
  // Every spread has a spread layer of every document layer; the first spread answers for all, the
  // rest are asked only when it has none.
  for (int32 s = 0; s < spreads->GetSpreadCount(); ++s) {
    InterfacePtr<IRelatedObjects> spread = Instantiate<IRelatedObjects>(db, spreads->GetNthSpreadUID(s));
    if (!spread || spread->GetChildCount() == 0) continue;
    for (int32 i = 0; i < spread->GetChildCount(); ++i) {
      InterfacePtr<ISpreadLayer> layer(static_cast<ISpreadLayer*>(spread->QueryChild(i, kSpreadLayerIID)));
      if (layer && !layer->LayerTestA() && (!layer->LayerTestB() || !layer->LayerTestC())) return true;
    }
    return false;
  }
  return false;
}

bool16 ResolveLinkURI(const UIDRef& link, URI* out) {
  IDataBase* db = link.GetDataBase();
  InterfacePtr<ILink> l = Instantiate<ILink>(db, link.GetUID());
  InterfacePtr<ILinkResource> res = l ? Instantiate<ILinkResource>(db, l->GetResourceUID()) : nullptr;
  InterfacePtr<IURIUtils> uris = Utils<IURIUtils>();
  if (!res || !uris) return kFalse;
  const URI address = res->GetURI();
  QLFile file;
  if (!uris->URIToFile(address, &file)) return kFalse;
  const QLFile base = db->GetSysFile();
  if (base.IsEmpty()) return uris->FileToURI(file, out);
  InterfacePtr<IRelativeFileUtils> relative = Utils<IRelativeFileUtils>();
  QLFile resolved;
  if (!relative || !relative->ResolveRelativeFile(base, file, &resolved)) return kFalse;
  return uris->FileToURI(resolved, out);
}

UID GetItemPageUID(UID* out, IDataBase* db, UID item) {
  UID page = item;
  if (db) {
    InterfacePtr<IOwnerUtils> owners = Utils<IOwnerUtils>();
    const UID owner = owners ? owners->GetOwnerUID(db, item) : kInvalidUID;
    page = kInvalidUID;
    InterfacePtr<IRelatedObjects> object = Instantiate<IRelatedObjects>(db, owner);
    InterfacePtr<ILayoutUtils> layout = Utils<ILayoutUtils>();
    if (object && layout) page = layout->GetOwnerPageUID(UIDRef(db, object->GetUID()), 1);
  }
  if (out) *out = page;
  return page;
}

bool IsPageOfDocument(IDocument* document, UID page) {
  if (!document || !page.IsValid()) return false;
  IDataBase* db = document->GetDocDataBase();
  InterfacePtr<IRelatedObjects> related = db ? Instantiate<IRelatedObjects>(db, page) : nullptr;
  InterfacePtr<ISpread> spread(related ? static_cast<ISpread*>(related->QueryParent(kSpreadIID)) : nullptr);
  InterfacePtr<ISpreadList> spreads(document, kSpreadListIID);
  if (spread && spreads && spread->GetPageIndex(page) >= 0 && spreads->GetSpreadIndex(::GetUID(spread.get())) >= 0)
    return true;
  InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
  return pages && pages->GetPageIndex(page) >= 0;
}

bool16 FileOfObject(const UIDRef& object, QLFile* out) {
  InterfacePtr<IColorProfile> profile = Instantiate<IColorProfile>(object.GetDataBase(), object.GetUID());
  if (!profile) return kFalse;
  const std::string path = profile->GetPath().GetUTF8String();
  if (path.empty() || !FileExists(QLFile(fs::path(path)))) return kFalse;
  if (out) *out = QLFile(fs::path(path));
  return kTrue;
}

bool16 IsItemLinkStatusTwo(const UIDRef& item) {
  IDataBase* db = item.GetDataBase();
  InterfacePtr<IDocLinkQuery> links = db ? Instantiate<IDocLinkQuery>(db, db->GetRootUID()) : nullptr;
  if (!links) return kFalse;
  const UIDList itemLinks = links->GetItemLinks(item.GetUID());
  if (itemLinks.IsEmpty()) return kFalse;
  InterfacePtr<ILink> first = Instantiate<ILink>(db, itemLinks.At(0));
  InterfacePtr<ILink> link = first ? links->GetLinkObject(first->GetResourceUID()) : nullptr;
  return link && link->GetStatus() == ILink::kLinkEmbedded ? kTrue : kFalse;
}

int32 ProcessInkKind(const QRString& name, IQRUnknown* owner) {
  const std::string text = name.GetUTF8String();
  for (const char* process : kProcessInkNames)
    if (text == process) return 1;
  IDataBase* db = ::GetDataBase(owner);
  InterfacePtr<IDocument> doc = db ? Instantiate<IDocument>(db, db->GetRootUID()) : nullptr;
  if (!doc) return 0;
  const UIDRef workspace = doc->GetDocWorkSpace();
  InterfacePtr<IInkList> inks = Instantiate<IInkList>(workspace.GetDataBase(), workspace.GetUID());
  InterfacePtr<IInk> ink = inks ? Instantiate<IInk>(db, inks->FindInk(name)) : nullptr;
  if (!ink) return 0;
  switch (ink->GetKind()) {
    case IInk::kProcess:
      return 3;
    case IInk::kSpot:
      return 2;
  }
  return 0;
}

int32 CheckBookDatabase(IQRUnknown* book) {
  (void)::GetDataBase(book);
  return 1;
}

void LocalizeDecimalPoint(QRString* numberText) {
  if (!numberText) return;
  const int32 point = numberText->IndexOf(u'.');
  if (point < 0) return;
  if (!numberText->Substring(0, point).GetAsDouble()) return;
  std::u16string units = numberText->Units();
  units[size_t(point)] = WLocaleSetting::GetDecimalSeparator();
  numberText->SetUnits(std::move(units));
}

}  // namespace package
