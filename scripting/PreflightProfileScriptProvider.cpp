// The profiles of the application (the session's list) or of a document as elements of that parent,
// their name and description, and the profile methods: create, delete, duplicate, embed, unembed,
// load from a file, save to a file, update from another profile. Every change goes through the
// facade or the hub, which run the undoable profile commands.
#include "host/CAlert.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IScriptProvider.h"
#include "host/IScriptUtils.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;
namespace codes = PreflightScriptCodes;

// Alerts of the interactive embed and unembed.
constexpr std::string_view kUnembedSameNameAlert = "kSameProfileNameUnembedingNotSaved";
// Shown when an embed would replace a profile whose name the application's list does not have. It
// is translated first, and the embedded profile's name is then put into the text.
constexpr std::string_view kEmbedReplacesUnsavedAlert = "kEmbeddingHasUnembedProfileDoesNotExist";
// The answer of ModalAlert is compared with this number alone, so anything but OK counts as a
// refusal and the method ends with kCancel.
constexpr int16 kOKButton = 1;
constexpr int16 kCancelButton = 2;

// Nil when the utilities are missing or find no document for the object. The callers read nil
// differently: ProfilesOf goes on to the session's list, while EmbedOrUnembed refuses the request.
InterfacePtr<IDocument> DocumentOfScript(const IScript* object, const ScriptInfo& context) {
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  return InterfacePtr<IDocument>(utils ? utils->QueryDocument(object, context) : nullptr);
}

// The parent's profile list: the document's when the parent belongs to one, else the session's.
InterfacePtr<IPreflightProfileManager> ProfilesOf(IScript* parent, const ScriptInfo& context) {
  // A nil document is passed on deliberately rather than treated as an error: it is how the
  // manager is asked for the session's list.
  InterfacePtr<IDocument> document = DocumentOfScript(parent, context);
  InterfacePtr<IPreflightManager> manager = Manager();
  return InterfacePtr<IPreflightProfileManager>(manager ? manager->QueryProfileManager(document) : nullptr);
}

// Reaches the application's list whatever object the request is aimed at. Use it instead of
// ProfilesOf where a document's own list must not be taken, as for profiles named by a string and
// for the results of Duplicate and Load.
InterfacePtr<IPreflightProfileManager> SessionProfiles() {
  InterfacePtr<IPreflightManager> manager = Manager();
  return InterfacePtr<IPreflightProfileManager>(manager ? manager->QueryProfileManagerForDataBase(nullptr)
                                                        : nullptr);
}

// The list a stored profile belongs to (its database's).
InterfacePtr<IPreflightProfileManager> OwnListOf(const IPreflightProfile* profile) {
  // Works from the profile's database and not from a script parent, so it needs no request
  // context. A database whose root is not a document is passed as nullptr, which selects the
  // session's list; a profile without a database has no list at all.
  InterfacePtr<IPreflightManager> manager = Manager();
  IDataBase* db = ::GetDataBase(profile);
  return InterfacePtr<IPreflightProfileManager>(
      manager && db ? manager->QueryProfileManagerForDataBase(RootClassOf(db) == kDocBoss ? db : nullptr)
                    : nullptr);
}

// The index is not checked here: callers pass one that is within the count or that
// FindProfileByName has just returned. They still test the result, because a profile may yield no
// script object.
InterfacePtr<IScript> ProfileObject(IPreflightProfileManager* profiles, int32 index) {
  InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(index));
  return ScriptObjectOf(profile);
}

// Asks the target itself for the profile interface. The result must be tested, since a target that
// is no profile gives nil.
InterfacePtr<IPreflightProfile> ProfileOf(IScript* target) {
  return InterfacePtr<IPreflightProfile>(target, kPreflightProfileIID);
}

// A profile named by a parameter: a string names a profile of the application's list (as stored),
// an object gives its own profile. Nil for anything else.
InterfacePtr<IPreflightProfile> ProfileFromValue(const ScriptData& value) {
  // Only the application's list is searched, even when the request is aimed at a document.
  // Embedding by the name "Print" therefore takes the application's "Print"; a profile stored in a
  // document has to be given as an object.
  if (value.GetType() == ScriptData::kString) {
    InterfacePtr<IPreflightProfileManager> session = SessionProfiles();
    const int32 index = session ? session->FindProfileByName(value.GetQRString()) : -1;
    return InterfacePtr<IPreflightProfile>(index >= 0 ? session->QueryNthProfile(index) : nullptr);
  }
  if (value.GetType() == ScriptData::kObject)
    return InterfacePtr<IPreflightProfile>(
        static_cast<IPreflightProfile*>(value.QueryObject(kPreflightProfileIID)));
  return nullptr;
}

// The checks of a new name, in the order that decides which error a bad name gets.
ErrorCode CheckNewName(const IPreflightProfile* profile, const QRString& name) {
  // Comes first so that the default profile answers with the rename error whatever the new name
  // is, even an empty one.
  if (IsDefaultProfile(profile)) return kPreflightDefaultProfileRenameError;
  if (name.IsEmpty()) return kPreflightProfileNameEmptyError;
  InterfacePtr<IPreflightProfileManager> list = OwnListOf(profile);
  // Looks only in the list the profile is stored in, so a document's profile may share its name
  // with one of the application's.
  if (list && list->FindProfileByName(name) >= 0) return kPreflightProfileNameInUseError;
  const std::u16string& units = name.Units();
  // Refuses a name that starts with an opening bracket or whose first closing bracket is its last
  // character. "[Print" has the bracket at 0 and is refused; in "A[1]" the closing bracket is at 3
  // and the size is 4, so it is refused too; "A[1] B" has it at 3 with a size of 6 and passes.
  const size_t close = units.find(u']');
  if (units.find(u'[') == 0 || (close != std::u16string::npos && close == units.size() - 1))
    return kPreflightProfileNameInvalidError;
  // A name of nothing but white space, such as two spaces, is not empty for the test above, so it
  // is caught here and gets the invalid-name error. White space around other characters is
  // accepted and left in the name.
  const size_t first = units.find_first_not_of(u" \t\r\n\f\v");
  if (first == std::u16string::npos) return kPreflightProfileNameInvalidError;
  // The default profile's name is reserved both as IsDefaultProfileName knows it and as the user
  // sees it translated. The search of the list goes by stored names and would miss the translated
  // form.
  if (IsDefaultProfileName(name) || name == TranslatedKey(preflight::DefaultProfileNameKey()))
    return kPreflightProfileNameInUseError;
  return kSuccess;
}

// Decides whether EmbedOrUnembed may show its alerts. A request without a script engine counts as
// not interactive, so it runs without questions.
bool IsInteractive(const IScriptRequestData* data) {
  IScriptEngine* engine = data->GetRequestContext().engineContext.QueryScriptEngine();
  return engine && engine->IsUserInteractionEnabled();
}

// The file of "kfil": missing and unreadable values give the request utilities' errors.
ErrorCode ReadFile(IScriptRequestData* data, QLFile* out) {
  ScriptData value;
  if (data->ExtractRequestData(codes::kFile, &value) != kSuccess) return MissingParameter(data, codes::kFile);
  // The flag lets a plain path string stand for a file object.
  if (ErrorCode e = value.GetFile(out, ScriptData::kFileFromPath); e != kSuccess)
    return BadParameter(data, codes::kFile, e);
  return kSuccess;
}

// Keeps no state between requests: each one finds its list, profile, facade or hub again. Element
// requests take the list from the parent through ProfilesOf, while property requests and most
// methods start from the target's own profile interface.
class PreflightProfileScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  // ---- elements --------------------------------------------------------------------------------------

  int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    return profiles ? profiles->GetProfileCount() : 0;
  }

  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                            ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    // The index comes from the request, so both ends are checked before the list is asked: with 3
    // profiles, 0 to 2 are accepted and -1 or 3 is "object not found".
    if (!profiles || n < 0 || n >= profiles->GetProfileCount()) return kScriptObjectNotFoundError;
    InterfacePtr<IScript> object = ProfileObject(profiles, n);
    if (!object) return kScriptObjectNotFoundError;
    objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    if (!profiles) return kScriptObjectNotFoundError;
    // The caller's list may already hold objects, so only the growth is compared with the count.
    // With 2 objects before and 3 profiles of which one has no script object, the list ends at 4,
    // the growth is 2 and the request fails; the objects already added stay in the list.
    const size_t before = objects->size();
    const int32 count = profiles->GetProfileCount();
    for (int32 i = 0; i < count; ++i) {
      if (InterfacePtr<IScript> object = ProfileObject(profiles, i)) objects->push_back(std::move(object));
    }
    return objects->size() - before == size_t(count) ? kSuccess : kScriptObjectNotFoundError;
  }

  // By the stored name, exactly as stored (the default profile by its key).
  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override {
    ScriptData requested;
    if (ErrorCode e = data->GetRequestedName(&requested); e != kSuccess) return e;
    QRString name;
    if (ErrorCode e = requested.GetQRString(&name); e != kSuccess) return e;
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    // A missing list and an unknown name both end as -1 and give the same "object not found"
    // answer.
    const int32 index = profiles ? profiles->FindProfileByName(name) : -1;
    if (index < 0) return kScriptObjectNotFoundError;
    InterfacePtr<IScript> object = ProfileObject(profiles, index);
    if (!object) return kScriptObjectNotFoundError;
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }

  // ---- properties ------------------------------------------------------------------------------------

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code != codes::kName && code != codes::kDescription)
      return RepresentScriptProvider::AccessProperty(code, data, target);
    InterfacePtr<IPreflightProfile> profile = ProfileOf(target);
    if (!profile) return kInvalidScriptObjectError;
    if (data->IsPropertyGet()) {
      QRString text = code == codes::kName ? profile->GetName() : profile->GetDescription();
      // The default profile's texts are stored as keys, so a script normally reads their
      // translation. In interchange the stored text is given unchanged, which keeps it independent
      // of the user's language.
      if (!IsInterchange() && IsDefaultProfile(profile)) text = TranslatedKey(text);
      data->AppendReturnData(target, code, ScriptData::String(text));
      return kSuccess;
    }
    // A request that is neither a get nor a set succeeds without doing anything.
    if (!data->IsPropertySet()) return kSuccess;
    ScriptData value;
    if (data->ExtractRequestData(code, &value) != kSuccess) return MissingParameter(data, code);
    // A value that is no string is refused: taking it as an empty text would wipe the description.
    QRString text;
    if (ErrorCode e = value.GetQRString(&text); e != kSuccess)
      return BadParameter(data, code, kInvalidScriptValueError);
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    if (!facade) return kFailure;
    if (code == codes::kName) {
      // The check also covers the default profile, which is why this branch has no lock test of
      // its own as the description has below.
      if (ErrorCode e = CheckNewName(profile, text); e != kSuccess) return e;
      if (text == profile->GetName()) return kSuccess;
      return facade->SetProfileName(::GetUIDRef(profile), text);
    }
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    // An unchanged description returns before the facade is called, so no undoable command is run
    // for it.
    if (text == profile->GetDescription()) return kSuccess;
    return facade->SetProfileDescription(::GetUIDRef(profile), text);
  }

  // ---- methods ---------------------------------------------------------------------------------------

  ErrorCode HandleMethod(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code == ScriptCodes::kCreateMethod) return Create(data, target);
    if (code == ScriptCodes::kDeleteMethod) return Delete(target);
    if (code == codes::kDuplicate) return Duplicate(data, target);
    // Both share one function because they need the same document and the same look at the profile
    // embedded so far.
    if (code == codes::kEmbedProfile || code == codes::kUnembedProfile)
      return EmbedOrUnembed(code, data, target);
    if (code == codes::kLoadProfile) return Load(data, target);
    if (code == codes::kSaveProfile) return Save(data, target);
    if (code == codes::kUpdateProfile) return Update(data, target);
    return RepresentScriptProvider::HandleMethod(code, data, target);
  }

 private:
  static ErrorCode Create(IScriptRequestData* data, IScript* parent) {
    const ScriptInfo& context = data->GetRequestContext();
    // Outside interchange a document cannot be the parent of a new profile, as the facade call
    // below makes session profiles only. Interchange may create one directly in the document's
    // list.
    if (!IsInterchange() && parent->GetObjectType(context) == ScriptCodes::kDocumentType)
      return kInvalidScriptObjectError;
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, context);
    if (!profiles) return kInvalidScriptObjectError;
    // The translated "new profile" name is only the base; the list turns it into one that none of
    // its profiles has.
    const QRString name = profiles->GetUniqueProfileName(TranslatedKey(preflight::NewProfileNameKey()));
    IDataBase* db = parent->GetDataBase(context);
    UID made = kInvalidUID;
    ErrorCode result = kFailure;
    if (IsInterchange()) {
      InterfacePtr<IPreflightUtils> hub = Hub();
      // The application's database is the session's, where the application's profiles live.
      IDataBase* listDB = ::GetDataBase(profiles.get());
      if (hub) result = hub->CreateNewProfile(listDB ? listDB : db, name, QRString(""), kFalse, &made);
      // A UID means something only within its own database, so db must become the very one the
      // profile was made in before the script object is instantiated from it.
      db = listDB ? listDB : db;
    } else {
      InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
      if (facade) result = facade->NewSessionProfile(name, QRString(""), kFalse, &made);
      InterfacePtr<IPreflightProfileManager> session = SessionProfiles();
      // The facade made the profile in the session, so the parent's database is replaced by the
      // session's for the same reason.
      db = ::GetDataBase(session.get());
    }
    if (result != kSuccess) return result;
    // Success without a valid UID is passed on as success, but with no object in the answer.
    if (!made.IsValid()) return kSuccess;
    InterfacePtr<IScript> object = InstantiateScript(db, made);
    data->AppendReturnData(parent, ScriptCodes::kCreateMethod, ScriptData::Object(object.get()));
    return kSuccess;
  }

  static ErrorCode Delete(IScript* target) {
    InterfacePtr<IPreflightProfile> profile = ProfileOf(target);
    if (!profile) return kInvalidScriptObjectError;
    // Only the application's default profile is protected; one stored in a document may be
    // deleted.
    if (IsDefaultProfile(profile) && RootClassOf(::GetDataBase(profile.get())) != kDocBoss)
      return kPreflightDefaultProfileDeleteError;
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    return facade ? facade->DeleteProfile(::GetUIDRef(profile)) : kFailure;
  }

  static ErrorCode Duplicate(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightProfile> profile = ProfileOf(target);
    if (!profile) return kInvalidScriptObjectError;
    InterfacePtr<IPreflightProfileManager> session = SessionProfiles();
    // The copy goes into the application's list even when the source is stored in a document, and
    // its script object is instantiated from this same database.
    IDataBase* db = ::GetDataBase(session.get());
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    if (!facade || !db) return kFailure;
    UID made = kInvalidUID;
    const ErrorCode result = facade->DuplicateProfile(db, ::GetUIDRef(profile), &made);
    if (result != kSuccess || !made.IsValid()) return result;
    InterfacePtr<IScript> copy = InstantiateScript(db, made);
    data->AppendReturnData(target, codes::kDuplicate, ScriptData::Object(copy.get()));
    return kSuccess;
  }

  // The target may be any object that leads to a document. The two directions ask the user in
  // opposite cases: unembedding when the application already has a profile of the embedded one's
  // name, embedding when it has none and the replaced profile would be lost from view.
  static ErrorCode EmbedOrUnembed(ScriptID code, IScriptRequestData* data, IScript* target) {
    InterfacePtr<IDocument> document = DocumentOfScript(target, data->GetRequestContext());
    if (!document) return kInvalidScriptObjectError;
    IDataBase* db = ::GetDataBase(document.get());
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    if (!hub || !facade) return kFailure;
    const bool interactive = IsInteractive(data);
    QRString embeddedName("");
    bool foundInSession = false;
    // The names are needed for the alerts alone, so a request that may not ask skips the search
    // and leaves the name empty and the flag false.
    if (interactive) {
      InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManagerForDocument(document));
      // The first profile of the document's list is taken as the embedded one.
      InterfacePtr<IPreflightProfile> embedded(own && own->GetProfileCount() > 0 ? own->QueryNthProfile(0)
                                                                                 : nullptr);
      if (embedded) {
        embeddedName = embedded->GetName();
        InterfacePtr<IPreflightProfileManager> session(hub->QueryProfileManager(nullptr));
        foundInSession = session && session->FindProfileByName(embeddedName) >= 0;
      }
    }
    if (code == codes::kUnembedProfile) {
      if (interactive && foundInSession &&
          CAlert::ModalAlert(QRString(kUnembedSameNameAlert, QRString::TranslateDuringCall::kNo),
                             QRString("OK"), QRString("Cancel"), QRString(), kOKButton,
                             kCancelButton) != kOKButton)
        return kCancel;
      return facade->UnembedProfile(db, kTrue);
    }
    ScriptData value;
    const bool read = data->ExtractRequestData(codes::kUsing, &value) == kSuccess;
    InterfacePtr<IPreflightProfile> profile = read ? ProfileFromValue(value) : nullptr;
    // Tested before the alert, so the user is not asked about an embed that would be refused
    // anyway.
    if (profile && IsDefaultProfile(profile)) return kPreflightDefaultProfileEmbedError;
    // If the document holds "Print" and the application's list has no "Print", the user must
    // confirm. If the list has it, or the document holds no profile, the embed goes on without a
    // question.
    if (profile && interactive && !foundInSession && !embeddedName.IsEmpty()) {
      // The text has to be translated at once, because the name can only be put into the
      // translated message and not into its key. Once filled in, it is marked as not translatable
      // so that it is not taken for a key again.
      QRString message(kEmbedReplacesUnsavedAlert, QRString::TranslateDuringCall::kYes);
      StringUtils::ReplaceStringParameters(&message, embeddedName);
      message.SetTranslatable(false);
      if (CAlert::ModalAlert(message, QRString("OK"), QRString("Cancel"), QRString(), kOKButton,
                             kCancelButton) != kOKButton)
        return kCancel;
    }
    // A missing or unusable value arrives here without an alert, since both tests above need a
    // profile.
    if (!profile) return BadParameter(data, codes::kUsing, kInvalidScriptValueError);
    UID made = kInvalidUID;
    const ErrorCode result = facade->EmbedProfile(db, ::GetUIDRef(profile), &made);
    // Without a valid UID there is no object to hand back, so the facade's own result is the
    // answer.
    if (!made.IsValid()) return result;
    InterfacePtr<IScript> object = InstantiateScript(db, made);
    data->AppendReturnData(target, codes::kEmbedProfile, ScriptData::Object(object.get()));
    return kSuccess;
  }

  static ErrorCode Load(IScriptRequestData* data, IScript* target) {
    QLFile file;
    // The file is read before anything else, so a request with a missing or bad file imports
    // nothing.
    if (ErrorCode e = ReadFile(data, &file); e != kSuccess) return e;
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    if (!facade) return kFailure;
    UID made = kInvalidUID;
    if (ErrorCode e = facade->ImportProfile(file, &made, kFalse); e != kSuccess) return e;
    // The import puts the profile into the application's list, in the session's database: it is
    // instantiated from there, whatever the target's own list is.
    InterfacePtr<IPreflightProfileManager> session = SessionProfiles();
    InterfacePtr<IScript> object = InstantiateScript(::GetDataBase(session.get()), made);
    data->AppendReturnData(target, codes::kLoadProfile, ScriptData::Object(object.get()));
    return kSuccess;
  }

  static ErrorCode Save(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightProfile> profile = ProfileOf(target);
    // The default profile cannot be exported. It gets the same error as a target that is no
    // profile, and gets it before the file parameter is looked at.
    if (!profile || IsDefaultProfile(profile)) return kInvalidScriptObjectError;
    QLFile file;
    if (ErrorCode e = ReadFile(data, &file); e != kSuccess) return e;
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    return facade ? facade->ExportProfile(::GetUIDRef(profile), file) : kFailure;
  }

  static ErrorCode Update(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightProfile> profile = ProfileOf(target);
    if (!profile) return kInvalidScriptObjectError;
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    ScriptData value;
    // The source may be an object from any list or the name of an application profile; a missing
    // parameter and an unusable one both end as nil and give the same error.
    InterfacePtr<IPreflightProfile> source =
        data->ExtractRequestData(codes::kUsing, &value) == kSuccess ? ProfileFromValue(value) : nullptr;
    if (!source) return BadParameter(data, codes::kUsing, kInvalidScriptValueError);
    // A profile without a database has no stored copy for the hub to change, so the request
    // succeeds and does nothing.
    if (!::GetDataBase(profile.get())) return kSuccess;
    InterfacePtr<IPreflightUtils> hub = Hub();
    return hub ? hub->UpdateProfileFrom(::GetUIDRef(profile), source) : kFailure;
  }
};

// Ties the class to its implementation ID. Unlike the record of the profile's script object, it
// does not ask for persistence: the provider has no data to store.
const preflight::FactoryRecord<PreflightProfileScriptProvider> gPreflightProfileScriptProviderRecord{
    kPreflightProfileScriptProviderImpl};

}  // namespace
