// The session's documents as programs see them: the open document of a file, the active document,
// documents a program opened for itself, and each document's file handler, which closes it without
// asking the user.
#include <filesystem>
#include <system_error>

#include "document/DocumentModel.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IPackageSessionState.h"
#include "host/ISessionDocList.h"
#include "host/ErrorCode.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// These numbers identify the implementations to the host, and DefineSessionDocuments uses them
// again to attach the interfaces, so they must stay distinct.
constexpr ImplementationID kSessionDocListImpl{3852};
constexpr ImplementationID kPackageSessionStateImpl{3853};
constexpr ImplementationID kDocFileHandlerImpl{3854};

// Gives nil when there is no session, so callers test the result before using it.
InterfacePtr<IDocumentList> Documents() {
  ISession* session = GetExecutionContextSession();
  if (!session) return InterfacePtr<IDocumentList>();
  InterfacePtr<IQRUnknown> application(session->QueryApplication());
  return InterfacePtr<IDocumentList>(application, kDocumentListIID);
}

// Brings different spellings of a path to one form for comparison: "/jobs/a/../b.qdoc" becomes
// "/jobs/b.qdoc" when "/jobs/a" is a plain folder. weakly_canonical resolves links in the part
// that exists and accepts a missing rest, so a target not yet written has a key too. On an error
// it falls back to the absolute path, then to the path as given, and does not throw for file
// system errors.
std::filesystem::path SameFileKey(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(p, ec);
  if (!ec) return key;
  key = std::filesystem::absolute(p, ec);
  return (ec ? p : key).lexically_normal();
}

// The open document that `ref` names, with a reference; nil when it names none.
InterfacePtr<IDocument> OpenDocumentOf(const UIDRef& ref) {
  InterfacePtr<IDocumentList> documents = Documents();
  if (ref.IsNull() || !documents) return InterfacePtr<IDocument>();
  for (int32 i = 0; i < documents->GetDocCount(); ++i) {
    InterfacePtr<IDocument> document(documents->QueryNthDoc(i));
    IDataBase* db = document ? document->GetDocDataBase() : nullptr;
    // The database pointer in `ref` is only compared, never followed; the root UID is asked of the
    // open document's own database. A reference to an already closed document thus finds nothing,
    // and so does one to another object inside an open document.
    if (db && db == ref.GetDataBase() && db->GetRootUID() == ref.GetUID()) return document;
  }
  return InterfacePtr<IDocument>();
}

class SessionDocList final : public hostkernel::CompactUnknown<ISessionDocList> {
 public:
  using CompactUnknown::CompactUnknown;

  bool16 DocumentOpened(IDocument* document) override {
    if (!document) return kFalse;
    return OpenDocumentOf(::GetUIDRef(document)) ? kTrue : kFalse;
  }

  // The caller receives a reference and must release it. Documents that have no file yet are
  // passed over, and null means that no open document matches.
  IDocument* QueryDocumentOfFile(const QLFile& file) const override {
    InterfacePtr<IDocumentList> documents = Documents();
    if (file.IsEmpty() || !documents) return nullptr;
    const std::filesystem::path wanted = SameFileKey(file.GetPath());
    for (int32 i = 0; i < documents->GetDocCount(); ++i) {
      InterfacePtr<IDocument> document(documents->QueryNthDoc(i));
      const QLFile own = document ? document->GetFile() : QLFile();
      // forget hands the reference to the caller; returning the plain pointer would let the
      // InterfacePtr release it on the way out.
      if (!own.IsEmpty() && SameFileKey(own.GetPath()) == wanted) return document.forget();
    }
    return nullptr;
  }

  IDocument* QueryActiveDocument() const override {
    InterfacePtr<IDocumentList> documents = Documents();
    return documents ? documents->QueryActiveDoc() : nullptr;
  }
};

class DocFileHandler final : public hostkernel::CompactUnknown<IDocFileHandler> {
 public:
  using CompactUnknown::CompactUnknown;

  // Acts only on a document in the session's list and leaves the remaining arguments unused. The
  // code from CloseDocument is returned without setting the global error, unlike in SaveCopy.
  ErrorCode Close(const UIDRef& ref, int32, bool16, int32) override {
    InterfacePtr<IDocument> document = OpenDocumentOf(ref);
    if (!document) return kInvalidParameterError;
    return CloseDocument(document.get()).code;
  }

  // The outcome goes both to the caller and to the global error code, including the refusals in
  // WriteCopy. Keeping the checks in a separate function means that none of its early returns can
  // skip this.
  ErrorCode SaveCopy(const UIDRef& ref, const QLFile& target, int32, int32, int32) override {
    const ErrorCode e = WriteCopy(ref, target);
    ErrorUtils::QRSetGlobalErrorCode(e);
    return e;
  }

 private:
  static ErrorCode WriteCopy(const UIDRef& ref, const QLFile& target) {
    InterfacePtr<IDocument> document = OpenDocumentOf(ref);
    if (!document || target.IsEmpty()) return kInvalidParameterError;
    // The copy never replaces the document's own file, nor writes through a link or into a folder.
    const QLFile own = document->GetFile();
    // Keys are compared instead of raw paths, so a relative path or a link leading to the
    // document's own file is caught as well. A document without a file has nothing to compare.
    if (!own.IsEmpty() && SameFileKey(own.GetPath()) == SameFileKey(target.GetPath())) return kInvalidParameterError;
    std::error_code ec;
    // symlink_status looks at the link itself, where status would report the file behind it and
    // let a link pass as a regular file. An existing regular file passes and so does an unused
    // name.
    const auto st = std::filesystem::symlink_status(target.GetPath(), ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) return kInvalidParameterError;
    return SaveACopy(document.get(), target).code;
  }
};

class PackageSessionState final : public hostkernel::CompactUnknown<IPackageSessionState> {
 public:
  using CompactUnknown::CompactUnknown;

  // Null unless `ref` names an open document. The returned pointer carries no reference for the
  // caller to release.
  IDocFileHandler* GetFileHandler(const UIDRef& ref) override {
    if (!OpenDocumentOf(ref)) return nullptr;
    // One handler serves every document; it lives on the session boss, which outlives the caller.
    InterfacePtr<IDocFileHandler> handler(this, kDocFileHandlerIID);
    return handler.get();
  }
  // The class keeps no data of its own, so there is no state to put back.
  void Reset(int32, int32, int32) override {}
};

void DefineSessionDocuments(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SessionDocList>(kSessionDocListImpl, "kSessionDocListImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<PackageSessionState>(
      kPackageSessionStateImpl, "kPackageSessionStateImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocFileHandler>(kDocFileHandlerImpl, "kDocFileHandlerImpl"));
  // The three interfaces are added to the same boss. GetFileHandler depends on this, as it finds
  // the handler by querying from its own object.
  set.addIns.push_back({kSessionBoss,
                        {{kSessionDocListIID, kSessionDocListImpl},
                         {kPackageSessionStateIID, kPackageSessionStateImpl},
                         {kDocFileHandlerIID, kDocFileHandlerImpl}}});
}

const hostkernel::HostDefinitions gSessionDocumentsDefinitions{"session-documents", &DefineSessionDocuments};

}  // namespace
}  // namespace hostdoc
