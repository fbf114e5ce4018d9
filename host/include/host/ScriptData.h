// The host's typed scripting value: rule data, script properties and parameters, report-script
// arguments. A value has one type; the numbers below are fixed because they are stored and
// compared by number.
#pragma once

#include <utility>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/UID.h"

class IQRStream;

// Errors of the scripting values (the host's scripting numbers).
constexpr ErrorCode kScriptObjectNotFoundError = 30475;
constexpr ErrorCode kInvalidScriptValueError = 30477;
constexpr ErrorCode kScriptValueOutOfRangeError = 30481;

class QUILL_HOST_API ScriptData {
 public:
  // 1 to 9 are fixed; the kinds of the host's own begin at 20, clear of them.
  enum Type : int32 {
    kEmpty = 0,
    kBoolean = 1,
    kString = 2,
    kShortInt = 3,
    kInt32 = 4,
    kReal = 6,
    kObject = 7,
    kList = 9,
    kEnumeration = 20,  // a four-character code
    kFile = 21,
    kRecord = 22,  // properties: (four-character code, value) pairs in order
    kInt64 = 23,
    kUnit = 24,  // a real with the four-character code of its unit
  };

  using List = std::vector<ScriptData>;
  using Record = std::vector<std::pair<ScriptID, ScriptData>>;

  // GetFile flag: a string value is read as a path.
  static constexpr int32 kFileFromPath = 1;

  // The empty value (type 0).
  ScriptData() = default;
  // Two 16-bit numbers: with `form` 0 a boolean (value non-zero is true), with any other form a
  // short integer (type 3) holding `value`, which GetBoolean also reads as a truth value.
  ScriptData(int16 value, int16 form);

  static ScriptData Boolean(bool v);
  static ScriptData String(const QRString& v);
  static ScriptData ShortInt(int16 v);
  static ScriptData Int32(int32 v);
  static ScriptData Int64(int64 v);
  static ScriptData Real(QRReal v);
  static ScriptData Enumeration(ScriptID code);
  static ScriptData File(const QLFile& f);
  static ScriptData Unit(QRReal v, ScriptID unit);
  static ScriptData ListOf(List items);
  static ScriptData RecordOf(Record properties);
  // An object value holding a reference to `obj`'s boss (nil gives the nil object).
  static ScriptData Object(IQRUnknown* obj);
  // An object value that names a persistent boss without holding it.
  static ScriptData ObjectRef(const UIDRef& ref, ClassID cls);

  Type GetType() const { return fType; }
  bool IsEmpty() const { return fType == kEmpty; }
  void Clear() { *this = ScriptData(); }

  // Each setter replaces the value and its type.
  void SetBoolean(bool v);
  void SetQRString(const QRString& v);
  void SetString(const QRString& v) { SetQRString(v); }
  void SetShortInt(int16 v);
  void SetInt32(int32 v);
  void SetInt64(int64 v);
  void SetReal(QRReal v);
  void SetEnumeration(ScriptID code);
  void SetFile(const QLFile& f);
  void SetUnit(QRReal v, ScriptID unit);
  void SetList(List items);
  void SetRecord(Record properties);
  void SetObject(IQRUnknown* obj);
  void SetObjectRef(const UIDRef& ref, ClassID cls);
  // A list of object values, one per pointer, in order.
  void SetObjectList(const std::vector<IQRUnknown*>& objects);

  // Reads with the conversions a script value allows; kInvalidScriptValueError when the type does
  // not convert, and `out` is then untouched.
  //   boolean:     boolean; short, 32-bit and 64-bit integers (non-zero is true)
  //   32-bit int:  32-bit and short integers; a 64-bit integer in range (else out of range)
  //   real:        real, unit (its number), every integer kind
  //   string, enumeration, list, record: their own type only
  //   file:        file; with kFileFromPath also a non-empty string, read as a path
  ErrorCode GetBoolean(bool16* out) const;
  ErrorCode GetInt32(int32* out) const;
  ErrorCode GetInt64(int64* out) const;
  ErrorCode GetReal(QRReal* out) const;
  ErrorCode GetQRString(QRString* out) const;
  ErrorCode GetEnumeration(ScriptID* out) const;
  ErrorCode GetFile(QLFile* out, int32 flags = 0) const;
  ErrorCode GetList(List* out) const;
  ErrorCode GetRecord(Record* out) const;
  // The objects of a list of object values, each with a reference; a single object value reads as
  // a list of one. A persistent reference is instantiated; one that no longer resolves gives
  // kScriptObjectNotFoundError. Any other value gives kInvalidScriptValueError.
  ErrorCode GetObjectList(std::vector<InterfacePtr<IQRUnknown>>* out) const;

  // The same reads with a neutral answer (false, 0, empty) when the value does not convert.
  bool GetBoolean() const;
  int32 GetInt32() const;
  QRReal GetReal() const;
  QRString GetQRString() const;
  ScriptID GetEnumeration() const;
  ScriptID GetUnitCode() const;
  QLFile GetFile() const;
  const List& GetList() const;
  const Record& GetRecord() const;
  // The property `code` of a record, nil when there is none or this is no record.
  const ScriptData* FindProperty(ScriptID code) const;

  // Object values. The held object, borrowed (nil for a reference that is not instantiated and
  // for every other type).
  IQRUnknown* GetObject() const { return fType == kObject ? fObject.get() : nullptr; }
  // The boss the value names: the held object's, or the stored reference.
  UIDRef GetObjectRef() const;
  ClassID GetObjectClass() const;
  // An interface of the named object, with a reference; nil when there is none.
  IQRUnknown* QueryObject(IID iid) const;

  // The host's stream form, `form` 0 (the only one): the type as 32 bits, then
  //   boolean bool16; string QRString form; short 16 bits; 32-bit, enumeration 32 bits; 64-bit
  //   64 bits; real 8 bytes; unit real and code; file QLFile form; list count and values; record
  //   count and (code, value) pairs; object: its class (32 bits) and its UID through the stream's
  //   reference transfer, so that the reference follows a copy into another database.
  // An object is never streamed as a pointer: one that lives in no database cannot be written,
  // and writing it marks the stream failed. Read back, an object value is a reference (class and
  // UID) in `db`, instantiated on request (QueryObject); a nil object reads back as nil.
  // A bad type, form or count marks the stream corrupt and leaves the value unchanged.
  void ReadWrite(IQRStream* s, int32 form = 0, IDataBase* db = nullptr);

  // Same type and same value: strings by their characters, reals exactly, objects by the boss
  // they name, lists and records element by element.
  friend bool operator==(const ScriptData& a, const ScriptData& b);

 private:
  bool ReadWriteValue(IQRStream* s, IDataBase* db, int depth);

  Type fType = kEmpty;
  int64 fInt = 0;    // boolean, short, 32-bit, 64-bit, enumeration code, unit code
  QRReal fReal = 0;  // real, unit value
  QRString fString;
  QLFile fFile;
  List fList;
  Record fRecord;
  InterfacePtr<IQRUnknown> fObject;  // a held object
  UIDRef fObjectRef;                 // a persistent reference without a held object
  ClassID fObjectClass;
};
