// Links and their resources: states are read from the file system at every question, so a file that
// is deleted or touched shows at once; nothing is cached.
#include "link/Link.h"

#include <algorithm>
#include <map>

#include "database/StreamVersion.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "link/LinkFile.h"
#include "link/LinkModel.h"
#include "link/LinkStream.h"
#include "placed/PlacedLinkFacts.h"

namespace hostlink {

namespace {
// First byte of each stream: lets a later version read what this one wrote.
constexpr uint8 kStreamVersion = 1;
// The link's stream gained its placement in version 2.
constexpr uint8 kLinkStreamVersion = 2;

// Runs in both directions, so the order of the calls is the stored layout: page, layer count, name
// and visibility pairs, policy byte, profile. A read that fails may leave `p` partly changed;
// Link::ReadWrite therefore passes a copy and drops it on failure.
void XferPlacement(IQRStream* s, hostplaced::Placement& p) {
  s->XferInt32(p.page);
  uint32 count = uint32(p.layers.size());
  s->XferInt32(count);
  if (!s->IsOk()) return;
  if (s->IsReading()) {
    // The count comes from the stream, so the allocation is capped before the count is judged. A
    // count of 70000 makes 65536 names, the next test sees 70000 > 65536 and the stream fails;
    // exactly 65536 still passes.
    std::vector<std::string> names(std::min<uint32>(count, 1u << 16));
    if (count > names.size()) {
      s->SetFailure(StreamState::kCorrupt, "at most 65536 layer settings");
      return;
    }
    // The pairs gather in a separate map, so a stream that breaks off midway does not replace
    // p.layers. A name stored twice keeps its last visibility.
    std::map<std::string, bool> layers;
    for (std::string& name : names) {
      bool visible = false;
      XferString(s, name);
      s->XferBool(visible);
      layers[name] = visible;
    }
    if (s->IsOk()) p.layers = std::move(layers);
  } else {
    // The map's keys are const while the transfer calls take references they may write to, hence
    // the local copies.
    for (auto& [name, visible] : p.layers) {
      std::string n = name;
      bool v = visible;
      XferString(s, n);
      s->XferBool(v);
    }
  }
  uint8 policy = uint8(p.cmykProfiles);
  s->XferByte(policy);
  XferString(s, p.profile);
  // The page was read first but is judged here with the policy. The policy is compared as a plain
  // byte before the cast, so no value outside the enumeration reaches p.cmykProfiles; page 0 is
  // refused too.
  if (s->IsReading() && s->IsOk()) {
    if (policy > uint8(hostplaced::CmykProfilePolicy::kHonor) || p.page < 1 ||
        p.page > hostplaced::kMaxPlacedPage) {
      s->SetFailure(StreamState::kCorrupt, "a placement (page 1 or more, a CMYK policy 0 or 1)");
      return;
    }
    p.cmykProfiles = hostplaced::CmykProfilePolicy(policy);
  }
}

// The facts carry no version byte of their own: adding, removing or reordering a field changes the
// layout that kStreamVersion stands for in LinkResource::ReadWrite.
void XferFacts(IQRStream* s, LinkResourceFacts& f) {
  XferOptional(s, f.pixelWidth);
  XferOptional(s, f.pixelHeight);
  XferOptional(s, f.bitsPerChannel);
  XferOptional(s, f.colorSpace);
  XferOptional(s, f.ppiX);
  XferOptional(s, f.ppiY);
  XferOptional(s, f.iccProfile);
  XferOptional(s, f.spotCount);
  XferOptional(s, f.pageCount);
  XferStrings(s, f.neededFonts);
  XferStrings(s, f.suppliedFonts);
}
}  // namespace

// ---- LinkResource ---------------------------------------------------------------------------------

std::optional<std::filesystem::path> LinkResource::ResolvedFile() const {
  // URL and embedded resources have no file. The empty answer here is what makes GetFileTime and
  // GetFileSize give -1 and GetFile give kFalse for them.
  if (fAccess != kFileAccess) return std::nullopt;
  return ResolveLinkPath(GetBoss() ? GetBoss()->GetDataBase() : nullptr, fPath);
}

// A URL's state is the one last set or read from the stream; nothing is fetched here. A file's
// state is worked out anew and is kUnresolvable, kAvailable or kMissing, so kInaccessible comes
// only from a URL.
ILinkResource::State LinkResource::GetState() const {
  switch (fAccess) {
    case kEmbeddedAccess:
      return kAvailable;
    case kURLAccess:
      return State(fURLState);
    default:
      break;
  }
  std::optional<std::filesystem::path> file = ResolvedFile();
  if (!file) return kUnresolvable;
  return ReadFileFacts(*file) ? kAvailable : kMissing;
}

FileReader::Failure LinkResource::GetFileFailure() const {
  std::optional<std::filesystem::path> file = ResolvedFile();
  return file ? CheckLinkedFile(*file) : FileReader::Failure{};
}

std::shared_ptr<const hostplaced::PlacedFileFacts> LinkResource::ReadContent() const {
  if (fAccess != kFileAccess) return nullptr;
  std::optional<std::filesystem::path> file = ResolvedFile();
  return file ? hostplaced::PlacedFileCache::Shared().Facts(*file) : nullptr;
}

// Facts read from the file win over the stated ones. If the file is missing, or there is none,
// `out` gets fFacts and the answer is kFactsStated; if it is there but cannot be read, `out` gets
// the same fFacts but the answer is kFactsUnreadable.
ILinkResource::FactsSource LinkResource::GetFileFacts(LinkResourceFacts* out) const {
  std::shared_ptr<const hostplaced::PlacedFileFacts> content = ReadContent();
  if (content && content->Readable()) {
    if (out) *out = hostplaced::LinkFactsOf(*content);
    return kFactsFromFile;
  }
  if (out) *out = fFacts;
  return content && !content->Missing() ? kFactsUnreadable : kFactsStated;
}

// Gives a reason under the same condition that makes GetFileFacts answer kFactsUnreadable; a
// missing file yields an empty string, since GetState already reports it.
WideString LinkResource::GetUnreadableReason() const {
  std::shared_ptr<const hostplaced::PlacedFileFacts> content = ReadContent();
  if (!content || content->Readable() || content->Missing()) return WideString();
  return WideString(content->reason);
}

WideString LinkResource::GetName(bool16 shortName) const {
  if (fAccess == kEmbeddedAccess) return WideString();
  if (fAccess == kURLAccess) return WideString(fPath);
  // The short name is cut from the stored path without resolving it, so it is available even when
  // the long form has to fall back to fPath.
  if (shortName) return WideString(std::filesystem::path(fPath).filename().string());
  std::optional<std::filesystem::path> file = ResolvedFile();
  return WideString(file ? file->string() : fPath);
}

URI LinkResource::GetURI() const {
  if (fAccess == kURLAccess) return URI(fPath);
  std::optional<std::filesystem::path> file = ResolvedFile();
  return file ? URI::FromFile(*file) : URI();
}

bool16 LinkResource::GetFile(QLFile* out) const {
  std::optional<std::filesystem::path> file = ResolvedFile();
  if (!file) return kFalse;
  if (out) *out = QLFile(*file);
  return kTrue;
}

WideString LinkResource::GetFileType() const {
  if (fAccess == kEmbeddedAccess) return WideString();
  if (std::optional<std::filesystem::path> file = ResolvedFile()) return WideString(DetectFileType(*file));
  // A URL (or an unresolvable path) can only be judged by its name.
  std::string name = fPath;
  // A query or fragment would spoil the extension: "pic.png?v=1.2" would give ".2", but cut at the
  // "?" it gives ".png".
  if (size_t cut = name.find_first_of("?#"); cut != std::string::npos) name.resize(cut);
  return WideString(FileTypeOfExtension(std::filesystem::path(name).extension().string()));
}

int64 LinkResource::GetFileTime() const {
  std::optional<std::filesystem::path> file = ResolvedFile();
  std::optional<FileFacts> facts = file ? ReadFileFacts(*file) : std::nullopt;
  // Link::GetStatus skips the comparison for a negative recorded time, so a -1 recorded from here
  // means that no time is expected.
  return facts ? facts->modifiedTime : -1;
}

int64 LinkResource::GetFileSize() const {
  std::optional<std::filesystem::path> file = ResolvedFile();
  std::optional<FileFacts> facts = file ? ReadFileFacts(*file) : std::nullopt;
  return facts ? facts->size : -1;
}

void LinkResource::Set(AccessKind access, std::string path, State urlState, LinkResourceFacts facts) {
  // PreDirty comes before the first assignment, here and in the other setters, while the old
  // values still stand.
  PreDirty();
  fAccess = access;
  fPath = std::move(path);
  fURLState = access == kURLAccess ? urlState : kUnknown;
  fFacts = std::move(facts);
}

// Unlike Set, this keeps fFacts: after a relink GetFileFacts still falls back to the facts stated
// earlier when the new file cannot be read.
void LinkResource::SetAddress(AccessKind access, std::string path, State urlState) {
  PreDirty();
  fAccess = access;
  fPath = std::move(path);
  fURLState = access == kURLAccess ? urlState : kUnknown;
}

// Works on copies and assigns the members only after the whole stream was read and the ranges
// checked, so a failed read leaves the resource as it was. Writing ends at the IsReading test.
void LinkResource::ReadWrite(IQRStream* s, ImplementationID) {
  if (!hostdb::XferStreamVersion(s, kStreamVersion, "link resource")) return;
  int32 access = fAccess;
  int32 urlState = fURLState;
  std::string path = fPath;
  LinkResourceFacts facts = fFacts;
  s->XferInt32(access);
  XferString(s, path);
  s->XferInt32(urlState);
  XferFacts(s, facts);
  if (!s->IsReading() || !s->IsOk()) return;
  if (access < kFileAccess || access > kEmbeddedAccess) {
    s->SetFailure(StreamState::kCorrupt, "a link access kind 0 to 2");
    return;
  }
  if (urlState < kAvailable || urlState > kInaccessible) {
    s->SetFailure(StreamState::kCorrupt, "a link resource state 0 to 4");
    return;
  }
  fAccess = access;
  fPath = std::move(path);
  fURLState = urlState;
  fFacts = std::move(facts);
}

// ---- Link -----------------------------------------------------------------------------------------

UIDList Link::GetChildLinks() const {
  // The database is set on a copy at each call, so the list handed out belongs to the link's
  // present database whatever fChildren holds.
  UIDList list = fChildren;
  list.SetDataBase(GetBoss() ? GetBoss()->GetDataBase() : nullptr);
  return list;
}

// Asks the resource's state first, then how it is accessed, and compares recorded values only for
// files. A link without a resource counts as missing, and a URL is out of date purely by its flag.
ILink::Status Link::GetStatus() const {
  IDataBase* db = GetBoss() ? GetBoss()->GetDataBase() : nullptr;
  InterfacePtr<ILinkResource> res = QueryResource(db, fResource);
  if (!res) return kLinkMissing;
  switch (res->GetState()) {
    case ILinkResource::kMissing:
    case ILinkResource::kUnresolvable:
    case ILinkResource::kInaccessible:
      return kLinkMissing;
    default:
      break;
  }
  switch (res->GetAccessKind()) {
    case ILinkResource::kEmbeddedAccess:
      return kLinkEmbedded;
    case ILinkResource::kURLAccess:
      return fURLModified ? kLinkOutOfDate : kLinkNormal;
    default:
      break;
  }
  std::optional<std::filesystem::path> file = AsImpl(res.get())->ResolvedFile();
  std::optional<FileFacts> facts = file ? ReadFileFacts(*file) : std::nullopt;
  // The file went away between the two reads.
  if (!facts) return kLinkMissing;
  // Any difference counts, not just a newer file: with 200 recorded, a file of time 100 is out of
  // date as well. A negative recorded value switches off its own comparison, so the size can still
  // decide when no time is recorded.
  if (fRecordedTime >= 0 && facts->modifiedTime != fRecordedTime) return kLinkOutOfDate;
  if (fRecordedSize >= 0 && facts->size != fRecordedSize) return kLinkOutOfDate;
  return kLinkNormal;
}

// Leaves the children and the placement alone; they have their own setters.
void Link::Set(Type type, UID resource, UID object, UID parent, int64 recordedTime, int64 recordedSize,
               bool urlModified) {
  PreDirty();
  fType = type;
  fResource = resource;
  fObject = object;
  fParent = parent;
  fRecordedTime = recordedTime;
  fRecordedSize = recordedSize;
  fURLModified = urlModified;
}

// Sets this side only: the fParent of each child is not touched, so the caller has to keep both
// directions in step.
void Link::SetChildren(const UIDList& children) {
  PreDirty();
  fChildren = children;
}

void Link::SetObject(UID object) {
  PreDirty();
  fObject = object;
}

// Replaces all three values together. To clear just the URL flag, a caller passes the present time
// and size back, as DocLinkManager does for URL resources.
void Link::SetRecorded(int64 time, int64 size, bool urlModified) {
  PreDirty();
  fRecordedTime = time;
  fRecordedSize = size;
  fURLModified = urlModified;
}

void Link::SetPlacement(hostplaced::Placement placement) {
  PreDirty();
  fPlacement = std::move(placement);
}

// Like the resource's ReadWrite, fills copies first, placement included, and takes them over only
// when the stream is good and the type is in range.
void Link::ReadWrite(IQRStream* s, ImplementationID) {
  if (!hostdb::XferStreamVersion(s, kLinkStreamVersion, "link")) return;
  int32 type = fType;
  UID resource = fResource, object = fObject, parent = fParent;
  UIDList children = fChildren;
  int64 time = fRecordedTime, size = fRecordedSize;
  bool urlModified = fURLModified;
  hostplaced::Placement placement = fPlacement;
  s->XferInt32(type);
  s->XferReference(resource);
  s->XferReference(object);
  s->XferReference(parent);
  children.ReadWriteXferObject(s);
  s->XferInt64(time);
  s->XferInt64(size);
  s->XferBool(urlModified);
  XferPlacement(s, placement);
  if (!s->IsReading() || !s->IsOk()) return;
  if (type < kPlacedFileLink || type > kChildLink) {
    s->SetFailure(StreamState::kCorrupt, "a link type 0 to 3");
    return;
  }
  fType = type;
  fResource = resource;
  fObject = object;
  fParent = parent;
  fChildren = std::move(children);
  fRecordedTime = time;
  fRecordedSize = size;
  fURLModified = urlModified;
  fPlacement = std::move(placement);
}

// ---- Look-ups -------------------------------------------------------------------------------------

InterfacePtr<ILink> QueryLink(IDataBase* db, UID uid) {
  // The class test is what makes the cast below valid; a UID of another class gives nil. A nil
  // database is accepted, so callers without a boss need no test of their own.
  if (!db || !uid.IsValid() || db->GetClass(uid) != kLinkBoss) return nullptr;
  return InterfacePtr<ILink>(static_cast<ILink*>(db->Instantiate(uid, ILink::kDefaultIID)));
}

InterfacePtr<ILinkResource> QueryResource(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid() || db->GetClass(uid) != kLinkResourceBoss) return nullptr;
  return InterfacePtr<ILinkResource>(
      static_cast<ILinkResource*>(db->Instantiate(uid, ILinkResource::kDefaultIID)));
}

}  // namespace hostlink
