// The host's scripting services: the script utilities and request utilities on the utilities boss
// (with the session's providers), the interchange flag, the folder locator on the session, the
// rule-visit mark and the texts of the host's scripting errors.
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "host/HostIDs.h"
#include "host/IDocument.h"
#include "host/IErrorStringService.h"
#include "host/IFolderLocator.h"
#include "host/IIntData.h"
#include "host/IProfileQLXUtils.h"
#include "host/IScriptProvider.h"
#include "host/IScriptRequestUtils.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/ScriptReentry.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "script/ScriptDefinitions.h"
#include "script/ScriptEngine.h"
#include "script/ScriptInternals.h"

namespace hostscript {
namespace {

// Supplies the scripting services that providers and the script engine call through the utilities
// boss and the session. Providers are created on demand by class and kept, refusals are put into
// words and an error code, and script folders are resolved from stored paths, then configuration.
// Two counters per thread mark a running interchange and a running rule visit; scope objects at
// the end of the file raise and lower them, and the services read them. Registration functions
// attach the implementations to their bosses, so they must have been taken in by the kernel before
// the query functions can answer.
thread_local int gInterchangeDepth = 0;
// A count rather than a flag, so that the end of an inner visit does not clear the mark of the
// outer one.
thread_local int gRuleVisitDepth = 0;

// The texts of the host's own scripting codes.
constexpr std::pair<ErrorCode, const char*> kHostErrorTexts[] = {
    {kFailure, "the request failed"},
    {kCancel, "cancelled"},
    {kScriptObjectNotFoundError, "no such object"},
    {kScriptActionRefusedError, "the object refuses the action"},
    {kInvalidScriptValueError, "the value is not of a kind this takes"},
    {kReadOnlyScriptPropertyError, "the property cannot be set"},
    {kMissingScriptParameterError, "a required parameter is missing"},
    {kScriptThrewError, "the script ended with an exception"},
    {kScriptValueOutOfRangeError, "the value is out of range"},
    {kScriptSyntaxError, "the script does not compile"},
    {kScriptFileError, "the script file cannot be read"},
    {kScriptReentryError, "preflight cannot be run while a rule's visit is running"},
    {kInvalidScriptObjectError, "the object is gone or not suitable for this"},
    {kScriptPropertyNotFoundError, "the object has no such property, method or element"},
};

std::string CodeName(ScriptID code) { return "'" + CodeText(code) + "'"; }

class ScriptUtils final : public CQRUnknown<IScriptUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  // Decides by the name alone, without opening the file: "Report.QJS" becomes ".qjs" and is
  // accepted, a name without an extension is not.
  bool16 HasScriptRunner(const QLFile& file) override {
    std::string extension = file.GetPath().extension().string();
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // have for non-ASCII bytes.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".qjs" ? kTrue : kFalse;
  }

  ErrorCode RunScript(IScript* target, const ScriptData& file, const ScriptData& arguments,
                      ScriptData* result, QRString* errorText, int16, int16, ScriptID, const QRString&,
                      void**) override {
    QLFile path;
    // Anything that cannot be read as a path stops here, before the engine starts; the result is
    // left untouched in that case.
    if (file.GetFile(&path, ScriptData::kFileFromPath) != kSuccess || path.IsEmpty()) {
      if (errorText) *errorText = QRString("the script file is not given as a file");
      return kInvalidScriptValueError;
    }
    // The target is handed on as it came, and a failure inside the script comes back in the
    // outcome's code and message.
    RunOutcome outcome = RunScriptFile(path, arguments, target);
    if (result) *result = std::move(outcome.result);
    // The text is written on success as well, which replaces words left from an earlier call.
    if (errorText) *errorText = QRString(outcome.message);
    return outcome.code;
  }

  IScript* CreateProxyScriptObject(const ScriptInfo& context, ClassID cls, ScriptID type, IScript* parent,
                                   int32 value) override {
    InterfacePtr<IScript> object(static_cast<IScript*>(CreateObject(cls, kScriptIID)));
    // A class that cannot be created, or that lacks the script interface, gives null, and callers
    // turn this into their own error.
    if (!object) return nullptr;
    // The type is set first because one class can stand for several script types, told apart by
    // this value.
    object->SetObjectType(type, context);
    // Parent and integer are optional interfaces: a class without them still makes a valid proxy
    // and the given value is dropped.
    if (InterfacePtr<IScriptParent> p(object.get(), kScriptParentIID); p) p->SetParent(parent);
    if (InterfacePtr<IIntData> i(object.get(), kIntDataIID); i) i->Set(value);
    // Gives the reference to the caller; returning the bare pointer would let the smart pointer
    // release the object on the way out.
    return object.forget();
  }

  IScript* QueryDefaultParent() override { return QueryApplicationScript(); }

  IDocument* QueryDocument(const IScript* object, const ScriptInfo& context) override {
    // Up the parents to the first object that is a document; a bounded walk, since a broken parent
    // chain must not hang the request.
    InterfacePtr<IScript> at = InterfacePtr<IScript>::Share(const_cast<IScript*>(object));
    // The object itself is tested first, so a document answers with its own interface. At most 64
    // objects are looked at, and a longer or circular chain gives null.
    for (int depth = 0; at && depth < 64; ++depth) {
      if (at->GetObjectType(context) == ScriptCodes::kDocumentType)
        return static_cast<IDocument*>(at->QueryInterface(kDocumentIID));
      // The parent is queried before reset lets go of the child, so the call runs on a live
      // object. A null parent ends the loop.
      at.reset(static_cast<IScript*>(at->QueryParent(kScriptIID, context)));
    }
    return nullptr;
  }

  // The answer depends on the calling thread's counter and not on the context passed in.
  bool16 IsInterchangeContext(const ScriptInfo&) override { return gInterchangeDepth > 0 ? kTrue : kFalse; }

  IScript* QueryScriptObject(const IQRUnknown* object) override {
    return object ? static_cast<IScript*>(object->QueryInterface(kScriptIID)) : nullptr;
  }

  // The session's providers, made at the first request.
  IScriptProvider* Provider(ClassID cls) {
    // The lock is held while the provider is created, so two threads cannot make two for one
    // class. The mutex is not recursive, so creating a provider must not ask for another provider
    // on the same thread.
    std::lock_guard lock(fMutex);
    auto it = fProviders.find(cls);
    if (it == fProviders.end()) {
      InterfacePtr<IScriptProvider> made(
          static_cast<IScriptProvider*>(CreateObject(cls, kScriptProviderIID)));
      // A failure is not remembered, so a later request for the same class tries again.
      if (!made) return nullptr;
      it = fProviders.emplace(cls, std::move(made)).first;
    }
    // The caller gets a reference of its own to release, while the map keeps the one that holds
    // the provider for later requests.
    return InterfacePtr<IScriptProvider>::Share(it->second.get()).forget();
  }

 private:
  std::mutex fMutex;
  // Guarded by the mutex above. One provider serves all requests for its class, so whatever a
  // provider stores in itself is shared between requests.
  std::map<ClassID, InterfacePtr<IScriptProvider>> fProviders;
};

// Each report both stores words in the request and returns the error code, so a provider can end
// with a single return statement. A null request loses the words and keeps the code.
class ScriptRequestUtils final : public CQRUnknown<IScriptRequestUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  ErrorCode ReportReadOnly(IScriptRequestData* data, ScriptID property) override {
    if (data) data->SetErrorText("the property " + CodeName(property) + " cannot be set");
    return kReadOnlyScriptPropertyError;
  }
  ErrorCode ReportMissingParameter(IScriptRequestData* data, ScriptID parameter) override {
    if (data) data->SetErrorText("the parameter " + CodeName(parameter) + " is required");
    return kMissingScriptParameterError;
  }
  ErrorCode ReportBadParameter(IScriptRequestData* data, ScriptID parameter, ErrorCode error) override {
    // A refusal must not come back as success, which would make the caller believe the parameter
    // was taken.
    if (error == kSuccess) error = kInvalidScriptValueError;
    // The words for the final code are appended, so the text names the parameter as well as the
    // reason.
    if (data) data->SetErrorText("the value of " + CodeName(parameter) + " is refused: " + ErrorText(error));
    return error;
  }
};

class ProfileQLXUtils final : public CQRUnknown<IProfileQLXUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsInterchangeActive() const override { return gInterchangeDepth > 0 ? kTrue : kFalse; }

  // Reads key=value pairs parted by blanks: a=1 junk b="x y" gives (a, 1) and (b, x y). Pairs are
  // appended to what the list already holds, and repeated keys are kept in order.
  void SplitKeyValuePairs(const WideString& data,
                          std::vector<std::pair<WideString, WideString>>* out) const override {
    if (!out) return;
    const std::u16string& s = data.Units();
    size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (i < s.size()) {
      while (i < s.size() && blank(s[i])) ++i;
      // The key runs up to an equals sign or a blank, so blanks cannot stand on either side of the
      // sign: a = 1 gives no pair at all.
      const size_t keyStart = i;
      while (i < s.size() && s[i] != u'=' && !blank(s[i])) ++i;
      // A word without an equals sign, or one that starts with it such as =5, is passed over to
      // the next blank and reading goes on with the word after it.
      if (i >= s.size() || s[i] != u'=' || i == keyStart) {
        while (i < s.size() && !blank(s[i])) ++i;
        continue;
      }
      std::u16string key = s.substr(keyStart, i - keyStart);
      // Steps over the equals sign. The index may now be at the end of the text, which is why the
      // test for a quote checks the length first.
      ++i;
      std::u16string value;
      if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
        // The opening quote decides which character closes the value, so "it's" in double quotes
        // keeps its apostrophe. There is no escape character.
        const char16_t quote = s[i++];
        const size_t end = s.find(quote, i);
        // With no closing quote the rest cannot be split reliably, so reading stops; pairs found
        // before it remain in the list.
        if (end == std::u16string::npos) return;
        value = s.substr(i, end - i);
        // Goes past the closing quote without asking for a blank, so a="1"b=2 still gives two
        // pairs.
        i = end + 1;
      } else {
        // An unquoted value ends at a blank and may contain equals signs: k=a=b gives a=b, and k=
        // gives an empty value.
        const size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        value = s.substr(start, i - start);
      }
      out->emplace_back(WideString(std::move(key)), WideString(std::move(value)));
    }
  }
};

// The session's named folders. The script folders come from configuration: $QUILL_APP_SCRIPTS and
// $QUILL_USER_SCRIPTS (absolute paths; others are ignored); without them the application's is the
// "scripts" folder beside the first loaded plug-in, and the user's is whatever the host program
// stored (quill stores the "scripts" folder of its home).
class FolderLocator final : public CQRUnknown<IFolderLocator> {
 public:
  using CQRUnknown::CQRUnknown;

  ErrorCode GetFolder(QLFile* out, const QRString& key, int32 flag) const override {
    // Cleared before the lookup, so a caller that overlooks the error is left with an empty file
    // and not an old path.
    if (out) *out = QLFile();
    QLFile folder = Stored(key.GetUTF8String());
    if (folder.IsEmpty()) return kFileNotFoundError;
    std::error_code ec;
    // Existence is checked just when the flag is 1; otherwise a path that does not exist yet is a
    // good answer. The error_code overload makes a failing check count as "no directory" instead
    // of throwing.
    if (flag == 1 && !std::filesystem::is_directory(folder.GetPath(), ec)) return kFileNotFoundError;
    if (out) *out = folder;
    return kSuccess;
  }

  ErrorCode SetFolder(const QRString& key, const QLFile& folder) override {
    // A relative path would change its meaning with the working directory, so it is refused. An
    // empty one passes because it has a meaning of its own below.
    if (!folder.IsEmpty() && !folder.GetPath().is_absolute()) return kInvalidParameterError;
    std::lock_guard lock(fMutex);
    if (folder.IsEmpty()) {
      // Setting an empty folder takes the stored one away, which lets the configured or default
      // folder show through again.
      fFolders.erase(key.GetUTF8String());
    } else {
      fFolders[key.GetUTF8String()] = folder;
    }
    return kSuccess;
  }

 private:
  // The order is the rule here: a stored folder wins over the environment, and the environment
  // over the place beside the plug-ins.
  QLFile Stored(const std::string& key) const {
    {
      // The lock covers the map alone and is released before the environment and the plug-in list
      // are read. The folder is returned by value, so it stays good after the release.
      std::lock_guard lock(fMutex);
      if (auto it = fFolders.find(key); it != fFolders.end()) return it->second;
    }
    if (key == FolderKeys::kApplicationScripts) {
      if (QLFile f = FromEnvironment("QUILL_APP_SCRIPTS"); !f.IsEmpty()) return f;
      // Asked at each lookup, so the answer follows the plug-ins loaded by then. With the first
      // library at /opt/app/one.plug the folder is /opt/app/scripts.
      const std::vector<hostkernel::PlugInInfo> plugIns = hostkernel::ListPlugIns();
      if (!plugIns.empty())
        return QLFile(std::filesystem::absolute(plugIns.front().library).parent_path() / "scripts");
    }
    // There is no further default for the user's folder; without the variable the result is empty
    // and GetFolder reports that it was not found.
    if (key == FolderKeys::kUserScripts) return FromEnvironment("QUILL_USER_SCRIPTS");
    return QLFile();
  }

  static QLFile FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts the same as one that is not set.
    if (!value || !*value) return QLFile();
    std::filesystem::path p(value);
    return p.is_absolute() ? QLFile(p) : QLFile();
  }

  // Mutable because GetFolder is const and must still take the lock.
  mutable std::mutex fMutex;
  std::map<std::string, QLFile> fFolders;
};

// Works in two steps: first the implementations are made known by ID, then the add-ins tie
// interface IDs to them. A new service needs an entry in both, or its query finds nothing.
void DefineScriptServiceClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ScriptUtils>(kScriptUtilsImpl, "kScriptUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<ScriptRequestUtils>(
      kScriptRequestUtilsImpl, "kScriptRequestUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ProfileQLXUtils>(kProfileQLXUtilsImpl, "kProfileQLXUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FolderLocator>(kFolderLocatorImpl, "kFolderLocatorImpl"));
  // These three join the existing utilities boss, which is where QueryUtils looks for them.
  set.addIns.push_back({kUtilsBoss,
                        {{kScriptUtilsIID, kScriptUtilsImpl},
                         {kScriptRequestUtilsIID, kScriptRequestUtilsImpl},
                         {kProfileQLXUtilsIID, kProfileQLXUtilsImpl}}});
  // The folders hang on the session, so stored paths last as long as the session's object does.
  set.addIns.push_back({kSessionBoss, {{kFolderLocatorIID, kFolderLocatorImpl}}});
}

const hostkernel::HostDefinitions gScriptServiceDefinitions{"script", &DefineScriptServiceClasses};

const hostkernel::PlugInResourceReader gScriptDefinitionsReader{"scripting", &LoadPlugInScriptDefinitions};

}  // namespace

// Null before a session or an application exists, so callers at startup or shutdown must test the
// answer. The returned reference belongs to the caller.
IScript* QueryApplicationScript() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IQRUnknown> app(session->QueryApplication());
  return app ? static_cast<IScript*>(app->QueryInterface(kScriptIID)) : nullptr;
}

IScriptProvider* QueryProvider(ClassID cls) {
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  // Provider is not part of the interface, so the cast relies on ScriptUtils being the class
  // registered for it above. Another implementation under that interface ID would make the cast
  // invalid.
  return utils ? static_cast<ScriptUtils*>(utils.get())->Provider(cls) : nullptr;
}

std::string ErrorText(ErrorCode code) {
  QRString text;
  // The error string service is asked first, so a registered text takes precedence over the table
  // of this file.
  if (ErrorStringUtils::GetErrorString(code, &text) && !text.IsEmpty()) {
    text.Translate();
    return text.GetUTF8String();
  }
  for (const auto& [c, t] : kHostErrorTexts)
    if (c == code) return t;
  // An unknown code still gives something to show: 1234 becomes "error 1234".
  return "error " + std::to_string(code);
}

}  // namespace hostscript

// Scopes may nest: two give a depth of 2, and when the inner one ends the depth of 1 still reads
// as active. A scope must end on the thread that began it, since the counter belongs to the
// thread.
InterchangeScope::InterchangeScope() { ++hostscript::gInterchangeDepth; }
InterchangeScope::~InterchangeScope() { --hostscript::gInterchangeDepth; }

RuleVisitScope::RuleVisitScope() { ++hostscript::gRuleVisitDepth; }
RuleVisitScope::~RuleVisitScope() { --hostscript::gRuleVisitDepth; }
// Tells about the calling thread alone; a visit running on another thread does not show here.
bool RuleVisitScope::IsVisitRunning() { return hostscript::gRuleVisitDepth > 0; }
