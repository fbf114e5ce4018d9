// A set of text attributes, one attribute boss per attribute class (the boss's class is the
// attribute's class), kept in class order. Lists are values: copying one shares the attribute
// bosses, which never change once made; applying or clearing replaces entries of the list.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API AttributeBossList {
 public:
  AttributeBossList() = default;
  AttributeBossList(const AttributeBossList&) = default;
  AttributeBossList& operator=(const AttributeBossList&) = default;
  AttributeBossList(AttributeBossList&&) noexcept = default;
  AttributeBossList& operator=(AttributeBossList&&) noexcept = default;
  ~AttributeBossList() = default;

  int32 CountBosses() const { return int32(fBosses.size()); }
  bool IsEmpty() const { return fBosses.empty(); }
  // The n-th attribute (in class order) asked for `iid`, with a reference; nil past the end or when
  // the attribute lacks the interface.
  IQRUnknown* QueryBossN(int32 n, IID iid) const;
  ClassID GetClassN(int32 n) const;
  // The attribute of `cls` asked for `iid`, with a reference; nil when the list has none.
  IQRUnknown* QueryByClassID(ClassID cls, IID iid) const;
  bool ContainsClass(ClassID cls) const;

  // Puts an attribute boss into the list, in place of the one of its class (nil is ignored).
  void ApplyAttribute(IQRUnknown* attribute);
  // Puts every attribute of `other` into this list, in place of those of the same classes.
  void ApplyAttributes(const AttributeBossList& other);
  // Removes the attribute of `cls`.
  void ClearOverride(ClassID cls);
  void ClearAllOverrides() { fBosses.clear(); }
  // Removes the attributes that styles cannot hold (the applied conditions, for one): what is left
  // is what a style could carry.
  void ClearNonStyleOverrides();
  // True when some class both lists hold has different values in them; classes only one list holds
  // do not count.
  bool IntersectionContainsDifferences(const AttributeBossList& other) const;

  // Same classes with equal values.
  friend QUILL_HOST_API bool operator==(const AttributeBossList& a, const AttributeBossList& b);

 private:
  int32 IndexOf(ClassID cls) const;
  std::vector<InterfacePtr<IQRUnknown>> fBosses;
};
