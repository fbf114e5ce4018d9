// Script providers: the objects that answer scripting requests for the codes the scripting
// definitions route to them (resources/scripting). Every operation answers an ErrorCode, 0 for
// success; a refused request changes nothing. The bases answer what a provider does not serve:
// kScriptPropertyNotFoundError for a property, method or element it has not got.
#pragma once

#include <vector>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/IScript.h"
#include "host/IScriptRequestData.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"

// The script objects of element requests, in order, each with a reference.
using ScriptObjectList = std::vector<InterfacePtr<IScript>>;

class QUILL_HOST_API IScriptProvider : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kScriptProviderIID;

  virtual ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) = 0;
  virtual ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) = 0;

  // Elements of `parent` of the type data->GetDesiredType().
  // The element named by data->GetRequestedID(), appended under the element type for `parent`.
  virtual ErrorCode GetObjectByID(IScriptRequestData* data, IScript* parent) = 0;
  // The element named by data->GetRequestedName(), appended the same way.
  virtual ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) = 0;
  virtual int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) = 0;
  virtual ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                                    ScriptObjectList* objects) = 0;
  virtual ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                                     ScriptObjectList* objects) = 0;
  // The element's index among its kind; -1 when it is not among them.
  virtual int32 GetObjectIndex(const IScriptRequestData* data, IScript* object) = 0;
  // The "ID  " property of an element.
  virtual ErrorCode AccessID(ScriptID propertyID, IScriptRequestData* data, IScript* target) = 0;
};

// A provider of properties and methods only.
class QUILL_HOST_API CScriptProvider : public CQRUnknown<IScriptProvider> {
 public:
  explicit CScriptProvider(IQRBoss* boss) : CQRUnknown(boss) {}

  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;
  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override;
  ErrorCode GetObjectByID(IScriptRequestData* data, IScript* parent) override;
  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override;
  int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) override;
  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                            ScriptObjectList* objects) override;
  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override;
  int32 GetObjectIndex(const IScriptRequestData* data, IScript* object) override;
  ErrorCode AccessID(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;

 protected:
  ~CScriptProvider() = default;
};

// A provider that represents objects as elements of a parent. What a derived provider does not
// override: "ID  " goes to AccessID (whose default gives the specifier's value when its form is
// 'ID  '), "pidx" answers GetObjectIndex, "prnt" the parent script object, every other property
// and method kScriptPropertyNotFoundError; GetObjectByID and GetObjectByName search
// AppendAllObjects by specifier; AppendNthObject takes the n-th of AppendAllObjects; GetNumObjects
// counts them; GetObjectIndex finds the object among them by its boss.
class QUILL_HOST_API RepresentScriptProvider : public CScriptProvider {
 public:
  explicit RepresentScriptProvider(IQRBoss* boss) : CScriptProvider(boss) {}

  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;
  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override;
  ErrorCode GetObjectByID(IScriptRequestData* data, IScript* parent) override;
  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override;
  int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) override;
  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                            ScriptObjectList* objects) override;
  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override;
  int32 GetObjectIndex(const IScriptRequestData* data, IScript* object) override;
  ErrorCode AccessID(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;

 protected:
  ~RepresentScriptProvider() = default;
};

// A provider of objects reached through one property of their parent, made on every get (a proxy
// of the defined class with the object type, the parent as its parent). Setting that property is
// refused as read-only.
class QUILL_HOST_API CPropertyObjectScriptProvider : public CScriptProvider {
 public:
  explicit CPropertyObjectScriptProvider(IQRBoss* boss) : CScriptProvider(boss) {}
  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;

 protected:
  ~CPropertyObjectScriptProvider() = default;
  void DefineObject(ScriptID objectType, ScriptID propertyCode, ClassID cls);

 private:
  struct Defined {
    ScriptID objectType;
    ScriptID propertyCode;
    ClassID cls;
  };
  std::vector<Defined> fDefined;
};

// Preference objects ("pfOp" of the application gives the preflight options object).
class QUILL_HOST_API PrefsScriptProvider : public CPropertyObjectScriptProvider {
 public:
  explicit PrefsScriptProvider(IQRBoss* boss) : CPropertyObjectScriptProvider(boss) {}

 protected:
  ~PrefsScriptProvider() = default;
  void DefinePreference(ScriptID objectType, ScriptID propertyCode, ClassID cls = kPreferenceScriptBoss) {
    DefineObject(objectType, propertyCode, cls);
  }
};

// Singleton objects: one object of a type under a property of its parent.
class QUILL_HOST_API SingletonScriptProvider : public CPropertyObjectScriptProvider {
 public:
  explicit SingletonScriptProvider(IQRBoss* boss) : CPropertyObjectScriptProvider(boss) {}

 protected:
  ~SingletonScriptProvider() = default;
  void DefineSingleton(ScriptID objectType, ScriptID propertyCode, ClassID cls) {
    DefineObject(objectType, propertyCode, cls);
  }
};
