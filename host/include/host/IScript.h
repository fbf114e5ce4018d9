// Script objects: what a script sees of one object of the host or of a plug-in. An object is either
// stored with its object (CScript, an implementation on the object's own persistent boss) or made on
// request (CProxyScript, on a boss of its own that carries a parent and an integer). Every request
// names its context (ScriptInfo): the calling script's version and its engine.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/ScriptData.h"

class IDataBase;
class IQRStream;

// The engine a request comes from: what a provider may ask of it.
class QUILL_HOST_API IScriptEngine {
 public:
  // True when the script may put questions to the user (alerts); a script run from the command line
  // may not.
  virtual bool16 IsUserInteractionEnabled() const = 0;
  // The engine's own yes-or-no answer for callers that need one (false for the host's engine).
  virtual bool16 EngineTest() const = 0;

 protected:
  ~IScriptEngine() = default;
};

// A script version: the host's current one is kScriptFormatID.
struct FormatID {
  int32 major = 0;
  int32 minor = 0;
  friend constexpr auto operator<=>(const FormatID&, const FormatID&) = default;
};
inline constexpr FormatID kScriptFormatID{1, 0};

// The context of a scripting request.
struct ScriptInfo {
  // The engine of the request, borrowed for the request's time; nil for a request made in C++.
  struct EngineContext {
    IScriptEngine* engine = nullptr;
    IScriptEngine* QueryScriptEngine() const { return engine; }
  };
  using RequestContext = ScriptInfo;

  int32 majorVersion = kScriptFormatID.major;
  int32 minorVersion = kScriptFormatID.minor;
  // The engine's four-character code ('qjs ' for the host's); 0 for a request made in C++.
  ScriptID engine;
  EngineContext engineContext;

  FormatID GetVersion() const { return FormatID{majorVersion, minorVersion}; }
};

// How a script names an object: a value (an ID, a name or an index), the object's type and the
// form of the value.
struct ScriptObjectSpecifier {
  ScriptData value;
  ScriptID objectType;
  ScriptID form;
};

class QUILL_HOST_API IScript : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30467};

  // The script type code of the object (a four-character code such as 'docu'); 0 until one is set.
  virtual ScriptID GetObjectType(const ScriptInfo& context) const = 0;
  virtual void SetObjectType(ScriptID type, const ScriptInfo& context) = 0;
  // The object's specifier.
  virtual void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const = 0;
  // The database the object belongs to; nil for an object of none.
  virtual IDataBase* GetDataBase(const ScriptInfo& context) const = 0;
  // The parent script object's boss asked for `iid`, with a reference; nil at the top (the
  // application) or when the parent lacks the interface.
  virtual IQRUnknown* QueryParent(IID iid, const ScriptInfo& context) const = 0;
  // True when what the object stands for is gone; the host then refuses every request to it.
  virtual bool16 HasBeenDeleted(const ScriptInfo& context) const = 0;
};
constexpr IID kScriptIID = IScript::kDefaultIID;

// The parent of a proxy script object, on the proxy's own boss; it holds one reference.
class QUILL_HOST_API IScriptParent : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30482};
  virtual void SetParent(IScript* parent) = 0;
  // Borrowed; nil until set.
  virtual IScript* GetParent() const = 0;
  // The parent asked for `iid`, with a reference; nil without a parent.
  virtual IQRUnknown* QueryParent(IID iid) const = 0;
};
constexpr IID kScriptParentIID = IScriptParent::kDefaultIID;

// The base of script objects stored with their object: the type code is kept (and streamed) here;
// the database is the boss's; the parent is the application; the specifier names the object by its
// UID. A derived ReadWrite streams its own fields and then calls CScript::ReadWrite.
class QUILL_HOST_API CScript : public CQRUnknown<IScript> {
 public:
  explicit CScript(IQRBoss* boss) : CQRUnknown(boss) {}

  ScriptID GetObjectType(const ScriptInfo& context) const override;
  void SetObjectType(ScriptID type, const ScriptInfo& context) override;
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override;
  IDataBase* GetDataBase(const ScriptInfo& context) const override;
  IQRUnknown* QueryParent(IID iid, const ScriptInfo& context) const override;
  // True when the boss's UID is no longer valid in its database.
  bool16 HasBeenDeleted(const ScriptInfo& context) const override;

  // Stream form: a 32-bit form number (1), then the type code. A form this host does not know marks
  // the stream corrupt.
  void ReadWrite(IQRStream* s, ImplementationID impl);

 protected:
  ~CScript() = default;

 private:
  ScriptID fObjectType;
};

// The base of script objects made on request. The type is kept in memory; the parent is the one its
// boss's IScriptParent holds (the application when none); the database is the parent's; the
// specifier names the object by the integer of its boss (kIntDataIID) in the form 'ID  '.
class QUILL_HOST_API CProxyScript : public CQRUnknown<IScript> {
 public:
  explicit CProxyScript(IQRBoss* boss) : CQRUnknown(boss) {}

  ScriptID GetObjectType(const ScriptInfo& context) const override;
  void SetObjectType(ScriptID type, const ScriptInfo& context) override;
  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override;
  IDataBase* GetDataBase(const ScriptInfo& context) const override;
  IQRUnknown* QueryParent(IID iid, const ScriptInfo& context) const override;
  bool16 HasBeenDeleted(const ScriptInfo& context) const override;

 protected:
  ~CProxyScript() = default;
  // The integer of the own boss (kIntDataIID); 0 without one.
  int32 GetIntData() const;

 private:
  ScriptID fObjectType;
};
