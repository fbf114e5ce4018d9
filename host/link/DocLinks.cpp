// The document's links: listing them (IDocLinkQuery) and changing them (IDocLinkManager). Both live on
// the document boss and find the links in its database, so they keep no state of their own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "host/FileReader.h"
#include "host/IDataBase.h"
#include "host/IDocLinkManager.h"
#include "host/IDocLinkQuery.h"
#include "kernel/Kernel.h"
#include "link/Link.h"
#include "link/LinkFile.h"
#include "link/LinkIDs.h"
#include "link/LinkModel.h"

namespace hostlink {

namespace {

IDataBase* DataBaseOf(const IQRBoss* boss) { return boss ? boss->GetDataBase() : nullptr; }

std::vector<UID> AllLinks(IDataBase* db) {
  if (!db) return {};
  return db->GetUIDsOfClass(kLinkBoss);
}

class DocLinkQuery final : public CQRUnknown<IDocLinkQuery> {
 public:
  explicit DocLinkQuery(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 QueryLinks(const LinkQuery& query, std::vector<UID>* out, uint16 flags) const override {
    if (!out) return 0;
    out->clear();
    IDataBase* db = DataBaseOf(GetBoss());
    // UIDs are handed out in the order links are made, parents before their children, so UID order
    // is the document's order.
    for (UID uid : AllLinks(db)) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      if (!link) continue;
      if ((flags & kTopLevelOnly) && link->GetParentLink().IsValid()) continue;
      if (!query.statuses.empty()) {
        ILink::Status s = link->GetStatus();
        if (std::find(query.statuses.begin(), query.statuses.end(), s) == query.statuses.end()) continue;
      }
      out->push_back(uid);
    }
    return int32(out->size());
  }

  UIDList GetItemLinks(UID item) const override {
    IDataBase* db = DataBaseOf(GetBoss());
    UIDList out(db);
    if (!item.IsValid()) return out;
    for (UID uid : AllLinks(db)) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      if (link && !link->GetParentLink().IsValid() && link->GetObject() == item) out.Append(uid);
    }
    return out;
  }

  InterfacePtr<ILink> GetLinkObject(UID uid) const override {
    IDataBase* db = DataBaseOf(GetBoss());
    if (!db || !uid.IsValid()) return nullptr;
    if (db->GetClass(uid) == kLinkBoss) return QueryLink(db, uid);
    if (db->GetClass(uid) != kLinkResourceBoss) return nullptr;
    for (UID l : AllLinks(db)) {
      InterfacePtr<ILink> link = QueryLink(db, l);
      if (link && link->GetResourceUID() == uid) return link;
    }
    return nullptr;
  }
};

// True when the two are regular files holding the same bytes. Only regular files are opened (a FIFO
// or device of the copy's name is never waited on or read), and only when the sizes agree.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  FileReader::Facts fa, fb;
  if (FileReader::Stat(a, fa) || FileReader::Stat(b, fb) || fa.size != fb.size) return false;
  std::vector<uint8> ba, bb;
  if (FileReader::ReadWhole(a, ba, FileReader::kMaxPlacedFileBytes) ||
      FileReader::ReadWhole(b, bb, FileReader::kMaxPlacedFileBytes))
    return false;
  return ba == bb;
}

// Copies a regular file to a new file `target` (made exclusively, never through a link) in the
// kernel (copy_file_range, as cp does), falling back to reads and writes where the file systems
// cannot; a copy that fails half-way is removed. The copy gets the source's permission bits.
bool CopyNewFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st{};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true, kernel = true;
  off_t left = st.st_size;
  std::vector<char> buffer;
  while (ok && left > 0) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<off_t>(left, off_t(1) << 30)), 0);
      if (n > 0) {
        left -= n;
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
        ok = false;
        break;
      }
      kernel = false;
      buffer.resize(size_t(1) << 20);
    }
    const ssize_t r = ::read(in, buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    for (ssize_t done = 0; done < r && ok;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(r - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
    left -= r;
  }
  ok = ::close(out) == 0 && ok && left == 0;
  ::close(in);
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
  }
  return ok;
}

// The name a copy of `source` takes in `folder`: its own name, or "name 1.ext", "name 2.ext", ... when
// a different file holds the name. `reuse` tells that an identical file is already there.
std::filesystem::path CopyTarget(const std::filesystem::path& source, const std::filesystem::path& folder,
                                 bool* reuse) {
  // One plain name inside the folder: control characters and a leading point become "_", so a
  // copy's name can neither hide nor break a listing.
  std::string plain = source.filename().string();
  for (char& c : plain) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  if (!plain.empty() && plain[0] == '.') plain[0] = '_';
  std::filesystem::path name = plain;
  std::string stem = name.stem().string(), ext = name.extension().string();
  for (int n = 0;; ++n) {
    std::filesystem::path candidate =
        folder / (n == 0 ? name.string() : stem + " " + std::to_string(n) + ext);
    std::error_code ec;
    // A link of that name counts as taken, whatever it points at; only a regular file is compared.
    const std::filesystem::file_status st = std::filesystem::symlink_status(candidate, ec);
    if (!std::filesystem::exists(st)) {
      *reuse = false;
      return candidate;
    }
    if (std::filesystem::is_regular_file(st) && SameContent(source, candidate)) {
      *reuse = true;
      return candidate;
    }
  }
}

class DocLinkManager final : public CQRUnknown<IDocLinkManager> {
 public:
  explicit DocLinkManager(IQRBoss* boss) : CQRUnknown(boss) {}

  ErrorCode CopyLinksToFolder(const UIDList& links, const QLFile& folder, bool16 relink, int32) override {
    IDataBase* db = DataBaseOf(GetBoss());
    std::error_code ec;
    if (!db || folder.IsEmpty() || !std::filesystem::is_directory(folder.GetPath(), ec))
      return kFileNotFoundError;
    // Every link is checked before anything is copied.
    std::vector<std::pair<UID, std::filesystem::path>> sources;
    for (UID uid : links.UIDs()) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      InterfacePtr<ILinkResource> res = link ? QueryResource(db, link->GetResourceUID()) : nullptr;
      if (!res || res->GetAccessKind() != ILinkResource::kFileAccess) return kFileNotFoundError;
      std::optional<std::filesystem::path> file = AsImpl(res.get())->ResolvedFile();
      if (!file || !ReadFileFacts(*file)) return kFileNotFoundError;
      sources.emplace_back(link->GetResourceUID(), *file);
    }
    std::map<UID, std::filesystem::path> copies;
    for (const auto& [resource, file] : sources) {
      if (copies.contains(resource)) continue;
      bool reuse = false;
      std::filesystem::path target = CopyTarget(file, folder.GetPath(), &reuse);
      if (!reuse) {
        if (!CopyNewFile(file, target)) return kFileWriteError;
        // The copy stands for the original: the same time, so a link's state does not change by moving.
        std::filesystem::file_time_type time = std::filesystem::last_write_time(file, ec);
        if (!ec) std::filesystem::last_write_time(target, time, ec);
        if (ec) return kFileWriteError;
      }
      copies[resource] = std::filesystem::absolute(target, ec).lexically_normal();
    }
    if (!relink) return kSuccess;
    for (const auto& [resource, target] : copies) {
      ErrorCode e = RelinkResource(resource, URI::FromFile(target));
      if (e != kSuccess) return e;
    }
    return kSuccess;
  }

  ErrorCode UpdateLinkList(const UIDList& links, bool16) override {
    IDataBase* db = DataBaseOf(GetBoss());
    ErrorCode result = kSuccess;
    for (UID uid : links.UIDs()) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      if (!link) {
        result = kInvalidParameterError;
        continue;
      }
      RecordCurrentFile(db, link.get());
    }
    return result;
  }

  ErrorCode UpdateLinkUIDs(const UIDList& links, int32, int32, int32, int32) override {
    return UpdateLinkList(links, kTrue);
  }

  ErrorCode RelinkResource(UID resource, const URI& uri) override {
    IDataBase* db = DataBaseOf(GetBoss());
    InterfacePtr<ILinkResource> res = QueryResource(db, resource);
    if (!res || !uri.IsValid()) return kInvalidParameterError;
    if (std::optional<std::filesystem::path> file = uri.ToFile()) {
      AsImpl(res.get())->SetAddress(ILinkResource::kFileAccess, file->string(), ILinkResource::kUnknown);
      return kSuccess;
    }
    LinkSpec probe;
    probe.kind = LinkKind::kURL;
    probe.path = uri.GetText();
    if (!ValidateLinkSpec(probe, "uri").empty()) return kInvalidParameterError;
    AsImpl(res.get())->SetAddress(ILinkResource::kURLAccess, uri.GetText(), ILinkResource::kUnknown);
    return kSuccess;
  }

  int32 CheckResource(UID resource, bool16) override {
    InterfacePtr<ILinkResource> res = QueryResource(DataBaseOf(GetBoss()), resource);
    return res ? int32(res->GetState()) : int32(ILinkResource::kMissing);
  }

  void UpdateResource(UID resource, bool16 force) override { (void)CheckResource(resource, force); }

 private:
  // What "update" means: the link now expects the file as it is.
  static void RecordCurrentFile(IDataBase* db, ILink* link) {
    InterfacePtr<ILinkResource> res = QueryResource(db, link->GetResourceUID());
    if (!res) return;
    if (res->GetAccessKind() == ILinkResource::kURLAccess) {
      AsImpl(link)->SetRecorded(link->GetRecordedTime(), link->GetRecordedSize(), false);
      return;
    }
    if (res->GetAccessKind() != ILinkResource::kFileAccess) return;
    std::optional<std::filesystem::path> file = AsImpl(res.get())->ResolvedFile();
    std::optional<FileFacts> facts = file ? ReadFileFacts(*file) : std::nullopt;
    if (!facts) return;
    AsImpl(link)->SetRecorded(facts->modifiedTime, facts->size, false);
  }
};

}  // namespace

void AddDocLinkImplementations(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocLinkQuery>(kDocLinkQueryImpl, "kDocLinkQueryImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocLinkManager>(kDocLinkManagerImpl, "kDocLinkManagerImpl"));
}

}  // namespace hostlink
