// Options scripting: the preflight options of the application or a document ("pfOp", type 'PFOp')
// and the book preflight options of a book ("pfBO", type 'FPBO') as preference objects, each option
// a property. Every change goes through the facade or the hub, and so through the options commands.
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightOptions.h"
#include "host/BookIDs.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IProfileQLXUtils.h"
#include "host/IScriptProvider.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

namespace codes = PreflightScriptCodes;
using namespace preflightscript;

// The layers' codes by their stored number.
constexpr ScriptID kLayerCodes[] = {codes::kAllLayers, codes::kVisibleLayers, codes::kVisiblePrintableLayers};

ScriptData LayerCode(int32 layers) {
  // The stored number is the index into kLayerCodes, so the array's order must match the numbers
  // that LayersOf returns. For example, 2 gives kVisiblePrintableLayers, while 3 or -1 falls
  // outside the array and gives a default ScriptID instead of an out-of-range read.
  return ScriptData::Enumeration(layers >= 0 && layers <= 2 ? kLayerCodes[layers] : ScriptID());
}

// A layers code as its number: the two ends by name, every other code the middle.
int32 LayersOf(ScriptID code) {
  if (code == codes::kAllLayers) return int32(PreflightLayers::kAll);
  if (code == codes::kVisiblePrintableLayers) return int32(PreflightLayers::kVisibleAndPrintable);
  return int32(PreflightLayers::kVisible);
}

ScriptData PolicyCode(int32 policy) {
  // Book options are read through this function too, so it meets numbers written as
  // PreflightBookProfileMode as well as PreflightProfilePolicy. A number that matches neither
  // policy gives a default ScriptID.
  if (policy == int32(PreflightProfilePolicy::kEmbeddedProfile))
    return ScriptData::Enumeration(codes::kEmbeddedProfilePolicy);
  if (policy == int32(PreflightProfilePolicy::kWorkingProfile))
    return ScriptData::Enumeration(codes::kWorkingProfilePolicy);
  return ScriptData::Enumeration(ScriptID());
}

bool IsOptionCode(ScriptID code) {
  // This is the gate of AccessProperty: a code not listed goes to the base class. A new option
  // needs an entry here, and one in IsBoolean if it is a boolean.
  return code == codes::kScope || code == codes::kWorkingProfile || code == codes::kProfilePolicy ||
         code == codes::kLayers || code == codes::kEmbedInNewDocuments || code == codes::kNonPrinting ||
         code == codes::kPreflightOff || code == codes::kPasteboard;
}

bool IsInterchange() {
  InterfacePtr<IProfileQLXUtils> qlx(UtilsBoss::QueryUtils<IProfileQLXUtils>());
  // With no such utility the answer is false, so names are then shown translated.
  return qlx && qlx->IsInterchangeActive();
}

// A stored profile name as scripts read it: translated (and marked not translatable) outside an
// interchange, so that the default profile's key reads as its text.
QRString ShownName(QRString name) {
  // An interchange gets the name exactly as stored, with its translatable mark untouched, so that
  // a key is written out as a key.
  if (IsInterchange()) return name;
  name.Translate();
  name.SetTranslatable(false);
  return name;
}

// One request on one options object.
struct Request {
  // Built on the stack by AccessProperty and passed by reference; the pointers are borrowed for
  // that one call and must not be kept.
  ScriptID code;
  IScriptRequestData* data;
  IScript* target;
  IDataBase* db;

  // The error for a value that is present but unusable; a value that is absent gets
  // MissingParameter from NewValue.
  ErrorCode BadValue() const { return BadParameter(data, code, kInvalidScriptValueError); }
  ErrorCode Answer(const ScriptData& value) const {
    data->AppendReturnData(target, code, value);
    return kSuccess;
  }
  // The new value of a set; the missing-value error when the request has none.
  ErrorCode NewValue(ScriptData* out) const {
    if (data->ExtractRequestData(code, out) != kSuccess) return MissingParameter(data, code);
    return kSuccess;
  }
  ErrorCode NewBoolean(bool16* out) const {
    ScriptData value;
    if (ErrorCode e = NewValue(&value); e != kSuccess) return e;
    // The extraction error is passed on as it is, while a value of another type becomes BadValue,
    // so a script can tell the two apart.
    return value.GetBoolean(out) == kSuccess ? kSuccess : BadValue();
  }
  // An enumeration, or a 32-bit integer taken as a code.
  ErrorCode NewCode(ScriptID* out) const {
    ScriptData value;
    if (ErrorCode e = NewValue(&value); e != kSuccess) return e;
    if (value.GetType() == ScriptData::kEnumeration) {
      *out = value.GetEnumeration();
      return kSuccess;
    }
    // The cast through uint32 keeps the bit pattern, so an integer with the top bit set still
    // yields the code it stands for.
    if (value.GetType() == ScriptData::kInt32) {
      *out = ScriptID(uint32(value.GetInt32()));
      return kSuccess;
    }
    return BadValue();
  }
};

// The name a "pfWP" set gives: a profile of the session's list by name (the translated default
// name standing for its key; an unknown name for the list's first profile), or a profile object.
// `profile` gets the profile chosen (a null ref when the name stays as given).
ErrorCode WorkingProfileOf(const Request& r, QRString* name, UIDRef* profile) {
  // `name` and `profile` are filled separately because the callers need different ones: an options
  // object uses the profile reference, a book keeps the name.
  ScriptData value;
  if (ErrorCode e = r.NewValue(&value); e != kSuccess) return e;
  InterfacePtr<IPreflightUtils> hub = Hub();
  if (value.GetType() == ScriptData::kString) {
    QRString given = value.GetQRString();
    if (given.IsEmpty()) return r.BadValue();
    const QRString& key = preflight::DefaultProfileNameKey();
    // Scripts read the default profile under its translated name, so a script that writes back
    // what it read passes that text. The list is searched with the key, hence the swap.
    if (given == QRString(key.GetUTF8String(), QRString::TranslateDuringCall::kYes)) given = key;
    *name = given;
    InterfacePtr<IPreflightProfileManager> session(hub ? hub->QueryProfileManager(nullptr) : nullptr);
    if (!session) return kSuccess;
    int32 index = session->FindProfileByName(given);
    // With a list of "Print" and "Web", "Web" gives index 1, while "Other" gives -1 and so index
    // 0, "Print". The name handed back is still "Other", since it was stored before the search.
    if (index < 0) index = 0;
    const UID uid = session->GetNthProfileUID(index);
    // An invalid UID leaves the reference null, and the call still succeeds with the name alone.
    if (uid.IsValid()) *profile = UIDRef(::GetDataBase(session.get()), uid);
    return kSuccess;
  }
  if (value.GetType() == ScriptData::kObject) {
    InterfacePtr<IPreflightProfile> chosen(
        static_cast<IPreflightProfile*>(value.QueryObject(kPreflightProfileIID)));
    // An object of another kind has no profile interface, so the query gives null and the value is
    // refused.
    if (!chosen) return r.BadValue();
    *name = chosen->GetName();
    *profile = GetUIDRef(chosen.get());
    return kSuccess;
  }
  return r.BadValue();
}

// One class serves two preference objects. AccessProperty checks the code against the kind of
// database, packs the call into a Request, and hands it to BookProperty or OptionsProperty
// according to the object's type.
class PreflightOptionsScriptProvider final : public PrefsScriptProvider {
 public:
  explicit PreflightOptionsScriptProvider(IQRBoss* boss) : PrefsScriptProvider(boss) {
    DefinePreference(codes::kOptionsType, codes::kPreflightOptions, kPreferenceScriptBoss);
    DefinePreference(codes::kBookOptionsType, codes::kBookPreflightOptions, kPreferenceScriptBoss);
  }

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (!IsOptionCode(code)) return PrefsScriptProvider::AccessProperty(code, data, target);
    // Past this point a request is a get or a set, so the handlers may treat "not a get" as a set.
    if (!data->IsPropertyGet() && !data->IsPropertySet()) return kSuccess;
    const ScriptInfo& context = data->GetRequestContext();
    Request r{code, data, target, target->GetDataBase(context)};
    // The class of the database's root object tells a document or a book from the application,
    // whose options belong to the session.
    const ClassID root = RootClassOf(r.db);
    const bool documentOrBook = root == kDocBoss || root == kBookBoss;
    // Embedding in new documents is the session's choice; a page scope belongs to one document.
    if (code == codes::kEmbedInNewDocuments && documentOrBook) return kInvalidScriptObjectError;
    if (code == codes::kScope && !documentOrBook) return kInvalidScriptObjectError;
    // The object's type decides here, not the root class, because the root alone does not say
    // which of the two preference objects was addressed.
    if (target->GetObjectType(context) == codes::kBookOptionsType) return BookProperty(r);
    return OptionsProperty(r, root);
  }

 private:
  // Used when the options cannot be reached, to pick the properties that can still be answered
  // with false.
  static bool IsBoolean(ScriptID code) {
    return code == codes::kEmbedInNewDocuments || code == codes::kNonPrinting ||
           code == codes::kPreflightOff || code == codes::kPasteboard;
  }

  // ---- 'PFOp' --------------------------------------------------------------------------------------

  static ErrorCode OptionsProperty(const Request& r, ClassID root) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    InterfacePtr<IPreflightOptions> options(hub ? hub->QueryPreflightOptions(r.db) : nullptr);
    // Missing options are not an error: a set is accepted without effect, a boolean reads as
    // false, and the other properties succeed with no return data.
    if (!options || !facade) {
      if (r.data->IsPropertySet()) return kSuccess;
      return IsBoolean(r.code) ? r.Answer(ScriptData::Boolean(false)) : kSuccess;
    }
    const bool get = r.data->IsPropertyGet();
    if (r.code == codes::kScope) return get ? r.Answer(ScopeOf(options)) : SetScope(r, root, facade);
    if (r.code == codes::kWorkingProfile) {
      if (get) return r.Answer(ScriptData::String(ShownName(options->GetProfileName())));
      QRString name;
      UIDRef profile;
      if (ErrorCode e = WorkingProfileOf(r, &name, &profile); e != kSuccess) return e;
      // A null database means that no profile was found for the name; the set then succeeds and
      // leaves the working profile as it was.
      if (profile.GetDataBase()) facade->UseProfileForDocument(r.db, profile);
      return kSuccess;
    }
    if (r.code == codes::kProfilePolicy) {
      if (get) return r.Answer(PolicyCode(options->GetOptionInt()));
      ScriptID code;
      // NewCode checks the type of the value, not which code it is: kWorkingProfilePolicy selects
      // the working profile, and every other code selects the embedded one.
      if (ErrorCode e = r.NewCode(&code); e != kSuccess) return e;
      // Set on any options object, this changes the session's policy (the document's own stays): the
      // policy decides how documents are opened, which is the session's business.
      const int32 policy =
          int32(code == codes::kWorkingProfilePolicy ? PreflightProfilePolicy::kWorkingProfile
                                                     : PreflightProfilePolicy::kEmbeddedProfile);
      facade->SetSessionOptionInt(policy);
      return kSuccess;
    }
    if (r.code == codes::kLayers) {
      if (get) return r.Answer(LayerCode(options->GetScope()));
      ScriptData value;
      if (ErrorCode e = r.NewValue(&value); e != kSuccess) return e;
      ScriptID code;
      if (value.GetEnumeration(&code) != kSuccess) return r.BadValue();
      // The hub needs no test here, since `options` could only come from it. The change is made on
      // a copy and handed over whole, so the options in use are not altered outside SetOptions.
      InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(options));
      if (!copy) return kFailure;
      copy->SetScope(LayersOf(code));
      return hub->SetOptions(r.db, copy);
    }
    // The booleans.
    if (get) {
      bool16 value = kFalse;
      if (r.code == codes::kEmbedInNewDocuments) value = facade->GetSessionOptionEm();
      if (r.code == codes::kNonPrinting) value = facade->GetDocOptionNp(r.db);
      // The property says "off" while the facade answers "on", so the value is inverted: preflight
      // running reads as false.
      if (r.code == codes::kPreflightOff) value = facade->IsDocPreflightOn(r.db) ? kFalse : kTrue;
      if (r.code == codes::kPasteboard) value = facade->GetDocOptionPB(r.db);
      return r.Answer(ScriptData::Boolean(value != kFalse));
    }
    bool16 value = kFalse;
    if (ErrorCode e = r.NewBoolean(&value); e != kSuccess) return e;
    // No database is passed, as this option is the session's; AccessProperty has already refused
    // it for documents and books.
    if (r.code == codes::kEmbedInNewDocuments) facade->SetSessionOptionEm(value);
    if (r.code == codes::kNonPrinting) facade->SetDocOptionNp(r.db, value);
    if (r.code == codes::kPasteboard) facade->SetDocOptionPB(r.db, value);
    if (r.code == codes::kPreflightOff) {
      // True means off, the same inversion as in the get. The facade has one call for each
      // direction instead of one that takes a flag.
      if (value) {
        facade->SetDocPreflightOff(r.db);
      } else {
        facade->SetDocPreflightOn(r.db);
      }
    }
    return kSuccess;
  }

  static ScriptData ScopeOf(IPreflightOptions* options) {
    // Reads back what SetScope stored: an enumerator for all pages, or the range as its text. The
    // script must therefore expect either type, and a stored number outside the enum gives an
    // empty value.
    switch (PreflightPageScope(options->GetTransientID())) {
      case PreflightPageScope::kAllPages:
        return ScriptData::Enumeration(codes::kAllPages);
      case PreflightPageScope::kPageRange:
        return ScriptData::String(options->GetTransientText());
    }
    return ScriptData();
  }

  // "pcAP" for every page, or a page range of the document as text.
  static ErrorCode SetScope(const Request& r, ClassID root, Facade::IPreflightFacade* facade) {
    // The type of the value selects the form: an enumeration or integer must be kAllPages, a
    // string is a page range, and other types are refused.
    ScriptData value;
    if (ErrorCode e = r.NewValue(&value); e != kSuccess) return e;
    if (value.GetType() == ScriptData::kEnumeration || value.GetType() == ScriptData::kInt32) {
      const ScriptID code = value.GetType() == ScriptData::kEnumeration ? value.GetEnumeration()
                                                                        : ScriptID(uint32(value.GetInt32()));
      if (code != codes::kAllPages) return r.BadValue();
      const QRString none("");
      facade->SetDocTransientTarget(r.db, uint32(PreflightPageScope::kAllPages), &none);
      return kSuccess;
    }
    // A range is parsed against the pages of one document, so a string is refused when the root is
    // not a document, as with a book.
    if (value.GetType() != ScriptData::kString || root != kDocBoss) return r.BadValue();
    const QRString range = value.GetQRString();
    // The list of items belongs to the document's root object, which is loaded from the database
    // by its UID.
    InterfacePtr<IDocItemList> items(
        static_cast<IDocItemList*>(r.db->Instantiate(r.db->GetRootUID(), kDocItemListIID)));
    UIDList pages(r.db);
    // The parsed pages serve only as a check: the range must parse and name at least one page.
    // What is stored is the text, which ScopeOf later returns unchanged.
    if (!items || !items->ParsePageRange(range, &pages, 0) || pages.IsEmpty()) return r.BadValue();
    facade->SetDocTransientTarget(r.db, uint32(PreflightPageScope::kPageRange), &range);
    return kSuccess;
  }

  // ---- 'FPBO' --------------------------------------------------------------------------------------

  static ErrorCode BookProperty(const Request& r) {
    // A book has no such switch, so the property is reported as not found, for a get and a set
    // alike and before the options are looked up.
    if (r.code == codes::kPreflightOff) return kScriptPropertyNotFoundError;
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightBookOptions> options(hub ? hub->QueryBookOptions(r.db) : nullptr);
    if (!options) {
      if (r.data->IsPropertySet()) return kSuccess;
      return IsBoolean(r.code) ? r.Answer(ScriptData::Boolean(false)) : kSuccess;
    }
    if (r.data->IsPropertyGet()) {
      // For a book the scope is a choice between all documents and the selected ones, held as a
      // flag; it is not the page scope that ScopeOf reads.
      if (r.code == codes::kScope)
        return r.Answer(
            ScriptData::Enumeration(options->GetFlagA() ? codes::kAllDocuments : codes::kSelectedDocuments));
      if (r.code == codes::kWorkingProfile)
        return r.Answer(ScriptData::String(ShownName(options->GetProfileName())));
      // The mode is read with the same function as the policy of a document, so scripts see the
      // same two enumerators on both objects.
      if (r.code == codes::kProfilePolicy) return r.Answer(PolicyCode(options->GetModeB()));
      if (r.code == codes::kLayers) return r.Answer(LayerCode(options->GetModeA()));
      if (r.code == codes::kNonPrinting) return r.Answer(ScriptData::Boolean(options->GetFlagC() != kFalse));
      if (r.code == codes::kPasteboard) return r.Answer(ScriptData::Boolean(options->GetFlagB() != kFalse));
      return kSuccess;
    }
    // Each branch below alters only this copy, so an early return for a bad value leaves the
    // book's options as they were.
    InterfacePtr<IPreflightBookOptions> copy(hub->CreateBookOptionsCopy(options));
    if (!copy) return kFailure;
    if (r.code == codes::kScope) {
      ScriptID code;
      if (ErrorCode e = r.NewCode(&code); e != kSuccess) return e;
      // NewCode accepts any code, so the two valid ones are checked here; otherwise an unknown
      // code would be stored as the selected documents.
      if (code != codes::kSelectedDocuments && code != codes::kAllDocuments) return r.BadValue();
      copy->SetFlagA(code == codes::kAllDocuments ? kTrue : kFalse);
    } else if (r.code == codes::kWorkingProfile) {
      QRString name;
      UIDRef profile;
      // The profile reference is required by the call but not used afterwards. When the script
      // passes a profile object, `name` holds that profile's name.
      if (ErrorCode e = WorkingProfileOf(r, &name, &profile); e != kSuccess) return e;
      // The book keeps the name as given, even when no profile has it.
      copy->SetProfileName(name);
    } else if (r.code == codes::kProfilePolicy) {
      ScriptID code;
      if (ErrorCode e = r.NewCode(&code); e != kSuccess) return e;
      // The get passes this number to PolicyCode, so kBookProfile must keep the number of
      // kWorkingProfile, and kDocumentProfile that of kEmbeddedProfile, for a script to read back
      // what it set.
      copy->SetModeB(int32(code == codes::kWorkingProfilePolicy
                               ? PreflightBookProfileMode::kBookProfile
                               : PreflightBookProfileMode::kDocumentProfile));
    } else if (r.code == codes::kLayers) {
      ScriptData value;
      if (ErrorCode e = r.NewValue(&value); e != kSuccess) return e;
      ScriptID code;
      // The layers are read straight from the value, not through NewCode, so its branch for
      // integers does not apply here.
      if (value.GetEnumeration(&code) != kSuccess) return r.BadValue();
      copy->SetModeA(LayersOf(code));
    } else {
      bool16 value = kFalse;
      if (ErrorCode e = r.NewBoolean(&value); e != kSuccess) return e;
      if (r.code == codes::kNonPrinting) copy->SetFlagC(value);
      if (r.code == codes::kPasteboard) copy->SetFlagB(value);
    }
    // The single point where a set takes effect: whichever branch ran, the whole copy is handed
    // over, and the script gets the result of that call.
    return hub->SetBookOptions(r.db, copy);
  }
};

// The class sits in an unnamed namespace, so this record, which pairs it with its implementation
// ID, is what links it to the rest of the plug-in.
const preflight::FactoryRecord<PreflightOptionsScriptProvider> gPreflightOptionsScriptProviderRecord{
    kPreflightOptionsScriptProviderImpl};

}  // namespace
