// The link and link-resource implementations. Host-internal: the link area's own files use the
// concrete classes to change what the public interfaces only read.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/FileReader.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/InterfacePtr.h"
#include "placed/PlacedFacts.h"
#include "placed/Placement.h"

class IQRStream;

namespace hostlink {

class LinkResource final : public CQRUnknown<ILinkResource> {
 public:
  explicit LinkResource(IQRBoss* boss) : CQRUnknown(boss) {}

  AccessKind GetAccessKind() const override { return AccessKind(fAccess); }
  State GetState() const override;
  WideString GetName(bool16 shortName) const override;
  URI GetURI() const override;
  std::string GetPathAsWritten() const override { return fPath; }
  bool16 GetFile(QLFile* out) const override;
  WideString GetFileType() const override;
  int64 GetFileTime() const override;
  int64 GetFileSize() const override;
  const LinkResourceFacts& GetStatedFacts() const override { return fFacts; }
  FactsSource GetFileFacts(LinkResourceFacts* out) const override;
  WideString GetUnreadableReason() const override;

  // The recorded URL state (State values); kUnknown for file and embedded resources.
  State GetRecordedURLState() const { return State(fURLState); }
  void Set(AccessKind access, std::string path, State urlState, LinkResourceFacts facts);
  void SetAddress(AccessKind access, std::string path, State urlState);
  // The absolute file a file resource points at (it need not exist); nullopt for URLs, embedded
  // content and relative paths of a database without a file.
  std::optional<std::filesystem::path> ResolvedFile() const;
  // Why a file resource's file cannot be used now ("no such file", "is a directory", "is a FIFO",
  // ...), read from the file system; no failure for a usable file, a URL, embedded content or an
  // unresolvable path (whose state says it all).
  FileReader::Failure GetFileFailure() const;
  // The facts of the resolved file through the placed-file cache; nil for URLs, embedded content
  // and unresolvable paths.
  std::shared_ptr<const hostplaced::PlacedFileFacts> ReadContent() const;

  void ReadWrite(IQRStream* s, ImplementationID impl);

 private:
  int32 fAccess = kFileAccess;
  std::string fPath;
  int32 fURLState = kUnknown;
  LinkResourceFacts fFacts;
};

class Link final : public CQRUnknown<ILink> {
 public:
  explicit Link(IQRBoss* boss) : CQRUnknown(boss) {}

  UID GetResourceUID() const override { return fResource; }
  UID GetObject() const override { return fObject; }
  UID GetParentLink() const override { return fParent; }
  UIDList GetChildLinks() const override;
  Type GetType() const override { return Type(fType); }
  Status GetStatus() const override;
  int64 GetRecordedTime() const override { return fRecordedTime; }
  int64 GetRecordedSize() const override { return fRecordedSize; }
  int64 GetUpdateTime() const override { return fRecordedTime < 0 ? 0 : fRecordedTime; }

  // Whether the document records a URL link as changed since it was placed.
  bool IsURLModified() const { return fURLModified; }
  void Set(Type type, UID resource, UID object, UID parent, int64 recordedTime, int64 recordedSize,
           bool urlModified);
  void SetChildren(const UIDList& children);
  void SetObject(UID object);
  void SetRecorded(int64 time, int64 size, bool urlModified);
  // How the document places the file (the page of a PDF, layer visibility, profiles).
  const hostplaced::Placement& GetPlacement() const { return fPlacement; }
  void SetPlacement(hostplaced::Placement placement);

  void ReadWrite(IQRStream* s, ImplementationID impl);

 private:
  UID fResource;
  UID fObject;
  UID fParent;
  UIDList fChildren;
  int32 fType = kPlacedFileLink;
  int64 fRecordedTime = -1;
  int64 fRecordedSize = -1;
  bool fURLModified = false;
  hostplaced::Placement fPlacement;
};

// The link and resource at these UIDs of `db`; nil when the UID is not one of them. Every link and
// resource boss is built from the two classes above, so AsImpl may be applied to what they answer.
InterfacePtr<ILink> QueryLink(IDataBase* db, UID uid);
InterfacePtr<ILinkResource> QueryResource(IDataBase* db, UID uid);
inline Link* AsImpl(ILink* link) { return static_cast<Link*>(link); }
inline LinkResource* AsImpl(ILinkResource* res) { return static_cast<LinkResource*>(res); }

}  // namespace hostlink
