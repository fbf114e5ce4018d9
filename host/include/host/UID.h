// Identifiers of persistent objects: a UID in one database, a UIDRef with its database, lists of them.
#pragma once

#include <compare>
#include <functional>
#include <vector>

#include "host/IDs.h"
#include "host/Types.h"

class IDataBase;
class IQRStream;
class IQRUnknown;

class UID {
 public:
  constexpr UID() = default;
  constexpr explicit UID(uint32 value) : fValue(value) {}
  constexpr uint32 Get() const { return fValue; }
  constexpr bool IsValid() const { return fValue != 0; }
  friend constexpr bool operator==(UID, UID) = default;
  friend constexpr auto operator<=>(UID, UID) = default;

 private:
  uint32 fValue = 0;
};

constexpr UID kInvalidUID{0};

template <>
struct std::hash<UID> {
  std::size_t operator()(UID u) const noexcept { return std::hash<uint32>{}(u.Get()); }
};

class QUILL_HOST_API UIDRef {
 public:
  UIDRef() = default;
  UIDRef(IDataBase* db, UID uid) : fDataBase(db), fUID(uid) {}
  IDataBase* GetDataBase() const { return fDataBase; }
  UID GetUID() const { return fUID; }
  bool IsNull() const { return fDataBase == nullptr || !fUID.IsValid(); }
  // Instantiates the boss at this UID and queries it; nil for a null ref or an unknown UID.
  IQRUnknown* Instantiate(IID iid) const;
  friend bool operator==(const UIDRef&, const UIDRef&) = default;
  friend auto operator<=>(const UIDRef& a, const UIDRef& b) {
    if (auto c = std::compare_three_way{}(a.fDataBase, b.fDataBase); c != 0) return c;
    return a.fUID <=> b.fUID;
  }

 private:
  IDataBase* fDataBase = nullptr;
  UID fUID;
};

inline const UIDRef kInvalidUIDRef{};

// A list of UIDs of one database.
class QUILL_HOST_API UIDList {
 public:
  UIDList() = default;
  explicit UIDList(IDataBase* db) : fDataBase(db) {}

  IDataBase* GetDataBase() const { return fDataBase; }
  void SetDataBase(IDataBase* db) { fDataBase = db; }
  int32 Length() const { return int32(fUIDs.size()); }
  bool IsEmpty() const { return fUIDs.empty(); }
  UID At(int32 index) const { return index >= 0 && index < Length() ? fUIDs[size_t(index)] : kInvalidUID; }
  UID operator[](int32 index) const { return At(index); }
  UIDRef GetRef(int32 index) const { return UIDRef(fDataBase, At(index)); }
  // Position of `uid`, or -1.
  int32 Location(UID uid) const;
  bool Contains(UID uid) const { return Location(uid) >= 0; }
  void Append(UID uid) { fUIDs.push_back(uid); }
  void Insert(UID uid, int32 at);
  void Remove(int32 at);
  void Clear() { fUIDs.clear(); }
  const std::vector<UID>& UIDs() const { return fUIDs; }

  // Streams the count and the UIDs through the stream's UID-reference transfer, so that UIDs are
  // remapped when the list is copied between databases.
  void ReadWriteXferObject(IQRStream* s);

  friend bool operator==(const UIDList& a, const UIDList& b) { return a.fUIDs == b.fUIDs; }

 private:
  IDataBase* fDataBase = nullptr;
  std::vector<UID> fUIDs;
};

// The persistent form of a UID list kept as a field of a persistent implementation.
class QUILL_HOST_API PersistUIDList : public UIDList {
 public:
  using UIDList::UIDList;
};
