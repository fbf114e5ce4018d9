// The standard command data interfaces: an integer, an object and a string on a command or signal boss.
#include <utility>

#include "host/ICommandData.h"
#include "host/IDataBase.h"
#include "kernel/Kernel.h"

namespace {

// Holds the plain values that command and signal bosses carry: an integer, an object reference and
// a string, each behind its own interface. Values are set and read back directly, with no change
// recorded for undo. The object variant keeps a database and UID in place of a pointer, and
// resolves them only when an interface is asked for. A static definitions object passes on the
// function that registers all three.
class IntData final : public CQRUnknown<IIntData> {
 public:
  using CQRUnknown::CQRUnknown;
  void Set(int32 value) override { fValue = value; }
  int32 Get() const override { return fValue; }

 private:
  int32 fValue = 0;
};

class UIDData final : public CQRUnknown<IUIDData> {
 public:
  using CQRUnknown::CQRUnknown;
  void Set(const UIDRef& ref) override { fRef = ref; }
  void Set(IDataBase* db, UID uid) override { fRef = UIDRef(db, uid); }
  // Just the object's reference is stored, so this data does not keep the object itself alive.
  void Set(const IQRUnknown* object) override { fRef = ::GetUIDRef(object); }
  UIDRef GetRef() const override { return fRef; }
  IDataBase* GetDataBase() const override { return fRef.GetDataBase(); }
  UID GetUID() const override { return fRef.GetUID(); }
  IQRUnknown* Instantiate(IID iid) const override {
    IDataBase* db = fRef.GetDataBase();
    // An unset or cleared reference gives null here, without reaching the database. A valid one is
    // looked up afresh on each call.
    if (!db || !fRef.GetUID().IsValid()) return nullptr;
    return db->Instantiate(fRef.GetUID(), iid);
  }

 private:
  UIDRef fRef;
};

class StringData final : public CQRUnknown<IStringData> {
 public:
  using CQRUnknown::CQRUnknown;
  void Set(const QRString& value) override { fValue = value; }
  QRString GetString() const override { return fValue; }

 private:
  QRString fValue;
};

void DefineCommandDataClasses(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(MakeHostImplementation<IntData>(kIntDataImpl, "kIntDataImpl"));
  set.implementations.push_back(MakeHostImplementation<UIDData>(kUIDDataImpl, "kUIDDataImpl"));
  set.implementations.push_back(MakeHostImplementation<StringData>(kStringDataImpl, "kStringDataImpl"));
}

const hostkernel::HostDefinitions gCommandDataDefinitions{"command-data", &DefineCommandDataClasses};

}  // namespace
