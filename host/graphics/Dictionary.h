// String atoms and the dictionaries that markers carry: values of any kind, kept with the retain
// and release operations they were stored with. Host-internal.
#pragma once

#include <string>
#include <vector>

#include "graphics/Object.h"

namespace qgm {

class Atom final : public Object {
 public:
  static constexpr Kind kKind = Kind::kAtom;
  static Ref<Atom> Make(std::string text) { return Ref<Atom>(new Atom(std::move(text))); }
  const std::string& Text() const { return fText; }

 private:
  explicit Atom(std::string text) : Object(kKind), fText(std::move(text)) {}
  std::string fText;
};

class Dictionary final : public Object {
 public:
  static constexpr Kind kKind = Kind::kDictionary;
  static Ref<Dictionary> Make() { return Ref<Dictionary>(new Dictionary); }

  // Retains the value (when it has a retain operation) and releases the one it replaces.
  void Set(Ref<Atom> key, void* value, ZIBRetainFn retain, ZIBReleaseFn release);
  // Nil when absent; borrowed.
  void* Get(const std::string& key) const;
  bool Remove(const std::string& key);
  int32 Count() const { return int32(fEntries.size()); }
  Atom* NthKey(int32 n) const { return n >= 0 && n < Count() ? fEntries[size_t(n)].key.get() : nullptr; }
  // A graphics object stored as a value (with the container's own counting).
  void SetObject(const std::string& key, Object* value);
  Object* GetObject(const std::string& key) const;

 private:
  Dictionary() : Object(kKind) {}
  ~Dictionary() override;
  void GiveUpOwned(std::vector<const Object*>& out) override;

  struct Entry {
    Ref<Atom> key;
    void* value = nullptr;
    ZIBRetainFn retain = nullptr;
    ZIBReleaseFn release = nullptr;
  };
  std::vector<Entry> fEntries;
};

}  // namespace qgm
