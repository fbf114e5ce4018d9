// Building links from their description and describing them again; the path rules of file links.
#include "link/LinkModel.h"

#include <cmath>
#include <ctime>
#include <set>

#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "link/Link.h"

namespace hostlink {

namespace {

// Turns a LinkSpec into link and resource objects in a database, and reads such objects back into
// a LinkSpec. CreateLink validates the whole tree of child links before it builds anything, so a
// refused spec leaves the database as it was. Building, describing and deleting each recurse from
// a link to its children, and this limit bounds the validating and describing walks. Paths are
// stored as written; they are resolved against the database's folder or re-expressed for another
// file when a link is described. The time functions convert between seconds since 1970 and one
// fixed UTC text form.
constexpr int kMaxChildDepth = 16;

// Ties a spec's URL state to its name and to the state stored on the resource. Normal and modified
// share kAvailable, so the resource alone cannot tell them apart; the link's own modified flag
// does.
struct NamedURLState {
  URLState state;
  std::string_view name;
  ILinkResource::State resourceState;
};
constexpr NamedURLState kURLStates[] = {
    {URLState::kUnknown, "unknown", ILinkResource::kUnknown},
    {URLState::kNormal, "normal", ILinkResource::kAvailable},
    {URLState::kModified, "modified", ILinkResource::kAvailable},
    {URLState::kMissing, "missing", ILinkResource::kMissing},
    {URLState::kInaccessible, "inaccessible", ILinkResource::kInaccessible},
};

struct NamedKind {
  LinkKind kind;
  std::string_view name;
};
constexpr NamedKind kKinds[] = {
    {LinkKind::kFile, "file"},
    {LinkKind::kURL, "url"},
    {LinkKind::kEmbedded, "embedded"},
};

const std::set<std::string_view> kURLSchemes = {"http", "https", "ftp", "ftps"};
// Names are matched exactly, case included: "RGB" passes and "rgb" is refused.
const std::set<std::string_view> kColorSpaces = {"Gray", "RGB", "CMYK", "Lab", "Indexed"};
const std::set<int32> kBitsPerChannel = {1, 2, 4, 8, 16, 32};

// Puts the place before the fault: At("link.path", "contains a NUL character") gives "link.path:
// contains a NUL character".
std::string At(std::string_view where, std::string_view fault) {
  std::string m(where);
  m += ": ";
  m += fault;
  return m;
}

// Returns the first fault found, or an empty string when there is none. Each optional fact is
// checked only when present, so a spec that states no facts passes.
std::string ValidateFacts(const LinkResourceFacts& f, std::string_view where) {
  std::string w(where);
  if (f.pixelWidth && *f.pixelWidth <= 0) return At(w + ".pixelWidth", "must be a positive number of pixels");
  if (f.pixelHeight && *f.pixelHeight <= 0)
    return At(w + ".pixelHeight", "must be a positive number of pixels");
  if (f.bitsPerChannel && !kBitsPerChannel.contains(*f.bitsPerChannel))
    return At(w + ".bitsPerChannel", "must be 1, 2, 4, 8, 16 or 32");
  if (f.colorSpace && !kColorSpaces.contains(*f.colorSpace))
    return At(w + ".colorSpace",
              "unknown colour space \"" + *f.colorSpace + "\" (Gray, RGB, CMYK, Lab or Indexed)");
  // The test is written as a negation of what is allowed, so NaN and infinity are refused along
  // with zero and negative values.
  if (f.ppiX && !(std::isfinite(*f.ppiX) && *f.ppiX > 0))
    return At(w + ".ppiX", "must be a positive resolution");
  if (f.ppiY && !(std::isfinite(*f.ppiY) && *f.ppiY > 0))
    return At(w + ".ppiY", "must be a positive resolution");
  if (f.spotCount && *f.spotCount < 0) return At(w + ".spotCount", "must not be negative");
  if (f.pageCount && *f.pageCount <= 0) return At(w + ".pageCount", "must be a positive number of pages");
  for (size_t i = 0; i < f.neededFonts.size(); ++i)
    if (f.neededFonts[i].empty()) return At(w + ".neededFonts[" + std::to_string(i) + "]", "empty font name");
  for (size_t i = 0; i < f.suppliedFonts.size(); ++i)
    if (f.suppliedFonts[i].empty())
      return At(w + ".suppliedFonts[" + std::to_string(i) + "]", "empty font name");
  return {};
}

// Checks a link before its children and stops at the first fault. The place grows with the
// recursion, so a fault deep in the tree reads like "link.children[0].children[2].path: ...".
std::string Validate(const LinkSpec& spec, std::string_view where, int depth) {
  std::string w(where);
  // The top link has depth 0, so sixteen levels of children below it pass and a seventeenth is
  // refused. Describe applies the same limit, which is why an accepted tree can be read back
  // whole.
  if (depth > kMaxChildDepth) return At(w, "child links nested deeper than 16 levels");
  if (spec.path.find('\0') != std::string::npos) return At(w + ".path", "contains a NUL character");
  switch (spec.kind) {
    case LinkKind::kFile:
      if (spec.path.empty()) return At(w + ".path", "a file link needs a path");
      if (spec.path.find("://") != std::string::npos)
        return At(w + ".path", "\"" + spec.path + "\" is a URL; a file link takes a path");
      break;
    case LinkKind::kURL: {
      URI uri(spec.path);
      if (!uri.IsValid() || !kURLSchemes.contains(uri.GetScheme()))
        return At(w + ".path", "\"" + spec.path + "\" is not an http, https, ftp or ftps URL");
      break;
    }
    // An embedded link may have an empty path, since its content does not come from one.
    case LinkKind::kEmbedded:
      break;
  }
  // Build derives the link's modified flag from this state whatever the kind, so a state let
  // through here would mark a file link as a modified URL.
  if (spec.kind != LinkKind::kURL && spec.urlState != URLState::kUnknown)
    return At(w + ".urlState", "only URL links carry a state");
  // Negative sizes and times have to stay out because Build stores -1 for "not recorded", and
  // Describe treats every negative value that way.
  if (spec.recordedSize && *spec.recordedSize < 0) return At(w + ".size", "must not be negative");
  if (spec.recordedTime && *spec.recordedTime < 0) return At(w + ".modified", "must not be before 1970");
  if (std::string f = ValidateFacts(spec.facts, w + ".facts"); !f.empty()) return f;
  if (spec.placement.page < 1 || spec.placement.page > hostplaced::kMaxPlacedPage)
    return At(w + ".placement.page",
              "must be a page number 1 to " + std::to_string(hostplaced::kMaxPlacedPage));
  if (spec.placement.profile.find('\0') != std::string::npos)
    return At(w + ".placement.profile", "contains a NUL character");
  for (size_t i = 0; i < spec.children.size(); ++i) {
    std::string f = Validate(spec.children[i], w + ".children[" + std::to_string(i) + "]", depth + 1);
    if (!f.empty()) return f;
  }
  return {};
}

ILinkResource::AccessKind AccessOf(LinkKind kind) {
  switch (kind) {
    case LinkKind::kURL:
      return ILinkResource::kURLAccess;
    case LinkKind::kEmbedded:
      return ILinkResource::kEmbeddedAccess;
    default:
      return ILinkResource::kFileAccess;
  }
}

ILinkResource::State ResourceStateOf(URLState state) {
  for (const NamedURLState& s : kURLStates)
    if (s.state == state) return s.resourceState;
  return ILinkResource::kUnknown;
}

// Expects a spec that has passed Validate. The link's UID is made before the children are built
// because each child records it as its parent. An invalid UID from any level is passed up to
// CreateLink, which reports the failure.
UID Build(IDataBase* db, UID item, UID parent, const LinkSpec& spec) {
  UID resUID = db->NewUID(kLinkResourceBoss);
  UID linkUID = db->NewUID(kLinkBoss);
  InterfacePtr<ILinkResource> res = QueryResource(db, resUID);
  InterfacePtr<ILink> link = QueryLink(db, linkUID);
  if (!res || !link) return kInvalidUID;
  AsImpl(res.get())->Set(AccessOf(spec.kind), spec.path, ResourceStateOf(spec.urlState), spec.facts);
  // Having a parent outranks the kind: a URL below another link becomes kChildLink. Its kind is
  // not lost, because the resource keeps the access kind and Describe reads it from there.
  ILink::Type type = parent.IsValid()                   ? ILink::kChildLink
                     : spec.kind == LinkKind::kURL      ? ILink::kURLLink
                     : spec.kind == LinkKind::kEmbedded ? ILink::kEmbeddedLink
                                                        : ILink::kPlacedFileLink;
  // Only a top-level link records the page item; a child gets kInvalidUID and is reached through
  // its parent.
  AsImpl(link.get())
      ->Set(type, resUID, parent.IsValid() ? kInvalidUID : item, parent, spec.recordedTime.value_or(-1),
            spec.recordedSize.value_or(-1), spec.urlState == URLState::kModified);
  UIDList children(db);
  for (const LinkSpec& child : spec.children) {
    UID c = Build(db, item, linkUID, child);
    if (!c.IsValid()) return kInvalidUID;
    children.Append(c);
  }
  AsImpl(link.get())->SetChildren(children);
  if (!spec.placement.IsDefault()) AsImpl(link.get())->SetPlacement(spec.placement);
  return linkUID;
}

// A relative path re-expressed from the folder of `writtenFor`; the path unchanged when it is
// absolute or cannot be resolved.
std::string PathFor(IDataBase* db, const std::string& written, const std::filesystem::path* writtenFor) {
  // Without a target file, as in the two-argument DescribeLink, the path is given back exactly as
  // stored.
  if (!writtenFor || written.empty()) return written;
  if (std::filesystem::path(written).is_absolute()) {
    // A file inside the written file's folder is written relative to it, so that a package's copy
    // reaches the package's own files wherever the package is moved.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(*writtenFor, ec).lexically_normal().parent_path();
    if (ec || folder.empty()) return written;
    // Normalising comes first so that ".." steps cannot hide. With folder "/pkg",
    // "/pkg/x/../../o.png" becomes "/o.png" and then "../o.png", which counts as outside;
    // unnormalised, its relative form would begin with "x" and look inside. An inside file such as
    // "/pkg/Links/a.png" gives "Links/a.png".
    const std::filesystem::path rel = std::filesystem::path(written).lexically_normal().lexically_relative(folder);
    // The empty test has to come first, since an empty path has no first element to look at.
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return written;
    return rel.string();
  }
  // A relative path is relative to the database's folder, so it is made absolute there before
  // being expressed from the new one. With the database in "/a" and the target in "/b",
  // "Links/p.png" becomes "../a/Links/p.png"; unlike the absolute case, leading ".." steps are
  // kept.
  std::optional<std::filesystem::path> resolved = ResolveLinkPath(db, written);
  if (!resolved) return written;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(*writtenFor, ec).lexically_normal().parent_path();
  if (ec) return written;
  std::filesystem::path rel = resolved->lexically_relative(folder);
  // An empty result means that no relative path exists between the two, so the absolute path is
  // written instead.
  return rel.empty() ? resolved->string() : rel.string();
}

// Gives nullopt when the UID is no link, its resource cannot be had, or the depth limit is passed.
// The limit also ends the walk if a child list leads back to an ancestor.
std::optional<LinkSpec> Describe(IDataBase* db, UID uid, int depth, const std::filesystem::path* writtenFor) {
  InterfacePtr<ILink> link = QueryLink(db, uid);
  if (!link || depth > kMaxChildDepth) return std::nullopt;
  InterfacePtr<ILinkResource> res = QueryResource(db, link->GetResourceUID());
  if (!res) return std::nullopt;
  LinkSpec spec;
  switch (res->GetAccessKind()) {
    case ILinkResource::kURLAccess:
      spec.kind = LinkKind::kURL;
      break;
    case ILinkResource::kEmbeddedAccess:
      spec.kind = LinkKind::kEmbedded;
      break;
    default:
      spec.kind = LinkKind::kFile;
  }
  spec.path = spec.kind == LinkKind::kFile ? PathFor(db, res->GetPathAsWritten(), writtenFor)
                                           : res->GetPathAsWritten();
  // Reverses Build's -1: a time that was never recorded stays absent, so the spec passes
  // validation again.
  if (link->GetRecordedTime() >= 0) spec.recordedTime = link->GetRecordedTime();
  if (link->GetRecordedSize() >= 0) spec.recordedSize = link->GetRecordedSize();
  if (spec.kind == LinkKind::kURL) {
    // The flag is asked first because the resource state of a modified URL is the same kAvailable
    // as a normal one. With the flag off, the loop skips the modified row and kAvailable reads as
    // kNormal.
    if (AsImpl(link.get())->IsURLModified()) {
      spec.urlState = URLState::kModified;
    } else {
      ILinkResource::State s = AsImpl(res.get())->GetRecordedURLState();
      for (const NamedURLState& n : kURLStates) {
        if (n.resourceState == s && n.state != URLState::kModified) {
          spec.urlState = n.state;
          break;
        }
      }
    }
  }
  // What the document keeps of the content is the last it knew: the file's own facts while it
  // reads, so that a file that goes missing later still has them.
  LinkResourceFacts known;
  spec.facts = res->GetFileFacts(&known) == ILinkResource::kFactsFromFile ? known : res->GetStatedFacts();
  spec.placement = AsImpl(link.get())->GetPlacement();
  UIDList children = link->GetChildLinks();
  for (UID c : children.UIDs()) {
    // A child that cannot be described is left out, and the rest of the tree is still returned.
    std::optional<LinkSpec> child = Describe(db, c, depth + 1, writtenFor);
    if (child) spec.children.push_back(std::move(*child));
  }
  return spec;
}

}  // namespace

std::string_view URLStateName(URLState state) {
  for (const NamedURLState& s : kURLStates)
    if (s.state == state) return s.name;
  return "unknown";
}

// Returns nullopt for a name not in the table, which a caller can tell apart from "unknown", a
// valid name that gives kUnknown.
std::optional<URLState> URLStateFromName(std::string_view name) {
  for (const NamedURLState& s : kURLStates)
    if (s.name == name) return s.state;
  return std::nullopt;
}

// A kind outside the table is called "file", in line with AccessOf, which treats it as file
// access.
std::string_view LinkKindName(LinkKind kind) {
  for (const NamedKind& k : kKinds)
    if (k.kind == kind) return k.name;
  return "file";
}

std::optional<LinkKind> LinkKindFromName(std::string_view name) {
  for (const NamedKind& k : kKinds)
    if (k.name == name) return k.kind;
  return std::nullopt;
}

std::string ValidateLinkSpec(const LinkSpec& spec, std::string_view where) {
  return Validate(spec, where, 0);
}

// A null database or a faulty spec gives kInvalidParameterError; kFailure means that Build could
// not get its objects. The item is stored as given, without a check. Only success carries a valid
// UID.
CreateResult CreateLink(IDataBase* db, UID item, const LinkSpec& spec, std::string_view where) {
  if (!db) return {kInvalidParameterError, At(where, "no database to hold the link"), kInvalidUID};
  if (std::string fault = ValidateLinkSpec(spec, where); !fault.empty())
    return {kInvalidParameterError, std::move(fault), kInvalidUID};
  UID link = Build(db, item, kInvalidUID, spec);
  if (!link.IsValid())
    return {kFailure, At(where, "the link classes are not defined in this session"), kInvalidUID};
  return {kSuccess, {}, link};
}

std::optional<LinkSpec> DescribeLink(IDataBase* db, UID link) { return Describe(db, link, 0, nullptr); }

std::optional<LinkSpec> DescribeLink(IDataBase* db, UID link, const std::filesystem::path& writtenFor) {
  return Describe(db, link, 0, &writtenFor);
}

std::vector<UID> ListTopLevelLinks(IDataBase* db) {
  std::vector<UID> out;
  if (!db) return out;
  for (UID uid : db->GetUIDsOfClass(kLinkBoss)) {
    InterfacePtr<ILink> link = QueryLink(db, uid);
    // Child links are of the same boss class as top-level ones, so the missing parent is what
    // tells them apart.
    if (link && !link->GetParentLink().IsValid()) out.push_back(uid);
  }
  return out;
}

// Deletes the children first, then the resource, then the link itself. A UID that is no link is
// ignored.
void DeleteLink(IDataBase* db, UID uid) {
  InterfacePtr<ILink> link = QueryLink(db, uid);
  if (!link) return;
  UIDList children = link->GetChildLinks();
  UID resource = link->GetResourceUID();
  // The child list and resource UID have been copied out by now, so the interface is released
  // before the object behind it is deleted.
  link.reset();
  for (UID c : children.UIDs()) DeleteLink(db, c);
  // The class is checked so that a resource UID that is invalid or belongs to some other object
  // deletes nothing.
  if (db->GetClass(resource) == kLinkResourceBoss) db->DeleteUID(resource);
  db->DeleteUID(uid);
}

// A child link is left alone, which keeps the rule set by Build that only top-level links name an
// object.
void SetLinkObject(IDataBase* db, UID uid, UID item) {
  InterfacePtr<ILink> link = QueryLink(db, uid);
  if (link && !link->GetParentLink().IsValid()) AsImpl(link.get())->SetObject(item);
}

// Writes UTC, so 0 gives "1970-01-01T00:00:00Z", the form ParseLinkTime reads. The result is empty
// when the time cannot be broken down into a date.
std::string FormatLinkTime(int64 seconds) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::optional<int64> ParseLinkTime(std::string_view text) {
  // Exactly YYYY-MM-DDTHH:MM:SSZ.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  // Gives -1 when any character is not a digit. That lies below every lower bound tested next, so
  // signs and blanks are refused without a test of their own.
  auto num = [&](size_t at, size_t len) -> int {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  int year = num(0, 4), month = num(5, 2), day = num(8, 2), hour = num(11, 2), minute = num(14, 2),
      second = num(17, 2);
  // A first, coarse check: day 31 passes for every month here, and the round trip below settles
  // the month's real length. A leap second written as 60 is refused.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC; mktime would shift the result by the local time zone.
  std::time_t t = timegm(&tm);
  // timegm moves 29 February of a common year into March: such a date is refused.
  std::tm back{};
  // Converting back catches each day its month lacks: 31 April returns as 1 May, so the day
  // differs, while 2024-02-29 comes back unchanged.
  if (!gmtime_r(&t, &back) || back.tm_mday != day || back.tm_mon != month - 1) return std::nullopt;
  return int64(t);
}

// Works on the text of the path, so the file need not exist and symbolic links are not followed.
// For a database in "/a", "Links/../p.png" gives "/a/p.png". An absolute path needs no database; a
// relative one gives nullopt without a database that has a file.
std::optional<std::filesystem::path> ResolveLinkPath(IDataBase* db, std::string_view pathAsWritten) {
  if (pathAsWritten.empty()) return std::nullopt;
  std::filesystem::path written{std::string(pathAsWritten)};
  if (written.is_absolute()) return written.lexically_normal();
  if (!db) return std::nullopt;
  QLFile dbFile = db->GetSysFile();
  if (dbFile.IsEmpty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(dbFile.GetPath(), ec).parent_path();
  if (ec) return std::nullopt;
  return (folder / written).lexically_normal();
}

}  // namespace hostlink
