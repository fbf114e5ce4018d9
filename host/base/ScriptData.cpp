// ScriptData: construction, conversions, equality and the stream form.
#include "host/ScriptData.h"

#include <limits>
#include <string>

#include "host/IQRStream.h"

namespace {

// Lists inside lists are read recursively; a stream cannot make the reader go deeper than this.
constexpr int kMaxDepth = 64;

// Type codes arrive from streams as plain numbers, and ReadWriteValue() casts one to Type only
// after this test. A new type needs a case here as well as in operator== and ReadWriteValue(), or
// it would be refused on reading.
bool IsKnownType(int32 t) {
  switch (t) {
    case ScriptData::kEmpty:
    case ScriptData::kBoolean:
    case ScriptData::kString:
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kReal:
    case ScriptData::kObject:
    case ScriptData::kList:
    case ScriptData::kEnumeration:
    case ScriptData::kFile:
    case ScriptData::kRecord:
    case ScriptData::kInt64:
    case ScriptData::kUnit:
      return true;
    default:
      return false;
  }
}

// These types keep their number in fInt, so the integer getters accept each of them. Booleans and
// enumeration codes use fInt too, but are not integers here.
bool IsIntegerType(ScriptData::Type t) {
  return t == ScriptData::kShortInt || t == ScriptData::kInt32 || t == ScriptData::kInt64;
}

// GetList() returns a reference, so a value that is no list needs an empty one that outlives the
// call.
const ScriptData::List& EmptyList() {
  static const ScriptData::List empty;
  return empty;
}

const ScriptData::Record& EmptyRecord() {
  static const ScriptData::Record empty;
  return empty;
}

}  // namespace

// Form 0 makes a boolean and other forms a short integer: (2, 0) gives true, stored as 1, while
// (2, 1) gives the number 2.
ScriptData::ScriptData(int16 value, int16 form) {
  if (form == 0) {
    SetBoolean(value != 0);
  } else {
    SetShortInt(value);
  }
}

// The factories start from an empty value and call the matching setter, so the choice of fields
// for a type is made in the setters alone.
ScriptData ScriptData::Boolean(bool v) {
  ScriptData d;
  d.SetBoolean(v);
  return d;
}
ScriptData ScriptData::String(const QRString& v) {
  ScriptData d;
  d.SetQRString(v);
  return d;
}
ScriptData ScriptData::ShortInt(int16 v) {
  ScriptData d;
  d.SetShortInt(v);
  return d;
}
ScriptData ScriptData::Int32(int32 v) {
  ScriptData d;
  d.SetInt32(v);
  return d;
}
ScriptData ScriptData::Int64(int64 v) {
  ScriptData d;
  d.SetInt64(v);
  return d;
}
ScriptData ScriptData::Real(QRReal v) {
  ScriptData d;
  d.SetReal(v);
  return d;
}
ScriptData ScriptData::Enumeration(ScriptID code) {
  ScriptData d;
  d.SetEnumeration(code);
  return d;
}
ScriptData ScriptData::File(const QLFile& f) {
  ScriptData d;
  d.SetFile(f);
  return d;
}
ScriptData ScriptData::Unit(QRReal v, ScriptID unit) {
  ScriptData d;
  d.SetUnit(v, unit);
  return d;
}
ScriptData ScriptData::ListOf(List items) {
  ScriptData d;
  d.SetList(std::move(items));
  return d;
}
ScriptData ScriptData::RecordOf(Record properties) {
  ScriptData d;
  d.SetRecord(std::move(properties));
  return d;
}
ScriptData ScriptData::Object(IQRUnknown* obj) {
  ScriptData d;
  d.SetObject(obj);
  return d;
}
ScriptData ScriptData::ObjectRef(const UIDRef& ref, ClassID cls) {
  ScriptData d;
  d.SetObjectRef(ref, cls);
  return d;
}

// The plain setters share one order: clear, set the type, then fill the fields that type uses.
// Setting a field before Clear() would risk losing it.
void ScriptData::SetBoolean(bool v) {
  Clear();
  fType = kBoolean;
  fInt = v ? 1 : 0;
}
void ScriptData::SetQRString(const QRString& v) {
  Clear();
  fType = kString;
  fString = v;
}
void ScriptData::SetShortInt(int16 v) {
  Clear();
  fType = kShortInt;
  fInt = v;
}
void ScriptData::SetInt32(int32 v) {
  Clear();
  fType = kInt32;
  fInt = v;
}
void ScriptData::SetInt64(int64 v) {
  Clear();
  fType = kInt64;
  fInt = v;
}
void ScriptData::SetReal(QRReal v) {
  Clear();
  fType = kReal;
  fReal = v;
}
void ScriptData::SetEnumeration(ScriptID code) {
  Clear();
  fType = kEnumeration;
  // The code shares fInt with the integers; fType alone tells them apart, so the getters must test
  // it first.
  fInt = code.Get();
}
void ScriptData::SetFile(const QLFile& f) {
  Clear();
  fType = kFile;
  fFile = f;
}
// The amount goes to fReal and the unit's code to fInt. GetReal() returns the first, GetUnitCode()
// the second.
void ScriptData::SetUnit(QRReal v, ScriptID unit) {
  Clear();
  fType = kUnit;
  fReal = v;
  fInt = unit.Get();
}
void ScriptData::SetList(List items) {
  // `items` may be a copy of this value's own list; take it before clearing.
  List taken = std::move(items);
  Clear();
  fType = kList;
  fList = std::move(taken);
}
void ScriptData::SetRecord(Record properties) {
  // Taken before clearing for the same reason as in SetList().
  Record taken = std::move(properties);
  Clear();
  fType = kRecord;
  fRecord = std::move(taken);
}
void ScriptData::SetObject(IQRUnknown* obj) {
  // Share before clearing: `obj` may be the object this value holds.
  InterfacePtr<IQRUnknown> held = InterfacePtr<IQRUnknown>::Share(obj);
  Clear();
  fType = kObject;
  fObject = std::move(held);
}
// Stores the reference without opening the object; QueryObject() instantiates it on request.
void ScriptData::SetObjectRef(const UIDRef& ref, ClassID cls) {
  Clear();
  fType = kObject;
  fObjectRef = ref;
  // A class beside an invalid UID is dropped, so a nil reference carries no class. Reading from a
  // stream keeps the same rule.
  fObjectClass = ref.GetUID().IsValid() ? cls : kInvalidClass;
}
// Makes a list with one object item per pointer, in the same order. A null pointer still takes its
// place, as a nil object.
void ScriptData::SetObjectList(const std::vector<IQRUnknown*>& objects) {
  List items;
  items.reserve(objects.size());
  for (IQRUnknown* obj : objects) items.push_back(Object(obj));
  SetList(std::move(items));
}

// The getters that return an ErrorCode write to `out` only on success, and a null `out` merely
// asks whether the conversion would work. This one takes integers as well: 0 is false, anything
// else true.
ErrorCode ScriptData::GetBoolean(bool16* out) const {
  if (fType != kBoolean && !IsIntegerType(fType)) return kInvalidScriptValueError;
  if (out) *out = fInt != 0 ? kTrue : kFalse;
  return kSuccess;
}

ErrorCode ScriptData::GetInt32(int32* out) const {
  if (!IsIntegerType(fType)) return kInvalidScriptValueError;
  // Matters for kInt64, whose values can exceed 32 bits: 3000000000 is reported as out of range
  // instead of being cut.
  if (fInt > std::numeric_limits<int32>::max() || fInt < std::numeric_limits<int32>::min()) {
    return kScriptValueOutOfRangeError;
  }
  if (out) *out = int32(fInt);
  return kSuccess;
}

ErrorCode ScriptData::GetInt64(int64* out) const {
  if (!IsIntegerType(fType)) return kInvalidScriptValueError;
  if (out) *out = fInt;
  return kSuccess;
}

// Integers convert to a real, and a unit value gives its amount without the unit's code.
ErrorCode ScriptData::GetReal(QRReal* out) const {
  if (fType == kReal || fType == kUnit) {
    if (out) *out = fReal;
    return kSuccess;
  }
  if (!IsIntegerType(fType)) return kInvalidScriptValueError;
  if (out) *out = QRReal(fInt);
  return kSuccess;
}

ErrorCode ScriptData::GetQRString(QRString* out) const {
  if (fType != kString) return kInvalidScriptValueError;
  if (out) *out = fString;
  return kSuccess;
}

ErrorCode ScriptData::GetEnumeration(ScriptID* out) const {
  if (fType != kEnumeration) return kInvalidScriptValueError;
  if (out) *out = ScriptID(uint32(fInt));
  return kSuccess;
}

ErrorCode ScriptData::GetFile(QLFile* out, int32 flags) const {
  if (fType == kFile) {
    if (out) *out = fFile;
    return kSuccess;
  }
  // Text counts as a path only when the caller passes kFileFromPath, and an empty string is
  // refused. Whether the file exists is not checked.
  if ((flags & kFileFromPath) && fType == kString && !fString.IsEmpty()) {
    QLFile f;
    f.SetTString(fString.Units());
    if (out) *out = f;
    return kSuccess;
  }
  return kInvalidScriptValueError;
}

ErrorCode ScriptData::GetList(List* out) const {
  if (fType != kList) return kInvalidScriptValueError;
  if (out) *out = fList;
  return kSuccess;
}

ErrorCode ScriptData::GetRecord(Record* out) const {
  if (fType != kRecord) return kInvalidScriptValueError;
  if (out) *out = fRecord;
  return kSuccess;
}

// Accepts a list of objects or a single object, which is treated as a list of one. An empty list
// succeeds with no objects.
ErrorCode ScriptData::GetObjectList(std::vector<InterfacePtr<IQRUnknown>>* out) const {
  if (fType != kObject && fType != kList) return kInvalidScriptValueError;
  const ScriptData* items = fType == kObject ? this : fList.data();
  const size_t count = fType == kObject ? 1 : fList.size();
  std::vector<InterfacePtr<IQRUnknown>> objects;
  objects.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const ScriptData& item = items[i];
    // One item of another type fails the whole call, nested lists included.
    if (item.fType != kObject) return kInvalidScriptValueError;
    InterfacePtr<IQRUnknown> obj = InterfacePtr<IQRUnknown>::Share(item.fObject.get());
    // A stored reference has no pointer yet and is resolved here. A nil object skips this step and
    // gives an empty pointer, so positions in the result match those in the list.
    if (!obj && item.fObjectRef.GetUID().IsValid()) {
      // Any interface will do to reach the boss; every boss answers its boss-info interface.
      obj.reset(item.QueryObject(kBossInfoIID));
      if (!obj) return kScriptObjectNotFoundError;
    }
    objects.push_back(std::move(obj));
  }
  // Handed over only once every item is resolved, so a failure leaves the caller's vector
  // untouched.
  if (out) *out = std::move(objects);
  return kSuccess;
}

// The forms without an error code cannot tell a failure from a real false or zero; use the
// ErrorCode forms where that matters.
bool ScriptData::GetBoolean() const {
  bool16 v = kFalse;
  return GetBoolean(&v) == kSuccess && v != kFalse;
}

// A 64-bit value outside the int32 range gives 0 too, not the nearest limit.
int32 ScriptData::GetInt32() const {
  int32 v = 0;
  return GetInt32(&v) == kSuccess ? v : 0;
}

QRReal ScriptData::GetReal() const {
  QRReal v = 0;
  return GetReal(&v) == kSuccess ? v : 0;
}

// Does not turn other types into text: a number gives a default QRString.
QRString ScriptData::GetQRString() const { return fType == kString ? fString : QRString(); }

ScriptID ScriptData::GetEnumeration() const { return fType == kEnumeration ? ScriptID(uint32(fInt)) : ScriptID(); }

ScriptID ScriptData::GetUnitCode() const { return fType == kUnit ? ScriptID(uint32(fInt)) : ScriptID(); }

QLFile ScriptData::GetFile() const { return fType == kFile ? fFile : QLFile(); }

// The reference points into this value, so it must not be used after the value is changed or
// destroyed.
const ScriptData::List& ScriptData::GetList() const { return fType == kList ? fList : EmptyList(); }

const ScriptData::Record& ScriptData::GetRecord() const { return fType == kRecord ? fRecord : EmptyRecord(); }

// Searches in stored order, so the first of several properties with the same code wins. The
// pointer refers into fRecord and does not outlast a change to the record.
const ScriptData* ScriptData::FindProperty(ScriptID code) const {
  if (fType != kRecord) return nullptr;
  for (const auto& [c, value] : fRecord) {
    if (c == code) return &value;
  }
  return nullptr;
}

// A held object comes before the stored reference, and its reference is asked for at the time of
// the call.
UIDRef ScriptData::GetObjectRef() const {
  if (fType != kObject) return UIDRef();
  if (fObject) return GetUIDRef(fObject.get());
  return fObjectRef;
}

ClassID ScriptData::GetObjectClass() const {
  if (fType != kObject) return kInvalidClass;
  if (fObject) return GetClass(fObject.get());
  return fObjectClass;
}

// Tries the held object first, then instantiates from the reference, which needs both a database
// and a valid UID. Other cases give null.
IQRUnknown* ScriptData::QueryObject(IID iid) const {
  if (fType != kObject) return nullptr;
  if (fObject) return fObject->QueryInterface(iid);
  if (fObjectRef.GetDataBase() && fObjectRef.GetUID().IsValid()) return fObjectRef.Instantiate(iid);
  return nullptr;
}

bool operator==(const ScriptData& a, const ScriptData& b) {
  // No conversion takes place: a kShortInt 5 and a kInt32 5 are different values.
  if (a.fType != b.fType) return false;
  switch (a.fType) {
    case ScriptData::kEmpty:
      return true;
    case ScriptData::kBoolean:
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kInt64:
    case ScriptData::kEnumeration:
      return a.fInt == b.fInt;
    case ScriptData::kReal:
      return a.fReal == b.fReal;
    case ScriptData::kUnit:
      return a.fReal == b.fReal && a.fInt == b.fInt;
    case ScriptData::kString:
      return a.fString == b.fString;
    case ScriptData::kFile:
      return a.fFile == b.fFile;
    case ScriptData::kList:
      return a.fList == b.fList;
    case ScriptData::kRecord:
      // Properties are compared in their stored order, so the same properties in another order are
      // not equal.
      return a.fRecord == b.fRecord;
    case ScriptData::kObject: {
      const UIDRef ra = a.GetObjectRef();
      const UIDRef rb = b.GetObjectRef();
      // One valid UID is enough to decide by reference, so a persistent object never equals one
      // that has no UID. A held object and a stored reference to it can compare equal.
      if (ra.GetUID().IsValid() || rb.GetUID().IsValid()) return ra == rb;
      // Neither names a persistent boss: the same boss (or both nil) is the same object.
      const void* ka = a.fObject ? static_cast<const void*>(GetBossOf(a.fObject.get())) : nullptr;
      const void* kb = b.fObject ? static_cast<const void*>(GetBossOf(b.fObject.get())) : nullptr;
      // Without a boss the interface pointer itself serves as identity. It also keeps such an
      // object from comparing equal to nil.
      if (!ka && a.fObject) ka = a.fObject.get();
      if (!kb && b.fObject) kb = b.fObject.get();
      return ka == kb;
    }
  }
  return false;
}

// Form 0 is the only one accepted. `db` is the database that object references are bound to when
// reading.
void ScriptData::ReadWrite(IQRStream* s, int32 form, IDataBase* db) {
  if (!s || !s->IsOk()) return;
  if (form != 0) {
    s->SetFailure(StreamState::kCorrupt, "ScriptData stream form " + std::to_string(form) + " is not known");
    return;
  }
  if (s->IsWriting()) {
    ReadWriteValue(s, db, 0);
    return;
  }
  // Read into a fresh value so that a failure part-way leaves this one as it was.
  ScriptData read;
  if (read.ReadWriteValue(s, db, 0) && s->IsOk()) *this = std::move(read);
}

// Transfers the type code and then the fields of that type, calling itself for list and record
// items. The same code serves both directions, so the order of the calls is the stored format. A
// failed read can leave this value partly filled, which is why ReadWrite() reads into a temporary.
bool ScriptData::ReadWriteValue(IQRStream* s, IDataBase* db, int depth) {
  const bool reading = s->IsReading();
  int32 type = fType;
  s->XferInt32(type);
  if (!s->IsOk()) return false;
  if (reading) {
    if (!IsKnownType(type)) {
      s->SetFailure(StreamState::kCorrupt, "ScriptData type " + std::to_string(type) + " is not known");
      return false;
    }
    fType = Type(type);
  }

  switch (fType) {
    case kEmpty:
      break;
    case kBoolean: {
      // Each number passes through a local of its stored width: writing sends the local, and
      // reading replaces it before it goes back to fInt.
      bool16 v = fInt != 0 ? kTrue : kFalse;
      s->XferBool16(v);
      fInt = v != kFalse ? 1 : 0;
      break;
    }
    case kShortInt: {
      int16 v = int16(fInt);
      s->XferInt16(v);
      fInt = v;
      break;
    }
    case kInt32: {
      int32 v = int32(fInt);
      s->XferInt32(v);
      fInt = v;
      break;
    }
    case kEnumeration: {
      // Unsigned, so that a code with its top bit set, such as 0x80000000, comes back into the
      // 64-bit fInt as a positive number.
      uint32 v = uint32(fInt);
      s->XferInt32(v);
      fInt = v;
      break;
    }
    case kInt64:
      s->XferInt64(fInt);
      break;
    case kReal:
      s->XferReal(fReal);
      break;
    case kUnit: {
      uint32 code = uint32(fInt);
      s->XferReal(fReal);
      s->XferInt32(code);
      fInt = code;
      break;
    }
    case kString:
      fString.ReadWrite(s);
      break;
    case kFile:
      fFile.ReadWrite(s);
      break;
    case kList:
    case kRecord: {
      const bool isList = fType == kList;
      // The outermost value has depth 0, so 64 levels of lists or records can be read and a list
      // at depth 64 is refused.
      if (reading && depth >= kMaxDepth) {
        s->SetFailure(StreamState::kCorrupt, "ScriptData lists nested deeper than " + std::to_string(kMaxDepth));
        return false;
      }
      int32 count = int32(isList ? fList.size() : fRecord.size());
      // Each element takes at least its 32-bit type (and a record's its 32-bit code).
      if (!s->XferCount(count, isList ? 4 : 8, isList ? "ScriptData list" : "ScriptData record")) return false;
      if (reading) {
        fList.clear();
        fRecord.clear();
        if (isList) {
          fList.resize(size_t(count));
        } else {
          fRecord.resize(size_t(count));
        }
      }
      for (int32 i = 0; i < count; ++i) {
        ScriptData* item = nullptr;
        if (isList) {
          item = &fList[size_t(i)];
        } else {
          // A property's code precedes its value. When reading, the code sent in is the default
          // one of the resized record, and the transfer replaces it.
          uint32 code = fRecord[size_t(i)].first.Get();
          s->XferInt32(code);
          fRecord[size_t(i)].first = ScriptID(code);
          item = &fRecord[size_t(i)].second;
        }
        // Stops at the first failed item, since the position of the items after it is no longer
        // known.
        if (!item->ReadWriteValue(s, db, depth + 1)) return false;
      }
      break;
    }
    case kObject: {
      UIDRef ref = GetObjectRef();
      uint32 cls = GetObjectClass().Get();
      UID uid = ref.GetUID();
      // A nil object passes this test and is stored with an invalid UID.
      if (!reading && fObject && !ref.GetDataBase()) {
        // A pointer means nothing in another process or session: refuse rather than store it.
        s->SetFailure(StreamState::kCorrupt,
                      "ScriptData object of class " + std::to_string(cls) + " lives in no database and cannot be streamed");
        return false;
      }
      // The class is stored beside the UID, so GetObjectClass() can answer after reading without
      // opening the object.
      s->XferInt32(cls);
      s->XferReference(uid);
      if (reading) {
        fObject.reset();
        // Only the UID comes from the stream; the database is the caller's `db`. The object is not
        // instantiated here.
        fObjectRef = UIDRef(db, uid);
        fObjectClass = uid.IsValid() ? ClassID(cls) : kInvalidClass;
      }
      break;
    }
  }
  return s->IsOk();
}
