// The host-internal way to make and read links: the document loader describes each link of a file
// in a LinkSpec, checks the whole file with ValidateLinkSpec, then builds with CreateLink; the saver
// reads links back with DescribeLink. Not part of host/include: the plug-in never sees it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ErrorCode.h"
#include "host/ILinkResource.h"
#include "host/UID.h"
#include "placed/Placement.h"

class IDataBase;

namespace hostlink {

enum class LinkKind { kFile, kURL, kEmbedded };

// The state a document records for a URL link (nothing is fetched from the network).
enum class URLState { kUnknown, kNormal, kModified, kMissing, kInaccessible };

// The text form used in files ("unknown", "normal", "modified", "missing", "inaccessible").
std::string_view URLStateName(URLState state);
std::optional<URLState> URLStateFromName(std::string_view name);
std::string_view LinkKindName(LinkKind kind);  // "file", "url", "embedded"
std::optional<LinkKind> LinkKindFromName(std::string_view name);

struct LinkSpec {
  LinkKind kind = LinkKind::kFile;
  // A file link: the path as the document writes it, relative to the document's folder (it may climb
  // out with "../") or absolute. A URL link: the URL. An embedded link: a name for the content (may be
  // empty).
  std::string path;
  // Seconds since 1970 UTC and bytes, as recorded when the file was placed or last updated; nullopt
  // when not recorded (that fact then never makes the link out of date).
  std::optional<int64> recordedTime;
  std::optional<int64> recordedSize;
  // URL links only.
  URLState urlState = URLState::kUnknown;
  LinkResourceFacts facts;
  // How the document places the file; a child link keeps the default.
  hostplaced::Placement placement;
  std::vector<LinkSpec> children;

  friend bool operator==(const LinkSpec&, const LinkSpec&) = default;
};

// Checks a spec and its children without building anything. Empty when it is sound, else one message
// that starts with `where` (the place in the file, e.g. "links[2].children[0]") and names the fault.
std::string ValidateLinkSpec(const LinkSpec& spec, std::string_view where);

struct [[nodiscard]] CreateResult {
  ErrorCode code = kSuccess;
  std::string message;
  UID link;
  bool ok() const { return code == kSuccess; }
};
// Creates the link, its resource and its child links (depth first) in `db`, the link naming `item`
// (kInvalidUID for none). A spec that fails ValidateLinkSpec is refused before anything is made.
CreateResult CreateLink(IDataBase* db, UID item, const LinkSpec& spec, std::string_view where);

// The LinkSpec of an existing link (its children included); nullopt when `link` is not a link of `db`.
std::optional<LinkSpec> DescribeLink(IDataBase* db, UID link);
// The same, for writing the document to `writtenFor` (save as, save a copy): relative file paths are
// re-expressed against that file's folder so that they still reach the same files from there
// (absolute paths and URLs stay as they are). A relative path of a database without a file stays.
std::optional<LinkSpec> DescribeLink(IDataBase* db, UID link, const std::filesystem::path& writtenFor);

// The top-level link that names `item` (a placed item has one); kInvalidUID for none.
// Answered from an index kept per database and read again only after a change of a link, so a
// document of many placed items does not list its links for each question, nor after each edit.
UID FindItemLink(IDataBase* db, UID item);

// The links of `db` that are not child links, in the order they were made.
std::vector<UID> ListTopLevelLinks(IDataBase* db);
// Deletes a link with its resource and child links (e.g. when its item is deleted).
void DeleteLink(IDataBase* db, UID link);
// Points the link at another item (e.g. a copied page item).
void SetLinkObject(IDataBase* db, UID link, UID item);

// Seconds since 1970 UTC as "2026-12-27T13:05:00Z", and back (nullopt for any other form).
std::string FormatLinkTime(int64 seconds);
std::optional<int64> ParseLinkTime(std::string_view text);

// How a file link's path resolves: an absolute path stays as it is; a relative one is joined to the
// folder of the document's file and normalised lexically ("a/../b" -> "b"). Nothing is expanded: "~",
// "$HOME" and quotes are ordinary characters. nullopt when the path is relative and the database has
// no file.
std::optional<std::filesystem::path> ResolveLinkPath(IDataBase* db, std::string_view pathAsWritten);

}  // namespace hostlink
