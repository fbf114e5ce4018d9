// The host's own script objects and their providers: the application (its name, version, documents,
// books, and opening files), documents (name, file, closing) and books with their contents.
#include <filesystem>

#include "book/BookModel.h"
#include "database/DataBaseManager.h"
#include "document/DocumentModel.h"
#include "host/BookIDs.h"
#include "host/HostIDs.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IScriptProvider.h"
#include "host/IScriptRequestUtils.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "script/ScriptInternals.h"

namespace hostscript {
namespace {

// The answers to the application's name and version properties. Scripts can read them but not set
// them.
constexpr const char* kApplicationName = "Quillane";
constexpr const char* kApplicationVersion = "1.0";

// Whether the object's database is still open with this very boss at its root. A closed database
// is destroyed, and another may be made at its address, so its pointer alone proves nothing.
bool IsRootOfOpenDataBase(const IQRUnknown* object) {
  IQRBoss* boss = GetBossOf(object);
  IDataBase* db = boss ? boss->GetDataBase() : nullptr;
  // The manager is asked about the pointer before anything is called through it, because the
  // database may already be destroyed.
  if (!db || !hostdb::DataBaseManager::Get().IsOpen(db)) return false;
  // Bosses are compared rather than interface pointers, since one boss can be reached through
  // several interfaces. A new database at the old address has a different root boss and so fails
  // the test.
  InterfacePtr<IQRUnknown> root(db->Instantiate(db->GetRootUID(), kBossInfoIID));
  return root && GetBossOf(root.get()) == boss;
}

// Whether an entry boss still belongs to an open book.
bool IsInOpenDataBase(const IQRUnknown* object) {
  IQRBoss* boss = GetBossOf(object);
  IDataBase* db = boss ? boss->GetDataBase() : nullptr;
  if (!db || !hostdb::DataBaseManager::Get().IsOpen(db)) return false;
  // Like the root test, but asks for the boss's own UID: an entry is not the root of its book's
  // database. An entry whose UID no longer leads to the same boss counts as gone.
  InterfacePtr<IQRUnknown> same(db->Instantiate(boss->GetUID(), kBossInfoIID));
  return same && GetBossOf(same.get()) == boss;
}

// Refuses an attempt to set a property. Without the request utilities the plain error code is
// still returned, so the set never passes for a success.
ErrorCode ReadOnly(IScriptRequestData* data, ScriptID code) {
  InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
  return utils ? utils->ReportReadOnly(data, code) : kReadOnlyScriptPropertyError;
}

// Returns a queried reference that the caller must release; the callers here put it straight into
// an InterfacePtr. The result is null when the object is null or has no script interface.
IScript* ScriptOf(const IQRUnknown* object) {
  return object ? static_cast<IScript*>(object->QueryInterface(kScriptIID)) : nullptr;
}

// ---- script objects ----------------------------------------------------------------------------------

// The host's objects are not stored with their bosses (a document file holds no script data of the
// host's), so they derive from the interface rather than from CScript.
class HostScript : public CQRUnknown<IScript> {
 public:
  using CQRUnknown::CQRUnknown;
  // Nothing to store: each class answers its own fixed type in GetObjectType.
  void SetObjectType(ScriptID, const ScriptInfo&) override {}
  // Depends on the derived class's HasBeenDeleted, so a closed document or book gives null instead
  // of a dangling database. The leading :: is needed because this member hides the global function
  // of the same name.
  IDataBase* GetDataBase(const ScriptInfo& context) const override {
    return HasBeenDeleted(context) ? nullptr : ::GetDataBase(this);
  }
  // The default parent is the application, which suits documents and books. The application itself
  // and book contents override it.
  IQRUnknown* QueryParent(IID iid, const ScriptInfo&) const override {
    InterfacePtr<IScript> app(QueryApplicationScript());
    return app ? app->QueryInterface(iid) : nullptr;
  }
};

// The root of the script tree. It has no parent, is never reported as deleted, and is the one
// object here addressed by ID form instead of by name.
class ApplicationScript final : public HostScript {
 public:
  using HostScript::HostScript;
  ScriptID GetObjectType(const ScriptInfo&) const override { return ScriptCodes::kApplicationType; }
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo&) const override {
    if (out)
      *out = ScriptObjectSpecifier{ScriptData(), ScriptCodes::kApplicationType, ScriptCodes::kFormByID};
  }
  // The application belongs to no document, so its database is the session's workspace; there is
  // none without a session.
  IDataBase* GetDataBase(const ScriptInfo&) const override {
    ISession* session = GetExecutionContextSession();
    return session ? session->GetWorkspaceDataBase() : nullptr;
  }
  IQRUnknown* QueryParent(IID, const ScriptInfo&) const override { return nullptr; }
  bool16 HasBeenDeleted(const ScriptInfo&) const override { return kFalse; }
};

// Documents and books are named by their names.
template <uint32 kType>
class NamedRootScript : public HostScript {
 public:
  using HostScript::HostScript;
  // The type code is a template argument, so the document and book scripts share everything but
  // their names. The codes passed below have to agree with the types their specifiers state.
  ScriptID GetObjectType(const ScriptInfo&) const override { return ScriptID(kType); }
  // Asked afresh on each call, because a script can hold on to the object after its document or
  // book has been closed.
  bool16 HasBeenDeleted(const ScriptInfo&) const override {
    return IsRootOfOpenDataBase(this) ? kFalse : kTrue;
  }
};

class DocumentScript final : public NamedRootScript<FourCC("docu")> {
 public:
  using NamedRootScript::NamedRootScript;
  // A script object may outlive its document. The name is read only while the document is open;
  // afterwards the specifier keeps its type and form but has an empty name.
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    QRString name;
    if (!HasBeenDeleted(context)) {
      if (InterfacePtr<IDocument> doc(this, kDocumentIID); doc) doc->GetName(&name);
    }
    *out =
        ScriptObjectSpecifier{ScriptData::String(name), ScriptCodes::kDocumentType, ScriptCodes::kFormByName};
  }
};

class BookScript final : public NamedRootScript<FourCC("Book")> {
 public:
  using NamedRootScript::NamedRootScript;
  // Follows the document's pattern: a closed book still gives a specifier, with an empty name.
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    QRString name;
    if (!HasBeenDeleted(context)) {
      if (InterfacePtr<IBookContent> book(this, kBookContentIID); book) name = book->GetBookName();
    }
    *out = ScriptObjectSpecifier{ScriptData::String(name), ScriptCodes::kBookType, ScriptCodes::kFormByName};
  }
};

// A book's content: its parent is the book (the root of the same database).
class BookContentScript final : public HostScript {
 public:
  using HostScript::HostScript;
  ScriptID GetObjectType(const ScriptInfo&) const override { return ScriptCodes::kBookContentType; }
  bool16 HasBeenDeleted(const ScriptInfo&) const override { return IsInOpenDataBase(this) ? kFalse : kTrue; }
  // GetDataBase gives null once the entry is gone, so a deleted content has no parent. Otherwise
  // the root boss of the same database is the book, asked for the wanted interface.
  IQRUnknown* QueryParent(IID iid, const ScriptInfo& context) const override {
    IDataBase* db = GetDataBase(context);
    return db ? db->Instantiate(db->GetRootUID(), iid) : nullptr;
  }
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    QRString name;
    if (!HasBeenDeleted(context)) {
      if (InterfacePtr<IBookContentEntry> entry(this, kBookContentEntryIID); entry)
        name = entry->GetEntryName();
    }
    *out = ScriptObjectSpecifier{ScriptData::String(name), ScriptCodes::kBookContentType,
                                 ScriptCodes::kFormByName};
  }
};

// ---- providers -----------------------------------------------------------------------------------------

class ApplicationScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  // Serves the two read-only texts and leaves every other property to the base provider. A set
  // request is refused before any data is returned.
  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override {
    if (propertyID != ScriptCodes::kNameProperty && propertyID != ScriptCodes::kVersionProperty)
      return RepresentScriptProvider::AccessProperty(propertyID, data, target);
    if (data->IsPropertySet()) return ReadOnly(data, propertyID);
    const char* text = propertyID == ScriptCodes::kNameProperty ? kApplicationName : kApplicationVersion;
    data->AppendReturnData(target, propertyID, ScriptData::String(QRString(text)));
    return kSuccess;
  }

  // Opens a document or a book from the file parameter and returns its script object. A missing
  // parameter, an unusable one and a refused opening are reported separately, each falling back to
  // a bare error code where the request utilities are needed but absent.
  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override {
    if (methodID != ScriptCodes::kOpenMethod)
      return RepresentScriptProvider::HandleMethod(methodID, data, target);
    ScriptData given;
    InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
    if (data->ExtractRequestData(ScriptCodes::kFileParameter, &given) != kSuccess)
      return utils ? utils->ReportMissingParameter(data, ScriptCodes::kFileParameter)
                   : kMissingScriptParameterError;
    QLFile file;
    // The file may be given as a path text, which the flag lets GetFile convert. A value that
    // cannot become a file is reported as a bad parameter along with the reason.
    if (ErrorCode e = given.GetFile(&file, ScriptData::kFileFromPath); e != kSuccess)
      return utils ? utils->ReportBadParameter(data, ScriptCodes::kFileParameter, e) : e;
    InterfacePtr<IScript> opened;
    // The extension alone decides, compared exactly: "a.qbook" is opened as a book, while
    // "a.QBOOK" or a name without an extension goes to the document opener.
    if (file.GetPath().extension() == ".qbook") {
      IBookContent* book = nullptr;
      const hostbook::BookStatus st = hostbook::OpenBook(file, &book);
      // Held before the status is checked, so a reference that came back is released on the
      // refusing path too. It also keeps the book alive while its script interface is queried.
      InterfacePtr<IBookContent> held(book);
      if (!st.ok() || !held) return Refused(data, st.code, st.message);
      opened.reset(ScriptOf(held));
    } else {
      IDocument* doc = nullptr;
      const hostdoc::DocStatus st = hostdoc::OpenDocument(file, hostdoc::OpenMode::kNormal, &doc);
      // The same holding pattern as for books, for the same reasons.
      InterfacePtr<IDocument> held(doc);
      if (!st.ok() || !held) return Refused(data, st.code, st.message);
      opened.reset(ScriptOf(held));
    }
    // Filed under the method's ID, which marks it as the method's result and not a property's
    // value.
    data->AppendReturnData(target, methodID, ScriptData::Object(opened.get()));
    return kSuccess;
  }

  // Lists the open documents or books, as the desired type asks. With no session the answer is an
  // empty list and success, not an error.
  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript*, ScriptObjectList* objects) override {
    ISession* session = GetExecutionContextSession();
    if (!session) return kSuccess;
    if (data->GetDesiredType() == ScriptCodes::kDocumentType) {
      // The document list hangs on the application boss, whereas the book list below is an
      // interface of the session itself.
      InterfacePtr<IQRUnknown> app(session->QueryApplication());
      InterfacePtr<IDocumentList> list(app.get(), kDocumentListIID);
      // The list is tested inside the loop condition, so a missing list simply yields no objects.
      for (int32 i = 0; list && i < list->GetDocCount(); ++i) {
        InterfacePtr<IDocument> doc(list->QueryNthDoc(i));
        // An object without a script interface is left out, so the result can be shorter than the
        // document count. The reference moves into the result list.
        if (InterfacePtr<IScript> s(ScriptOf(doc)); s) objects->push_back(std::move(s));
      }
      return kSuccess;
    }
    if (data->GetDesiredType() == ScriptCodes::kBookType) {
      // A missing book list or a book without a script interface is passed over in the same way as
      // for documents.
      InterfacePtr<IBookList> books(session, kBookListIID);
      for (int32 i = 0; books && i < books->GetBookCount(); ++i) {
        InterfacePtr<IBookContent> book(books->QueryNthBook(i));
        if (InterfacePtr<IScript> s(ScriptOf(book)); s) objects->push_back(std::move(s));
      }
      return kSuccess;
    }
    // The application lists only documents and books; a request for another type is an error,
    // unlike an empty list.
    return kScriptPropertyNotFoundError;
  }

 private:
  // Passes on the opener's message and code. The callers also come here when the status was good
  // but no object came back; kSuccess is then turned into kFailure so that the script sees an
  // error.
  static ErrorCode Refused(IScriptRequestData* data, ErrorCode code, const std::string& message) {
    data->SetErrorText(message);
    return code == kSuccess ? kFailure : code;
  }
};

class DocumentScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override {
    InterfacePtr<IDocument> doc(target, kDocumentIID);
    const bool served =
        propertyID == ScriptCodes::kNameProperty || propertyID == ScriptCodes::kFilePathProperty;
    // Properties not served here go to the base provider before the document is checked, so they
    // do not depend on the target being a document.
    if (!served) return RepresentScriptProvider::AccessProperty(propertyID, data, target);
    // Checked before the read-only refusal: setting the name on a target that is no document
    // reports an invalid object, not a read-only property.
    if (!doc) return kInvalidScriptObjectError;
    if (data->IsPropertySet()) return ReadOnly(data, propertyID);
    if (propertyID == ScriptCodes::kNameProperty) {
      QRString name;
      doc->GetName(&name);
      data->AppendReturnData(target, propertyID, ScriptData::String(name));
    } else {
      data->AppendReturnData(target, propertyID, ScriptData::File(doc->GetFile()));
    }
    return kSuccess;
  }

  // Serves closing and leaves other methods to the base. A failed close passes on its message, and
  // the status code is returned in either case.
  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override {
    if (methodID != ScriptCodes::kCloseMethod)
      return RepresentScriptProvider::HandleMethod(methodID, data, target);
    InterfacePtr<IDocument> doc(target, kDocumentIID);
    if (!doc) return kInvalidScriptObjectError;
    // The method's own reference is dropped before closing, so that CloseDocument does not meet a
    // reference held here. From then on the raw pointer is borrowed and relies on the document
    // being held elsewhere. After the call neither it nor the target is used again.
    IDocument* raw = doc.get();
    doc.reset();
    const hostdoc::DocStatus st = hostdoc::CloseDocument(raw);
    if (!st.ok()) data->SetErrorText(st.message);
    return st.code;
  }
};

// One provider for two kinds of target: books and their contents. It tells them apart by the
// interface the target has, not by its type code.
class BookScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override {
    const bool served =
        propertyID == ScriptCodes::kNameProperty || propertyID == ScriptCodes::kFilePathProperty;
    if (!served) return RepresentScriptProvider::AccessProperty(propertyID, data, target);
    // Refused before the target is looked at, since name and file are read-only for books and
    // contents alike.
    if (data->IsPropertySet()) return ReadOnly(data, propertyID);
    // A book is tried first and a content second; a target that is neither falls through to the
    // invalid-object error at the end.
    if (InterfacePtr<IBookContent> book(target, kBookContentIID); book) {
      data->AppendReturnData(target, propertyID,
                             propertyID == ScriptCodes::kNameProperty
                                 ? ScriptData::String(book->GetBookName())
                                 : ScriptData::File(book->GetBookFile()));
      return kSuccess;
    }
    if (InterfacePtr<IBookContentEntry> entry(target, kBookContentEntryIID); entry) {
      // The result of GetEntryFile is deliberately dropped. If it fills nothing in, the file
      // property answers the default-constructed file, and the name property, which does not need
      // the file, still works.
      QLFile file;
      (void)entry->GetEntryFile(&file);
      data->AppendReturnData(target, propertyID,
                             propertyID == ScriptCodes::kNameProperty
                                 ? ScriptData::String(entry->GetEntryName())
                                 : ScriptData::File(file));
      return kSuccess;
    }
    return kInvalidScriptObjectError;
  }

  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override {
    if (methodID != ScriptCodes::kCloseMethod)
      return RepresentScriptProvider::HandleMethod(methodID, data, target);
    // Closing needs the book interface, so a target without it is answered with an invalid-object
    // error.
    InterfacePtr<IBookContent> book(target, kBookContentIID);
    if (!book) return kInvalidScriptObjectError;
    IBookContent* raw = book.get();
    // As with documents, the local reference goes before the close, and the raw pointer is not
    // touched afterwards.
    book.reset();
    const hostbook::BookStatus st = hostbook::CloseBook(raw);
    if (!st.ok()) data->SetErrorText(st.message);
    return st.code;
  }

  // Lists a book's contents as script objects, in the order of the content manager. Other types
  // are refused, while a parent without a content manager gives an empty list and success.
  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override {
    if (data->GetDesiredType() != ScriptCodes::kBookContentType) return kScriptPropertyNotFoundError;
    InterfacePtr<IBookContentMgr> entries(parent, kBookContentMgrIID);
    IDataBase* db = ::GetDataBase(entries.get());
    for (int32 i = 0; entries && db && i < entries->GetEntryCount(); ++i) {
      // The entries are kept as UIDs, so each is instantiated from the book's own database,
      // directly through its script interface. Taking it into an InterfacePtr releases it again if
      // it is not added to the list.
      InterfacePtr<IScript> s(static_cast<IScript*>(db->Instantiate(entries->GetEntryUID(i), kScriptIID)));
      if (s) objects->push_back(std::move(s));
    }
    return kSuccess;
  }
};

// Fills the set in three steps: the implementations under their IDs, new bosses for the three
// providers, and script interfaces added to existing bosses. An ID used in the later steps must
// have its implementation pushed here as well.
void DefineHostScriptObjects(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(
      MakeHostImplementation<ApplicationScript>(kApplicationScriptImpl, "kApplicationScriptImpl"));
  set.implementations.push_back(
      MakeHostImplementation<DocumentScript>(kDocumentScriptImpl, "kDocumentScriptImpl"));
  set.implementations.push_back(MakeHostImplementation<BookScript>(kBookScriptImpl, "kBookScriptImpl"));
  set.implementations.push_back(
      MakeHostImplementation<BookContentScript>(kBookContentScriptImpl, "kBookContentScriptImpl"));
  set.implementations.push_back(MakeHostImplementation<ApplicationScriptProvider>(
      kApplicationScriptProviderImpl, "kApplicationScriptProviderImpl"));
  set.implementations.push_back(MakeHostImplementation<DocumentScriptProvider>(
      kDocumentScriptProviderImpl, "kDocumentScriptProviderImpl"));
  set.implementations.push_back(
      MakeHostImplementation<BookScriptProvider>(kBookScriptProviderImpl, "kBookScriptProviderImpl"));
  // Each provider gets a boss of its own, with an empty third field and the script provider as its
  // one interface.
  set.classes.push_back({kApplicationScriptProviderBoss,
                         "kApplicationScriptProviderBoss",
                         {},
                         {{kScriptProviderIID, kApplicationScriptProviderImpl}}});
  set.classes.push_back({kDocumentScriptProviderBoss,
                         "kDocumentScriptProviderBoss",
                         {},
                         {{kScriptProviderIID, kDocumentScriptProviderImpl}}});
  set.classes.push_back({kBookScriptProviderBoss,
                         "kBookScriptProviderBoss",
                         {},
                         {{kScriptProviderIID, kBookScriptProviderImpl}}});
  // The application, document, book and book content bosses are defined elsewhere; these add-ins
  // only give them a script interface. ScriptOf and the lookups by kScriptIID above depend on them
  // to find the host's objects.
  set.addIns.push_back({kApplicationBoss, {{kScriptIID, kApplicationScriptImpl}}});
  set.addIns.push_back({kDocBoss, {{kScriptIID, kDocumentScriptImpl}}});
  set.addIns.push_back({kBookBoss, {{kScriptIID, kBookScriptImpl}}});
  set.addIns.push_back({kBookContentBoss, {{kScriptIID, kBookContentScriptImpl}}});
}

// Hands over the function's address, not a finished set. The function is local to this file, so
// this object is the only way it is reached; without it none of these script objects or providers
// would be defined.
const hostkernel::HostDefinitions gHostScriptObjectDefinitions{"script-host-objects",
                                                               &DefineHostScriptObjects};

}  // namespace
}  // namespace hostscript
