// Dictionaries: values stored with their own counting operations.
#include "graphics/Dictionary.h"

namespace qgm {
namespace {

void RetainObject(void* v) { static_cast<Object*>(v)->AddRef(); }
void ReleaseObject(void* v) { static_cast<Object*>(v)->Release(); }

}  // namespace

Dictionary::~Dictionary() {
  // Values of other kinds than graphics objects go through the operations they came with (which
  // may call back into the plug-in that stored them).
  for (Entry& e : fEntries) {
    if (e.value && e.release) e.release(e.value);
  }
}

void Dictionary::GiveUpOwned(std::vector<const Object*>& out) {
  for (Entry& e : fEntries) {
    e.key.GiveTo(out);
    // Graphics objects join the flat release of everything that dies with the dictionary.
    if (e.value && e.release == &ReleaseObject) {
      out.push_back(static_cast<const Object*>(e.value));
      e.value = nullptr;
    }
  }
}

void Dictionary::Set(Ref<Atom> key, void* value, ZIBRetainFn retain, ZIBReleaseFn release) {
  if (!key) return;
  if (value && retain) retain(value);
  for (Entry& e : fEntries) {
    if (e.key->Text() != key->Text()) continue;
    void* old = e.value;
    ZIBReleaseFn oldRelease = e.release;
    e.value = value, e.retain = retain, e.release = release;
    if (old && oldRelease) oldRelease(old);
    return;
  }
  fEntries.push_back(Entry{std::move(key), value, retain, release});
}

void* Dictionary::Get(const std::string& key) const {
  for (const Entry& e : fEntries) {
    if (e.key->Text() == key) return e.value;
  }
  return nullptr;
}

bool Dictionary::Remove(const std::string& key) {
  for (size_t i = 0; i < fEntries.size(); ++i) {
    if (fEntries[i].key->Text() != key) continue;
    Entry e = std::move(fEntries[i]);
    fEntries.erase(fEntries.begin() + ptrdiff_t(i));
    if (e.value && e.release) e.release(e.value);
    return true;
  }
  return false;
}

void Dictionary::SetObject(const std::string& key, Object* value) {
  Set(Atom::Make(key), value, &RetainObject, &ReleaseObject);
}

Object* Dictionary::GetObject(const std::string& key) const {
  for (const Entry& e : fEntries) {
    if (e.key->Text() == key) return e.release == &ReleaseObject ? static_cast<Object*>(e.value) : nullptr;
  }
  return nullptr;
}

}  // namespace qgm
