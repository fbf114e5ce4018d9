// Reading and checking .qdoc files. The reader walks the whole file before it hands out anything, so
// a refused file never leaves a partly filled DocumentFile behind.
#include "document/DocumentFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/HugePages.h"
#include "document/DocumentFileNames.h"
#include "document/JsonView.h"
#include "document/PlacementFile.h"
#include "document/StrictJson.h"
#include "document/TextSections.h"
#include "host/FileReader.h"

namespace qdoc {
namespace {

using Json = JsonView;

constexpr int kMaxItemDepth = 64;
// From this size of text on, the parser's buffers are advised to take huge pages.
constexpr size_t kHugeParseBytes = size_t(1) << 20;
// A mixed ink mixes at most this many spot inks; a gradient has at most this many stops.
constexpr size_t kMaxMixedInks = 32;
constexpr size_t kMaxGradientStops = 256;
constexpr int32_t kBitsPerChannel[] = {1, 2, 4, 8, 16, 32};

// The first fault found; thrown inside the reader and turned into the one message at the top.
struct Fault {
  std::string path;
  std::string what;
};

[[noreturn]] void Refuse(const std::string& path, std::string what) { throw Fault{path, std::move(what)}; }

// Keys in paths are escaped and cut: a path is only ever shown in a message.
std::string Child(const std::string& path, std::string_view key) { return path + "/" + hostjson::PointerKey(key); }
std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// A place in the file, spelled out as a JSON pointer only when a message needs it: a file of many
// items checks many values and refuses at most one. A place is a path given whole, or one step (a key,
// an index) from a string or from another place; what it refers to must outlive it.
class Place {
 public:
  Place(const std::string& path) : fBase(&path) {}  // NOLINT: a whole path is a place too
  Place(const std::string& base, std::string_view key) : fBase(&base), fKey(key), fStep(Step::kKey) {}
  Place(const std::string& base, size_t index) : fBase(&base), fIndex(index), fStep(Step::kIndex) {}
  Place(const Place& parent, std::string_view key) : fParent(&parent), fKey(key), fStep(Step::kKey) {}
  Place(const Place& parent, size_t index) : fParent(&parent), fIndex(index), fStep(Step::kIndex) {}
  Place(const Place&) = default;

  std::string Text() const {
    const std::string base = fParent ? fParent->Text() : *fBase;
    switch (fStep) {
      case Step::kKey:
        return Child(base, fKey);
      case Step::kIndex:
        return Child(base, fIndex);
      case Step::kNone:
        break;
    }
    return base;
  }

 private:
  enum class Step { kNone, kKey, kIndex };
  const Place* fParent = nullptr;
  const std::string* fBase = nullptr;
  std::string_view fKey;
  size_t fIndex = 0;
  Step fStep = Step::kNone;
};

[[noreturn]] void Refuse(const Place& place, std::string what) { throw Fault{place.Text(), std::move(what)}; }

// A name or text of the file as a message quotes it: a short excerpt, control characters escaped.
std::string Quote(std::string_view text) { return "\"" + FileReader::Excerpt(text) + "\""; }

std::string Describe(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  if (j.is_null()) return "null";
  if (j.is_string()) return Quote(j.str());
  if (j.is_boolean()) return j.boolean() ? "true" : "false";
  return FileReader::Excerpt(j.NumberText(), 40);
}

[[noreturn]] void Expected(const Place& place, std::string_view what, const Json& got) {
  Refuse(place, "expected " + std::string(what) + ", got " + Describe(got));
}
[[noreturn]] void Expected(const std::string& path, std::string_view what, const Json& got) {
  Expected(Place(path), what, got);
}

// The first member `key` of an object; nothing for another value.
std::optional<Json> MemberOf(const Json& j, std::string_view key) {
  std::optional<Json> found;
  j.ForEachMember([&](std::string_view k, const Json& value) {
    if (!found && k == key) found = value;
  });
  return found;
}

// The names of enumerations are in DocumentFileNames.h.

// Keys are short and differ early: a bit of their length and first letter tells most apart before
// their bytes are compared.
size_t KeyIndex(std::string_view key) { return (key.size() * 7 + (key.empty() ? 0 : uint8_t(key[0]))) & 63; }
uint64_t KeyBit(std::string_view key) { return uint64_t(1) << KeyIndex(key); }
template <class T>
[[gnu::always_inline]] inline T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline bool SameKey(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  // A key is a few bytes, fewer than a call to compare them costs: keys of 4 to 16 bytes compare as
  // two words that overlap (neither reads outside the key).
  if (n >= 8 && n <= 16)
    return Load<uint64_t>(p) == Load<uint64_t>(q) && Load<uint64_t>(p + n - 8) == Load<uint64_t>(q + n - 8);
  if (n >= 4 && n < 8)
    return Load<uint32_t>(p) == Load<uint32_t>(q) && Load<uint32_t>(p + n - 4) == Load<uint32_t>(q + n - 4);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

// The keys a page item allows. A file has many items: an item's reader files each member under its
// key's index here, so that asking for a key is one look at its slot, not a scan of the members.
constexpr std::string_view kItemKeyNames[] = {"uid",
                                              "kind",
                                              "name",
                                              "layer",
                                              "bounds",
                                              "transform",
                                              "fill",
                                              "stroke",
                                              "fillTint",
                                              "strokeTint",
                                              "strokeWeight",
                                              "overprintFill",
                                              "overprintStroke",
                                              "overprintGap",
                                              "opacity",
                                              "blendMode",
                                              "nonPrinting",
                                              "hidden",
                                              "knockout",
                                              "button",
                                              "multiState",
                                              "formField",
                                              "animated",
                                              "media",
                                              "children",
                                              "link",
                                              "story",
                                              "textFrame",
                                              "inks"};
constexpr size_t kItemKeyCount = std::size(kItemKeyNames);

// A key an object is asked for: its name and, for a key of the items' table, its index there. Two
// words, so that it goes to a call in registers.
class Key {
 public:
  constexpr Key(const char* n) : Key(std::string_view(n)) {}  // NOLINT: a name is a key
  constexpr Key(std::string_view n) : fName(n.data()), fSize(uint32_t(n.size())) {}  // NOLINT
  constexpr Key(std::string_view n, int index) : fName(n.data()), fSize(uint32_t(n.size())), fIndex(index) {}
  constexpr std::string_view Name() const { return {fName, fSize}; }
  // The index in kItemKeyNames, or -1 for a key asked for by its name.
  constexpr int Index() const { return fIndex; }

 private:
  const char* fName;
  uint32_t fSize;
  int32_t fIndex = -1;
};

// An item's key with its index, found when the reader is compiled (a name no item allows does not
// compile).
consteval Key ItemKey(std::string_view name) {
  for (size_t i = 0; i < kItemKeyCount; ++i) {
    if (kItemKeyNames[i] == name) return Key(kItemKeyNames[i], int(i));
  }
  throw "not a key of page items";
}

// The items' keys in a table hashed without collisions by their length and first and last letters:
// a key of the file is compared with one allowed key at most.
class ItemKeyTable {
 public:
  // Made when the reader is compiled: the first multiplier that sets every key apart.
  constexpr ItemKeyTable() {
    for (fMultiplier = 1;; ++fMultiplier) {
      fSlots.fill(kNone);
      bool apart = true;
      for (size_t i = 0; i < kItemKeyCount && apart; ++i) {
        uint8_t& slot = fSlots[Slot(kItemKeyNames[i])];
        apart = slot == kNone;
        slot = uint8_t(i);
      }
      if (apart) break;
    }
  }
  // The index of `key` in kItemKeyNames, or -1 when items do not allow it.
  [[gnu::always_inline]] int IndexOf(std::string_view key) const {
    if (key.empty()) return -1;
    const uint8_t i = fSlots[Slot(key)];
    return i != kNone && SameKey(kItemKeyNames[i], key) ? i : -1;
  }

 private:
  static constexpr uint8_t kNone = 0xFF;
  static constexpr size_t kSlots = 128;
  constexpr size_t Slot(std::string_view key) const {
    const size_t mix = key.size() * 131 + uint8_t(key.front()) * fMultiplier + uint8_t(key.back()) * 7;
    return (mix ^ (mix >> 7)) & (kSlots - 1);
  }
  size_t fMultiplier = 1;
  std::array<uint8_t, kSlots> fSlots{};
};

// An object whose keys are checked against the allowed set as soon as it is entered.
class ObjectReader {
 public:
  ObjectReader(const Json& j, std::string path, std::initializer_list<std::string_view> allowed)
      : fOwnedPath(std::move(path)), fPlace(fOwnedPath) {
    Enter(j, allowed);
  }
  // At a place whose parts outlive the reader.
  ObjectReader(const Json& j, const Place& place, std::initializer_list<std::string_view> allowed)
      : fPlace(place) {
    Enter(j, allowed);
  }
  // An item: each member is filed under its key's slot.
  ObjectReader(const Json& j, const Place& place, const ItemKeyTable& table) : fPlace(place), fSlotted(true) {
    EnterSlots(j, table);
  }
  ObjectReader(const ObjectReader&) = delete;
  ObjectReader& operator=(const ObjectReader&) = delete;

  std::string Path() const { return fPlace.Text(); }
  const Place& GetPlace() const { return fPlace; }
  std::string PathOf(Key key) const { return Child(Path(), key.Name()); }
  Place At(Key key) const { return Place(fPlace, key.Name()); }
  [[gnu::always_inline]] bool Has(Key key) const { return Find(key) != nullptr; }
  [[gnu::always_inline]] const Json* Find(Key key) const {
    // Only the items' reader has slots; the keys with an index are the items'.
    if (key.Index() >= 0 && fSlotted) {
      const uint8_t at = fSlots[size_t(key.Index())];
      return at == kNoSlot ? nullptr : &fMembers[at].value;
    }
    // Most keys a reader asks for are absent: the bit of their length and first letter says so.
    if (!(fKeys & KeyBit(key.Name()))) return nullptr;
    return Scan(key.Name());
  }
  const Json& Require(Key key) const {
    const Json* j = Find(key);
    if (!j) Refuse(fPlace, "missing key \"" + std::string(key.Name()) + "\"");
    return *j;
  }

  std::string String(Key key, std::string_view what, bool nonEmpty, std::string dflt = {}) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    return std::string(StringValue(*j, At(key), what, nonEmpty));
  }
  // The text `key` into `out` when it is given (`out` stays as it is otherwise).
  [[gnu::always_inline]] void AssignString(Key key, std::string_view what, bool nonEmpty,
                                           std::string* out) const {
    if (const Json* j = Find(key)) out->assign(StringValue(*j, At(key), what, nonEmpty));
  }
  static std::string_view StringValue(const Json& j, const Place& place, std::string_view what,
                                      bool nonEmpty) {
    if (!j.is_string()) Expected(place, what, j);
    const std::string_view s = j.str();
    if (nonEmpty && s.empty()) Refuse(place, "expected " + std::string(what) + ", got an empty text");
    return s;
  }
  std::string RequiredString(Key key, std::string_view what) const {
    Require(key);
    return String(key, what, true);
  }
  // Most keys asked for are absent: that path is taken in line.
  [[gnu::always_inline]] bool Bool(Key key, bool dflt) const {
    const Json* j = Find(key);
    return j ? BoolValue(*j, At(key)) : dflt;
  }
  [[gnu::always_inline]] double Real(Key key, double dflt, double lo, double hi) const {
    const Json* j = Find(key);
    return j ? RealValue(*j, At(key), lo, hi) : dflt;
  }
  [[gnu::always_inline]] int64_t Integer(Key key, int64_t dflt, int64_t lo, int64_t hi) const {
    const Json* j = Find(key);
    return j ? IntegerValue(*j, At(key), lo, hi) : dflt;
  }
  // UID 1 is the document itself.
  uint32_t Uid(Key key = "uid") const { return uint32_t(Integer(key, 0, kMinUid, kMaxUid)); }
  template <class E, size_t N>
  [[gnu::always_inline]] E Enum(Key key, const EnumTable<E, N>& table, E dflt) const {
    const Json* j = Find(key);
    return j ? EnumValue(*j, At(key), table) : dflt;
  }
  [[gnu::always_inline]] std::optional<JsonArray> Array(Key key) const {
    const Json* j = Find(key);
    if (!j) return std::nullopt;
    return ArrayOf(*j, At(key));
  }
  static JsonArray ArrayOf(const Json& j, const Place& place) {
    if (!j.is_array()) Expected(place, "an array", j);
    return JsonArray(j);
  }
  // The array `key` as it lies, without gathering its elements; nil when absent.
  const Json* ArrayView(Key key) const {
    const Json* j = Find(key);
    if (j && !j->is_array()) Expected(At(key), "an array", *j);
    return j;
  }

  static bool BoolValue(const Json& j, const Place& path) {
    if (!j.is_boolean()) Expected(path, "true or false", j);
    return j.boolean();
  }
  static double RealValue(const Json& j, const Place& path, double lo, double hi) {
    double v = 0;
    if (!j.NumberValue(&v)) Expected(path, "a number", j);
    if (!std::isfinite(v) || v < lo || v > hi) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s is out of range (%g to %g)", Describe(j).c_str(), lo, hi);
      Refuse(path, buf);
    }
    return v;
  }
  static int64_t IntegerValue(const Json& j, const Place& path, int64_t lo, int64_t hi) {
    if (!j.is_number_integer()) Expected(path, "a whole number", j);
    if (j.is_number_unsigned()) {
      Refuse(path,
             Describe(j) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    int64_t v = j.int64();
    if (v < lo || v > hi) {
      Refuse(path,
             Describe(j) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    return v;
  }
  template <class E, size_t N>
  static E EnumValue(const Json& j, const Place& path, const EnumTable<E, N>& table) {
    if (j.is_string()) {
      const std::string_view s = j.str();
      for (size_t i = 0; i < N; ++i) {
        if (table.names[i] == s) return E(i);
      }
    }
    Expected(path, "one of " + table.List(), j);
  }

 private:
  struct Member {
    std::string_view key;
    Json value;
  };
  const Json* Scan(std::string_view key) const {
    for (const Member& m : fMembers) {
      if (SameKey(m.key, key)) return &m.value;
    }
    return nullptr;
  }
  void Enter(const Json& j, std::initializer_list<std::string_view> allowed) {
    Enter(j, [&](std::string_view key) {
      return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return SameKey(a, key); });
    });
  }
  template <class Allowed>
  void Enter(const Json& j, const Allowed& allowed) {
    if (!j.is_object()) Expected(fPlace, "an object", j);
    j.ForEachMember([&](std::string_view key, const Json& value) {
      if (!allowed(key)) Refuse(Place(fPlace, key), "unknown key");
      if (Find(key)) Refuse(Place(fPlace, key), "the key appears twice in one object");
      fMembers.push_back({key, value});
      fKeys |= KeyBit(key);
    });
  }
  void EnterSlots(const Json& j, const ItemKeyTable& table) {
    if (!j.is_object()) Expected(fPlace, "an object", j);
    fSlots.fill(kNoSlot);
    j.ForEachMember([&](std::string_view key, const Json& value) {
      const int index = table.IndexOf(key);
      if (index < 0) Refuse(Place(fPlace, key), "unknown key");
      if (fSlots[size_t(index)] != kNoSlot) Refuse(Place(fPlace, key), "the key appears twice in one object");
      fSlots[size_t(index)] = uint8_t(fMembers.size());
      fMembers.push_back({key, value});
      fKeys |= KeyBit(key);
    });
  }

  static constexpr uint8_t kNoSlot = 0xFF;
  std::string fOwnedPath;
  Place fPlace;
  // An item's reader: where in fMembers the member of each of the items' keys is (kNoSlot: absent).
  bool fSlotted = false;
  std::array<uint8_t, kItemKeyCount> fSlots;
  // Objects of a file have at most as many members as they allow; they stay off the heap.
  boost::container::small_vector<Member, 24> fMembers;
  // A bit for each (length, first letter) of the members' keys.
  uint64_t fKeys = 0;
};

// ---- time stamps: "2026-01-02T03:04:05Z" <-> seconds since 1970 -----------------------------------

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<int64_t> ParseTime(const std::string& s) {
  int y, mo, d, h, mi, se;
  char tail = 0;
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
      s[19] != 'Z') {
    return std::nullopt;
  }
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
  }
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 7)
    return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return std::nullopt;
  if (d > kDays[mo - 1] + (mo == 2 && IsLeap(y))) return std::nullopt;
  return DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + se;
}

std::string FormatTime(int64_t t) {
  int64_t days = t / 86400, rem = t % 86400;
  if (rem < 0) rem += 86400, --days;
  // Civil from days (inverse of DaysFromCivil).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y0 = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = y0 + (m <= 2);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", (long long)y, m, d,
                (long long)(rem / 3600), (long long)(rem % 3600 / 60), (long long)(rem % 60));
  return buf;
}

namespace {

// ---- the reader -----------------------------------------------------------------------------------

// Thrown by a reader that looks for the first place of a UID, when it gets there.
struct Located {
  std::string path;
};

class Reader {
 public:
  explicit Reader(DocumentFile& doc) : fDoc(doc) {}

  void Read(const Json& root) {
    fRoot = root;
    // A book given where a document is wanted is told for what it is, before its keys are refused.
    bool isBook = false;
    root.ForEachMember([&](std::string_view key, const Json& value) {
      isBook = isBook || (key == "format" && value == kBookFormatName);
    });
    if (isBook) Refuse("/format", "the file is a book (\"" + std::string(kBookFormatName) + "\"), not a document");
    ObjectReader top(root, "",
                     {"format", "version", "name", "uid", "workspaceUid", "preferences", "units", "inks",
                      "swatches", "layers", "masters", "spreads", "links", "fonts", "stories", "styles",
                      "pluginObjects", "addIns", "inkUids", "text", "printSettings", "colorSettings",
                      "plugInDataVersions"});
    const Json& format = top.Require("format");
    if (!(format == kFormatName)) {
      Expected(top.PathOf("format"), "\"" + std::string(kFormatName) + "\"", format);
    }
    fDoc.name = top.String("name", "a document name", false);
    top.Require("version");
    if (top.Integer("version", 0, 1, 1000000) != kFormatVersion) {
      Refuse(top.PathOf("version"),
             "version " + Describe(*top.Find("version")) + " is not supported (this host reads 1)");
    }
    fDoc.uid = NoteUid(top, "uid");
    fDoc.workspaceUid = NoteUid(top, "workspaceUid");
    if (const Json* j = top.Find("colorSettings")) {
      if (auto f = ReadColorSettings(*j, top.PathOf("colorSettings"), &fDoc.colorSettings)) Refuse(f->path, f->what);
    }
    if (const Json* j = top.Find("preferences")) ReadPreferences(*j, top.PathOf("preferences"));
    if (const Json* j = top.Find("units")) ReadUnits(*j, top.PathOf("units"));
    ReadSwatches(top);
    ReadInks(top);
    CheckSwatchReferences(top);
    ReadInkUids(top);
    ReadLayers(top);
    ReadLinks(top);
    ReadText(root);
    ReadMasters(top);
    ReadSpreads(top);
    if (auto f = CheckTextFrames(fDoc, fFrames)) Refuse(f->path, f->what);
    ReadFonts(top);
    ReadForeign(top);
    CheckClaims();
    ReadAddIns(top);
    ReadPlugInVersions(top);
    if (const Json* j = top.Find("printSettings"))
      if (auto f = ReadPrintSettings(j->Minified(), top.PathOf("printSettings"), &fDoc.printSettings)) Refuse(f->path, f->what);
  }

 private:
  uint32_t NoteUid(const ObjectReader& obj, Key key = "uid") {
    uint32_t uid = obj.Uid(key);
    if (uid == 0) return 0;
    ClaimUid(uid, obj.At(key));
    return uid;
  }
  // Each UID names one object of the file: the first place that gives it keeps it. The UIDs are
  // gathered in the order they are given and checked once all host objects are read (sorting them
  // once costs less than looking each up in a large set); the places of a UID given twice are found
  // by reading the file again.
  void ClaimUid(uint32_t uid, const Place& place) {
    const size_t order = fClaims.size();
    if (order == fLocate[0]) fFirstLocated = place.Text();
    if (order == fLocate[1]) throw Located{place.Text()};
    fClaims.push_back(uint64_t(uid) << 32 | uint64_t(order));
  }
  // Refuses the UID that is first given a second time, at that second place.
  void CheckClaims() {
    std::sort(fClaims.begin(), fClaims.end());
    const auto uidOf = [&](size_t i) { return uint32_t(fClaims[i] >> 32); };
    const auto orderOf = [&](size_t i) { return size_t(uint32_t(fClaims[i])); };
    size_t repeat = SIZE_MAX;
    for (size_t i = 1; i < fClaims.size(); ++i) {
      if (uidOf(i) == uidOf(i - 1) && (repeat == SIZE_MAX || orderOf(i) < orderOf(repeat))) repeat = i;
    }
    if (repeat == SIZE_MAX) return;
    size_t first = repeat;
    while (first > 0 && uidOf(first - 1) == uidOf(repeat)) --first;
    DocumentFile scratch;
    Reader again(scratch);
    again.fLocate[0] = orderOf(first);
    again.fLocate[1] = orderOf(repeat);
    std::string repeatAt = "/";
    try {
      again.Read(fRoot);
    } catch (const Located& found) {
      repeatAt = found.path;
    } catch (const Fault&) {
    }
    Refuse(repeatAt, "UID " + std::to_string(uidOf(repeat)) + " is already used at " + again.fFirstLocated);
  }
  bool IsClaimed(uint32_t uid) const {
    auto it = std::lower_bound(fClaims.begin(), fClaims.end(), uint64_t(uid) << 32);
    return it != fClaims.end() && *it >> 32 == uid;
  }

  Sides ReadSides(const Json& j, const std::string& path) {
    ObjectReader o(j, path, {"top", "bottom", "inside", "outside"});
    Sides s;
    s.top = o.Real("top", 0, 0, kMaxBleedOrSlug);
    s.bottom = o.Real("bottom", 0, 0, kMaxBleedOrSlug);
    s.inside = o.Real("inside", 0, 0, kMaxBleedOrSlug);
    s.outside = o.Real("outside", 0, 0, kMaxBleedOrSlug);
    return s;
  }

  void ReadPreferences(const Json& j, const std::string& path) {
    ObjectReader o(j, path,
                   {"pageWidth", "pageHeight", "orientation", "facingPages", "bleed", "slug", "pageNaming",
                    "overriddenMode", "overriddenFlag", "blendingSpace", "spotLabValues"});
    Preferences& p = fDoc.preferences;
    p.pageWidth = o.Real("pageWidth", 612, kMinPageSide, kMaxPageSide);
    p.pageHeight = o.Real("pageHeight", 792, kMinPageSide, kMaxPageSide);
    p.orientation = o.Enum("orientation", kOrientations,
                           p.pageWidth > p.pageHeight ? Orientation::kLandscape : Orientation::kPortrait);
    p.facingPages = o.Bool("facingPages", false);
    if (const Json* b = o.Find("bleed")) p.bleed = ReadSides(*b, o.PathOf("bleed"));
    if (const Json* s = o.Find("slug")) p.slug = ReadSides(*s, o.PathOf("slug"));
    p.pageNaming = o.Enum("pageNaming", kPageNamings, PageNaming::kSection);
    p.overriddenMode = int32_t(o.Integer("overriddenMode", 0, 0, kMaxOverriddenMode));
    p.overriddenFlag = o.Bool("overriddenFlag", false);
    p.blendingSpace = o.Enum("blendingSpace", kBlendingSpaces, BlendingSpace::kCMYK);
    p.spotLabValues = o.Bool("spotLabValues", false);
  }

  void ReadUnits(const Json& j, const std::string& path) {
    ObjectReader o(j, path, {"horizontal", "vertical", "textSize", "stroke"});
    fDoc.units.horizontal = o.Enum("horizontal", kUnits, Unit::kPoints);
    fDoc.units.vertical = o.Enum("vertical", kUnits, Unit::kPoints);
    fDoc.units.textSize = o.Enum("textSize", kUnits, Unit::kPoints);
    fDoc.units.stroke = o.Enum("stroke", kUnits, Unit::kPoints);
  }

  void ReadSwatches(const ObjectReader& top) {
    const auto arr = top.Array("swatches");
    if (!arr) return;
    for (size_t i = 0; i < arr->size(); ++i) {
      std::string path = Child(top.PathOf("swatches"), i);
      ObjectReader o((*arr)[i], path, {"name", "uid", "kind", "model", "values", "spot", "inks", "type", "stops"});
      Swatch s;
      s.name = o.RequiredString("name", "a swatch name");
      if (s.name == "None") Refuse(o.PathOf("name"), "\"None\" is reserved for no colour");
      if (!fSwatches.insert(s.name).second)
        Refuse(o.PathOf("name"), "swatch " + Quote(s.name) + " is defined twice");
      s.uid = NoteUid(o);
      s.kind = o.Enum("kind", kSwatchKinds, SwatchKind::kColor);
      // Each kind takes its own keys.
      const auto only = [&](std::initializer_list<std::string_view> keys) {
        for (std::string_view key : {"model", "values", "spot", "inks", "type", "stops"}) {
          if (o.Has(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
            Refuse(o.PathOf(key), "a " + std::string(kSwatchKinds.Name(s.kind)) + " swatch has no \"" +
                                      std::string(key) + "\"");
        }
      };
      switch (s.kind) {
        case SwatchKind::kColor:
          only({"model", "values", "spot"});
          o.Require("model");
          s.model = o.Enum("model", kColorModels, ColorModel::kCMYK);
          s.spot = o.Bool("spot", false);
          s.values = ReadColorValues(o, s.model, true);
          break;
        case SwatchKind::kRegistration:
          only({});
          if (!fRegistration.empty())
            Refuse(o.PathOf("kind"), "swatch " + Quote(fRegistration) + " is already the registration colour");
          fRegistration = s.name;
          // It stands in as all four process inks at full strength.
          s.values = {100, 100, 100, 100};
          break;
        case SwatchKind::kMixedInk:
          only({"values", "inks"});
          s.values = o.Has("values") ? ReadColorValues(o, ColorModel::kCMYK, false) : std::vector<double>(4, 0.0);
          ReadMixedInks(o, &s);
          break;
        case SwatchKind::kGradient:
          only({"type", "stops"});
          s.gradientType = o.Enum("type", kGradientTypes, GradientType::kLinear);
          ReadStops(o, &s);
          break;
      }
      fDoc.swatches.push_back(std::move(s));
    }
  }

  // The values of a colour of `model`, each in its model's range.
  std::vector<double> ReadColorValues(const ObjectReader& o, ColorModel model, bool required) {
    struct Range {
      double lo, hi;
    };
    std::vector<Range> ranges;
    switch (model) {
      case ColorModel::kCMYK:
        ranges.assign(4, {0, 100});
        break;
      case ColorModel::kRGB:
        ranges.assign(3, {0, 255});
        break;
      case ColorModel::kLab:
        ranges = {{0, 100}, {-128, 127}, {-128, 127}};
        break;
      case ColorModel::kGray:
        ranges.assign(1, {0, 100});
        break;
    }
    const Json& valuesValue = required ? o.Require("values") : *o.Find("values");
    const JsonArray values(valuesValue);
    std::string vpath = o.PathOf("values");
    if (!valuesValue.is_array() || values.size() != ranges.size()) {
      Expected(vpath,
               "an array of " + std::to_string(ranges.size()) + " numbers for " + std::string(kColorModels.Name(model)),
               valuesValue);
    }
    std::vector<double> out;
    for (size_t k = 0; k < ranges.size(); ++k)
      out.push_back(ObjectReader::RealValue(values[k], Place(vpath, k), ranges[k].lo, ranges[k].hi));
    return out;
  }

  // A mixed ink's spot inks, each once; their names are checked against the document's inks once
  // those are read (CheckSwatchReferences).
  void ReadMixedInks(const ObjectReader& o, Swatch* s) {
    const Json& inksValue = o.Require("inks");
    const std::string path = o.PathOf("inks");
    const JsonArray inks(inksValue);
    if (!inksValue.is_array() || inks.size() < 1 || inks.size() > kMaxMixedInks)
      Expected(path, "an array of 1 to " + std::to_string(kMaxMixedInks) + " inks", inksValue);
    for (size_t k = 0; k < inks.size(); ++k) {
      const std::string ipath = Child(path, k);
      ObjectReader ink(inks[k], ipath, {"name", "tint"});
      Swatch::InkPart part;
      part.ink = ink.RequiredString("name", "an ink name");
      part.tint = ink.Real("tint", 100, 0, 100);
      for (const Swatch::InkPart& before : s->mixedInks) {
        if (before.ink == part.ink) Refuse(ink.PathOf("name"), "ink " + Quote(part.ink) + " is mixed in twice");
      }
      s->mixedInks.push_back(std::move(part));
    }
  }

  // A gradient's stops in order of position; their swatches are checked once all swatches are read.
  void ReadStops(const ObjectReader& o, Swatch* s) {
    const Json& stopsValue = o.Require("stops");
    const std::string path = o.PathOf("stops");
    const JsonArray stops(stopsValue);
    if (!stopsValue.is_array() || stops.size() < 2 || stops.size() > kMaxGradientStops)
      Expected(path, "an array of 2 to " + std::to_string(kMaxGradientStops) + " stops", stopsValue);
    for (size_t k = 0; k < stops.size(); ++k) {
      const std::string spath = Child(path, k);
      ObjectReader stop(stops[k], spath, {"swatch", "position", "tint"});
      Swatch::Stop st;
      st.swatch = stop.RequiredString("swatch", "a swatch name");
      stop.Require("position");
      st.position = stop.Real("position", 0, 0, 100);
      st.tint = stop.Real("tint", 100, 0, 100);
      if (!s->stops.empty() && st.position < s->stops.back().position)
        Refuse(stop.PathOf("position"), "stops go in order of position");
      s->stops.push_back(std::move(st));
    }
  }

  // What mixed inks and gradients name: spot inks of the document, and colour swatches a gradient
  // can shade between (process colours of one model, or CMYK and spot colours together).
  void CheckSwatchReferences(const ObjectReader& top) {
    std::unordered_map<std::string, const Swatch*> byName;
    for (const Swatch& s : fDoc.swatches) byName.emplace(s.name, &s);
    const std::unordered_set<std::string> process(ProcessInkNames().begin(), ProcessInkNames().end());
    for (size_t i = 0; i < fDoc.swatches.size(); ++i) {
      const Swatch& s = fDoc.swatches[i];
      const std::string path = Child(top.PathOf("swatches"), i);
      for (size_t k = 0; k < s.mixedInks.size(); ++k) {
        const std::string& ink = s.mixedInks[k].ink;
        const std::string ipath = Child(Child(Child(path, "inks"), k), "name");
        if (!fInks.count(ink)) Refuse(ipath, "no ink is named " + Quote(ink));
        if (process.count(ink)) Refuse(ipath, "a mixed ink mixes spot inks; " + Quote(ink) + " is a process ink");
      }
      std::optional<ColorModel> processModel;
      bool anySpot = false;
      for (size_t k = 0; k < s.stops.size(); ++k) {
        const std::string spath = Child(Child(Child(path, "stops"), k), "swatch");
        auto it = byName.find(s.stops[k].swatch);
        if (it == byName.end()) Refuse(spath, "no swatch is named " + Quote(s.stops[k].swatch));
        const Swatch& stop = *it->second;
        if (stop.kind != SwatchKind::kColor)
          Refuse(spath, "a gradient stop is a colour swatch, not a " + std::string(kSwatchKinds.Name(stop.kind)));
        if (stop.spot) {
          anySpot = true;
          continue;
        }
        if (processModel && *processModel != stop.model)
          Refuse(spath, "the process stops of a gradient share one colour model");
        processModel = stop.model;
      }
      if (anySpot && processModel && *processModel != ColorModel::kCMYK)
        Refuse(Child(path, "stops"), "a gradient with spot stops takes CMYK process stops only");
    }
  }

  void ReadInks(const ObjectReader& top) {
    for (const auto& n : ProcessInkNames()) fInks.insert(n);
    for (const auto& s : fDoc.swatches) {
      if (s.spot) fInks.insert(s.name);
    }
    const auto arr = top.Array("inks");
    if (!arr) return;
    for (size_t i = 0; i < arr->size(); ++i) {
      std::string path = Child(top.PathOf("inks"), i);
      const Json& j = (*arr)[i];
      if (!j.is_string() || std::string(j.str()).empty()) Expected(path, "an ink name", j);
      std::string name = std::string(j.str());
      if (!fInks.insert(name).second) Refuse(path, "ink " + Quote(name) + " is already defined");
      fDoc.inks.push_back(name);
    }
  }

  void ReadInkUids(const ObjectReader& top) {
    const Json* j = top.Find("inkUids");
    if (!j) return;
    std::string path = top.PathOf("inkUids");
    if (!j->is_object()) Expected(path, "an object", *j);
    j->ForEachMember([&](std::string_view key, const Json& value) {
      const std::string name(key);
      std::string p = Child(path, name);
      if (fDoc.inkUids.count(name)) Refuse(p, "the key appears twice in one object");
      if (!fInks.count(name)) Refuse(p, "no ink is named " + Quote(name));
      uint32_t uid = uint32_t(ObjectReader::IntegerValue(value, p, kMinUid, kMaxUid));
      ClaimUid(uid, p);
      fDoc.inkUids[name] = uid;
    });
  }

  std::vector<uint32_t> ReadLayerUids(const ObjectReader& o) {
    std::vector<uint32_t> out;
    const auto arr = o.Array("layerUids");
    if (!arr) return out;
    if (arr->size() != fDoc.layers.size()) {
      Refuse(o.PathOf("layerUids"), "expected one UID per layer (" + std::to_string(fDoc.layers.size()) + "), got " +
                                        std::to_string(arr->size()));
    }
    const std::string path = o.PathOf("layerUids");
    for (size_t i = 0; i < arr->size(); ++i) {
      const Place p(path, i);
      uint32_t uid = uint32_t(ObjectReader::IntegerValue((*arr)[i], p, kMinUid, kMaxUid));
      ClaimUid(uid, p);
      out.push_back(uid);
    }
    return out;
  }

  void ReadLayers(const ObjectReader& top) {
    const auto arr = top.Array("layers");
    if (!arr || arr->empty()) {
      if (arr) Refuse(top.PathOf("layers"), "a document needs at least one layer");
      fDoc.layers.push_back(Layer{"Layer 1"});
      fLayers.insert("Layer 1");
      return;
    }
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], Child(top.PathOf("layers"), i),
                     {"name", "uid", "visible", "printable", "locked"});
      Layer l;
      l.name = o.RequiredString("name", "a layer name");
      if (!fLayers.insert(l.name).second)
        Refuse(o.PathOf("name"), "layer " + Quote(l.name) + " is defined twice");
      l.uid = NoteUid(o);
      l.visible = o.Bool("visible", true);
      l.printable = o.Bool("printable", true);
      l.locked = o.Bool("locked", false);
      fDoc.layers.push_back(std::move(l));
    }
  }

  void ReadLinks(const ObjectReader& top) {
    const auto arr = top.Array("links");
    if (!arr) return;
    std::vector<std::string> paths;
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o(
          (*arr)[i], Child(top.PathOf("links"), i),
          {"id", "uid", "path", "url", "size", "modified", "embedded", "urlState", "parent", "facts", "placement"});
      Link l;
      l.id = o.RequiredString("id", "a link id");
      if (fLinks.count(l.id)) Refuse(o.PathOf("id"), "link " + Quote(l.id) + " is defined twice");
      fLinks.emplace(l.id, i);
      l.uid = NoteUid(o);
      l.path = o.String("path", "a file path", true);
      l.url = o.String("url", "a URL", true);
      if (o.Has("path") == o.Has("url")) Refuse(o.Path(), "a link names exactly one of \"path\" and \"url\"");
      if (o.Has("size")) l.size = o.Integer("size", 0, 0, INT64_MAX);
      if (const Json* m = o.Find("modified")) {
        std::optional<int64_t> t = m->is_string() ? ParseTime(std::string(m->str())) : std::nullopt;
        if (!t) Expected(o.PathOf("modified"), "a UTC time such as \"2026-01-02T03:04:05Z\"", *m);
        l.modified = t;
      }
      l.embedded = o.Bool("embedded", false);
      if (o.Has("urlState") && l.url.empty()) Refuse(o.PathOf("urlState"), "only URL links carry a state");
      if (l.embedded && !l.url.empty()) Refuse(o.PathOf("embedded"), "a URL link cannot be embedded");
      l.urlState = o.Enum("urlState", kUrlStates, UrlState::kUnknown);
      l.parent = o.String("parent", "a link id", true);
      if (const Json* f = o.Find("facts")) l.facts = ReadFacts(*f, o.PathOf("facts"));
      if (const Json* p = o.Find("placement")) {
        if (auto f = ReadPlacement(*p, o.PathOf("placement"), &l.placement)) Refuse(f->path, f->what);
      }
      paths.push_back(o.Path());
      fDoc.links.push_back(std::move(l));
    }
    // Parents must exist, must not lead back to the link itself, and a link sits at most
    // kMaxLinkNesting levels below its top-level link. A walk longer than that ends in a refusal, so
    // checking stays linear in the number of links.
    for (size_t i = 0; i < fDoc.links.size(); ++i) {
      const Link& l = fDoc.links[i];
      if (l.parent.empty()) continue;
      if (!fLinks.count(l.parent))
        Refuse(Child(paths[i], "parent"), "no link has the id " + Quote(l.parent));
      std::set<size_t> seen{i};
      int levels = 0;
      for (size_t at = fLinks[l.parent];; at = fLinks[fDoc.links[at].parent]) {
        ++levels;
        if (!seen.insert(at).second) {
          Refuse(Child(paths[i], "parent"), "the parents of link " + Quote(l.id) + " form a cycle");
        }
        if (fDoc.links[at].parent.empty() || !fLinks.count(fDoc.links[at].parent)) break;
      }
      if (levels > kMaxLinkNesting) {
        Refuse(Child(paths[i], "parent"), "link " + Quote(l.id) + " sits " + std::to_string(levels) +
                                              " levels below its top-level link; links nest at most " +
                                              std::to_string(kMaxLinkNesting) + " levels");
      }
    }
  }

  LinkFacts ReadFacts(const Json& j, const std::string& path) {
    ObjectReader o(j, path,
                   {"pixelWidth", "pixelHeight", "bitsPerChannel", "colorSpace", "ppiX", "ppiY", "iccProfile",
                    "spotCount", "pageCount", "neededFonts", "suppliedFonts"});
    LinkFacts f;
    auto count = [&](std::string_view key, std::optional<int32_t>& out, int64_t lo, int64_t hi) {
      if (o.Has(key)) out = int32_t(o.Integer(key, 0, lo, hi));
    };
    count("pixelWidth", f.pixelWidth, 1, 1000000);
    count("pixelHeight", f.pixelHeight, 1, 1000000);
    count("bitsPerChannel", f.bitsPerChannel, 1, 32);
    if (f.bitsPerChannel && std::find(std::begin(kBitsPerChannel), std::end(kBitsPerChannel), *f.bitsPerChannel) ==
                                std::end(kBitsPerChannel)) {
      Refuse(o.PathOf("bitsPerChannel"), std::to_string(*f.bitsPerChannel) + " is not 1, 2, 4, 8, 16 or 32");
    }
    count("spotCount", f.spotCount, 0, 1000);
    count("pageCount", f.pageCount, 1, 1000000);
    if (const Json* cs = o.Find("colorSpace")) {
      static constexpr std::string_view kSpaces[] = {"Gray", "RGB", "CMYK", "Lab", "Indexed"};
      bool known = false;
      for (auto k : kSpaces) known = known || (cs->is_string() && std::string(cs->str()) == k);
      if (!known)
        Expected(o.PathOf("colorSpace"), "one of \"Gray\", \"RGB\", \"CMYK\", \"Lab\", \"Indexed\"", *cs);
      f.colorSpace = std::string(cs->str());
    }
    if (o.Has("ppiX")) f.ppiX = o.Real("ppiX", 0, 0.001, 1.0e6);
    if (o.Has("ppiY")) f.ppiY = o.Real("ppiY", 0, 0.001, 1.0e6);
    if (o.Has("iccProfile")) f.iccProfile = o.String("iccProfile", "a profile description", false);
    auto names = [&](std::string_view key, std::vector<std::string>& out) {
      const auto arr = o.Array(key);
      if (!arr) return;
      for (size_t i = 0; i < arr->size(); ++i) {
        const Json& e = (*arr)[i];
        if (!e.is_string() || std::string(e.str()).empty())
          Expected(Child(o.PathOf(key), i), "a font name", e);
        out.push_back(std::string(e.str()));
      }
    };
    names("neededFonts", f.neededFonts);
    names("suppliedFonts", f.suppliedFonts);
    return f;
  }

  // Stories, styles, conditions and text variables (TextSections.cpp).
  void ReadText(const Json& root) {
    TextReadContext ctx;
    ctx.swatches = fSwatches;
    ctx.claimUid = [this](const Json& value, const std::string& path, std::string_view key) {
      const Place place(path, key);
      const uint32_t uid = uint32_t(ObjectReader::IntegerValue(value, place, kMinUid, kMaxUid));
      ClaimUid(uid, place);
      return uid;
    };
    // An inline's item is a nested item: on its inline's layer, not in a graphic frame.
    ctx.readItem = [this](const Json& value, const std::string& path) {
      Item it;
      ReadItem(value, Place(path), 2, false, false, it);
      return it;
    };
    if (auto f = ReadTextSections(root, ctx, &fDoc)) Refuse(f->path, f->what);
    fStories = std::move(ctx.storyIds);
  }

  Page ReadPage(const Json& j, const std::string& path, bool onMaster) {
    ObjectReader o(j, path, {"uid", "master", "width", "height", "section"});
    Page p;
    p.uid = NoteUid(o);
    if (onMaster && o.Has("master"))
      Refuse(o.PathOf("master"), "master pages take their master from \"basedOn\"");
    if (onMaster && o.Has("section"))
      Refuse(o.PathOf("section"), "master pages are not numbered in sections");
    if (const Json* m = o.Find("master")) {
      if (!m->is_null()) {
        if (!m->is_string() || std::string(m->str()).empty())
          Expected(o.PathOf("master"), "a master spread name", *m);
        p.master = std::string(m->str());
        if (!fMasters.count(p.master))
          Refuse(o.PathOf("master"), "no master spread is named " + Quote(p.master));
      }
    }
    if (o.Has("width") != o.Has("height"))
      Refuse(o.Path(), "a page gives both \"width\" and \"height\" or neither");
    if (o.Has("width")) {
      p.width = o.Real("width", 0, kMinPageSide, kMaxPageSide);
      p.height = o.Real("height", 0, kMinPageSide, kMaxPageSide);
    }
    if (const Json* s = o.Find("section")) {
      ObjectReader so(*s, o.PathOf("section"), {"prefix", "start", "style"});
      Section sec;
      sec.prefix = so.String("prefix", "a section prefix", false);
      sec.start = int(so.Integer("start", 1, 1, 99999));
      sec.style = so.Enum("style", kNumberStyles, NumberStyle::kArabic);
      p.section = sec;
    }
    return p;
  }

  std::vector<Page> ReadPages(const ObjectReader& o, bool onMaster) {
    const Json& pagesValue = o.Require("pages");
    std::string path = o.PathOf("pages");
    if (!pagesValue.is_array()) Expected(path, "an array", pagesValue);
    const JsonArray arr(pagesValue);
    if (arr.empty() || arr.size() > size_t(kMaxPagesPerSpread)) {
      Refuse(path, "a spread holds 1 to " + std::to_string(kMaxPagesPerSpread) + " pages, got " +
                       std::to_string(arr.size()));
    }
    std::vector<Page> pages;
    for (size_t i = 0; i < arr.size(); ++i) pages.push_back(ReadPage(arr[i], Child(path, i), onMaster));
    return pages;
  }

  // Items name few swatches and layers, each many times over: the names found last are taken without
  // a look-up. They view the parsed text, which outlives the reader.
  class RecentNames {
   public:
    bool Has(std::string_view name) const {
      for (std::string_view n : fNames) {
        if (SameKey(n, name)) return true;
      }
      return false;
    }
    void Add(std::string_view name) { fNames[fNext++ % fNames.size()] = name; }

   private:
    std::array<std::string_view, 8> fNames;
    size_t fNext = 0;
  };
  static bool Known(const std::unordered_set<std::string>& names, std::string_view name,
                    RecentNames* recent) {
    if (recent->Has(name)) return true;
    if (!names.count(std::string(name))) return false;
    recent->Add(name);
    return true;
  }

  // The swatch `key` names into `out`, which stays empty for none.
  void SwatchRef(const ObjectReader& o, Key key, RecentNames* last, std::string* out) {
    const Json* j = o.Find(key);
    if (!j || j->is_null()) return;
    if (!j->is_string() || j->str().empty()) Expected(o.PathOf(key), "a swatch name", *j);
    const std::string_view name = j->str();
    if (name == "None") return;
    if (!Known(fSwatches, name, last)) Refuse(o.PathOf(key), "no swatch is named " + Quote(name));
    out->assign(name);
  }

  // The N numbers of an array of exactly N (bounds, a matrix), each within the coordinates' range.
  // What is wrong with another value is told by the reader of its elements one by one.
  template <size_t N>
  static void Coordinates(const Json& value, const Place& place, std::string_view shape, double (&out)[N]) {
    size_t count = 0;
    bool plain = value.is_array();
    if (plain) {
      value.ForEachElement([&](const Json& e) {
        double v = 0;
        if (count < N && e.NumberValue(&v) && std::isfinite(v) && v >= -kMaxCoordinate && v <= kMaxCoordinate)
          out[count] = v;
        else
          plain = false;
        ++count;
      });
    }
    if (plain && count == N) return;
    std::array<Json, N> elements;
    if (!FixedElements(value, &elements)) Expected(place, shape, value);
    for (size_t k = 0; k < N; ++k)
      out[k] = ObjectReader::RealValue(elements[k], Place(place, k), -kMaxCoordinate, kMaxCoordinate);
  }

  static bool IsPlaced(ItemKind k) {
    return k == ItemKind::kImage || k == ItemKind::kPDF || k == ItemKind::kEPS;
  }

  // Reads the item into `it`, which the caller makes in place: an item is hundreds of bytes, and a
  // document has tens of thousands.
  void ReadItem(const Json& j, const Place& where, int depth, bool topLevel, bool inFrame, Item& it) {
    if (depth > kMaxItemDepth)
      Refuse(where, "items nest deeper than " + std::to_string(kMaxItemDepth) + " levels");
    static constexpr ItemKeyTable kItemKeys;
    ObjectReader o(j, where, kItemKeys);
    it.uid = NoteUid(o, ItemKey("uid"));
    it.kind = ObjectReader::EnumValue(o.Require(ItemKey("kind")), o.At(ItemKey("kind")), kItemKinds);
    if (fFrameSection && it.kind == ItemKind::kTextFrame)
      fFrames.push_back({&it, fFrameSection, fFrameSpread, fFrameIndexes});
    // `it` is new: its texts are empty until the file gives them.
    o.AssignString(ItemKey("name"), "an item name", false, &it.name);
    if (const Json* layer = o.Find(ItemKey("layer"))) {
      if (!topLevel) Refuse(o.PathOf(ItemKey("layer")), "nested items live on the layer of their parent");
      o.AssignString(ItemKey("layer"), "a layer name", true, &it.layer);
      if (!Known(fLayers, layer->str(), &fRecentLayers))
        Refuse(o.PathOf(ItemKey("layer")), "no layer is named " + Quote(it.layer));
    }
    if (IsPlaced(it.kind) && !inFrame)
      Refuse(o.PathOf(ItemKey("kind")), "a placed graphic sits inside a graphic frame");

    const Json& boundsValue = o.Require(ItemKey("bounds"));
    const Place bpath = o.At(ItemKey("bounds"));
    double b[4];
    Coordinates(boundsValue, bpath, "[left, top, right, bottom]", b);
    if (b[0] > b[2] || b[1] > b[3]) Refuse(bpath, "left must not exceed right nor top exceed bottom");
    it.bounds = Rect{b[0], b[1], b[2], b[3]};

    if (const Json* transform = o.Find(ItemKey("transform"))) {
      const Place tpath = o.At(ItemKey("transform"));
      double m[6];
      Coordinates(*transform, tpath, "[a, b, c, d, tx, ty]", m);
      if (std::fabs(m[0] * m[3] - m[1] * m[2]) < 1e-12) Refuse(tpath, "the matrix cannot be inverted");
      it.transform = Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
    }
    SwatchRef(o, ItemKey("fill"), &fRecentSwatches, &it.fill);
    SwatchRef(o, ItemKey("stroke"), &fRecentSwatches, &it.stroke);
    it.fillTint = o.Real(ItemKey("fillTint"), 100, 0, 100);
    it.strokeTint = o.Real(ItemKey("strokeTint"), 100, 0, 100);
    it.strokeWeight = o.Real(ItemKey("strokeWeight"), 1, 0, kMaxStrokeWeight);
    it.overprintFill = o.Bool(ItemKey("overprintFill"), false);
    it.overprintStroke = o.Bool(ItemKey("overprintStroke"), false);
    it.overprintGap = o.Bool(ItemKey("overprintGap"), false);
    it.opacity = o.Real(ItemKey("opacity"), 100, 0, 100);
    it.blendMode = o.Enum(ItemKey("blendMode"), kBlendModes, BlendMode::kNormal);
    it.nonPrinting = o.Bool(ItemKey("nonPrinting"), false);
    it.hidden = o.Bool(ItemKey("hidden"), false);
    if (o.Has(ItemKey("knockout")) && it.kind != ItemKind::kGroup)
      Refuse(o.PathOf(ItemKey("knockout")), "only groups knock out");
    it.knockout = o.Bool(ItemKey("knockout"), false);
    it.button = o.Bool(ItemKey("button"), false);
    it.multiState = o.Bool(ItemKey("multiState"), false);
    it.formField = o.Bool(ItemKey("formField"), false);
    it.animated = o.Bool(ItemKey("animated"), false);
    if (const Json* m = o.Find(ItemKey("media"))) {
      if (IsPlaced(it.kind) || it.kind == ItemKind::kGroup)
        Refuse(o.PathOf(ItemKey("media")), "groups and placed graphics play no media");
      ObjectReader mo(*m, o.PathOf(ItemKey("media")), {"kind", "legacyFormat"});
      mo.Require("kind");
      it.media = Media{mo.Enum("kind", kMediaKinds, MediaKind::kVideo), mo.Bool("legacyFormat", false)};
    }

    if (o.Has(ItemKey("link")) && !IsPlaced(it.kind))
      Refuse(o.PathOf(ItemKey("link")), "only placed graphics have a link");
    if (IsPlaced(it.kind)) {
      it.link = o.RequiredString(ItemKey("link"), "a link id");
      auto l = fLinks.find(it.link);
      if (l == fLinks.end()) Refuse(o.PathOf(ItemKey("link")), "no link has the id " + Quote(it.link));
      if (!fLinkUsers.emplace(it.link, o.PathOf(ItemKey("link"))).second) {
        Refuse(o.PathOf(ItemKey("link")),
               "link " + Quote(it.link) + " is already placed at " + fLinkUsers[it.link]);
      }
    }
    if (o.Has(ItemKey("story")) && it.kind != ItemKind::kTextFrame)
      Refuse(o.PathOf(ItemKey("story")), "only text frames show a story");
    o.AssignString(ItemKey("story"), "a story id", true, &it.story);
    if (!it.story.empty() && !fStories.count(it.story))
      Refuse(o.PathOf(ItemKey("story")), "no story has the id " + Quote(it.story));
    if (const Json* tf = o.Find(ItemKey("textFrame"))) {
      if (it.kind != ItemKind::kTextFrame)
        Refuse(o.PathOf(ItemKey("textFrame")), "only text frames have text settings");
      if (auto f = ReadTextFrame(*tf, o.PathOf(ItemKey("textFrame")), &it.textFrame))
        Refuse(f->path, f->what);
    }
    if (o.Has(ItemKey("inks")) && !IsPlaced(it.kind))
      Refuse(o.PathOf(ItemKey("inks")), "only placed graphics list inks of their own");
    if (const auto inks = o.Array(ItemKey("inks"))) {
      const Place inksPlace = o.At(ItemKey("inks"));
      for (size_t k = 0; k < inks->size(); ++k) {
        const Place ipath(inksPlace, k);
        const Json& e = (*inks)[k];
        if (!e.is_string()) Expected(ipath, "an ink name", e);
        if (!fInks.count(std::string(e.str()))) Refuse(ipath, "no ink is named " + Describe(e));
        it.inks.push_back(std::string(e.str()));
      }
    }

    const bool container = it.kind == ItemKind::kGroup || it.kind == ItemKind::kGraphicFrame;
    if (o.Has(ItemKey("children")) && !container)
      Refuse(o.PathOf(ItemKey("children")), "only groups and graphic frames hold items");
    if (const auto kids = o.Array(ItemKey("children"))) {
      if (it.kind == ItemKind::kGraphicFrame && kids->size() > 1)
        Refuse(o.PathOf(ItemKey("children")), "a graphic frame holds one graphic");
      const Place childrenPlace = o.At(ItemKey("children"));
      it.children.reserve(kids->size());
      for (size_t k = 0; k < kids->size(); ++k) {
        const Place cpath(childrenPlace, k);
        if (it.kind == ItemKind::kGraphicFrame) {
          const std::optional<Json> ck = MemberOf((*kids)[k], "kind");
          if (ck && ck->is_string() &&
              !IsPlaced(ObjectReader::EnumValue(*ck, Place(cpath, "kind"), kItemKinds))) {
            Refuse(Place(cpath, "kind"), "a graphic frame holds an image, a PDF or an EPS");
          }
        }
        it.children.emplace_back();
        fFrameIndexes.push_back(uint32_t(k));
        ReadItem((*kids)[k], cpath, depth + 1, false, it.kind == ItemKind::kGraphicFrame, it.children.back());
        fFrameIndexes.pop_back();
      }
    }
    if (it.kind == ItemKind::kGroup && it.children.empty())
      Refuse(o.GetPlace(), "a group holds at least one item");
  }

  // The items of the master or spread `index` of `section` ("/masters", "/spreads"); their text
  // frames are noted with their places for the check of the threads.
  std::vector<Item> ReadItems(const ObjectReader& o, const char* section, size_t index) {
    std::vector<Item> items;
    const Json* arr = o.ArrayView("items");
    if (!arr) return items;
    const Place itemsPlace = o.At("items");
    // Reserved whole: the text frames noted keep their places.
    items.reserve(arr->ElementCount());
    fFrameSection = section;
    fFrameSpread = index;
    size_t i = 0;
    arr->ForEachElement([&](const Json& e) {
      items.emplace_back();
      fFrameIndexes.push_back(uint32_t(i));
      ReadItem(e, Place(itemsPlace, i), 1, true, false, items.back());
      fFrameIndexes.pop_back();
      ++i;
    });
    fFrameSection = nullptr;
    return items;
  }

  void ReadMasters(const ObjectReader& top) {
    const auto arr = top.Array("masters");
    if (!arr) return;
    std::vector<std::string> paths;
    // Names first, so that pages and "basedOn" may name masters listed later.
    for (size_t i = 0; i < arr->size(); ++i) {
      std::string path = Child(top.PathOf("masters"), i);
      ObjectReader o((*arr)[i], path, {"uid", "name", "prefix", "basedOn", "pages", "items", "layerUids"});
      std::string name = o.RequiredString("name", "a master spread name");
      if (!fMasters.emplace(name, i).second)
        Refuse(o.PathOf("name"), "master spread " + Quote(name) + " is defined twice");
      paths.push_back(path);
    }
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], paths[i], {"uid", "name", "prefix", "basedOn", "pages", "items", "layerUids"});
      MasterSpread m;
      m.name = o.RequiredString("name", "a master spread name");
      m.uid = NoteUid(o);
      m.prefix = o.String("prefix", "a master prefix", false, m.name.substr(0, 1));
      m.basedOn = o.String("basedOn", "a master spread name", true);
      if (!m.basedOn.empty() && !fMasters.count(m.basedOn)) {
        Refuse(o.PathOf("basedOn"), "no master spread is named " + Quote(m.basedOn));
      }
      m.layerUids = ReadLayerUids(o);
      m.pages = ReadPages(o, true);
      m.items = ReadItems(o, "/masters", i);
      fDoc.masters.push_back(std::move(m));
    }
    for (size_t i = 0; i < fDoc.masters.size(); ++i) {
      std::set<size_t> seen{i};
      for (std::string b = fDoc.masters[i].basedOn; !b.empty(); b = fDoc.masters[fMasters[b]].basedOn) {
        if (!seen.insert(fMasters[b]).second) {
          Refuse(Child(paths[i], "basedOn"),
                 "master spread " + Quote(fDoc.masters[i].name) + " is based on itself");
        }
      }
    }
  }

  void ReadSpreads(const ObjectReader& top) {
    const Json& spreads = top.Require("spreads");
    if (!spreads.is_array()) Expected(top.PathOf("spreads"), "an array", spreads);
    const JsonArray arr(spreads);
    if (arr.empty()) Refuse(top.PathOf("spreads"), "a document needs at least one spread");
    fDoc.spreads.reserve(arr.size());
    for (size_t i = 0; i < arr.size(); ++i) {
      ObjectReader o(arr[i], Child(top.PathOf("spreads"), i), {"uid", "layerUids", "pages", "items"});
      Spread s;
      s.uid = NoteUid(o);
      s.layerUids = ReadLayerUids(o);
      s.pages = ReadPages(o, false);
      s.items = ReadItems(o, "/spreads", i);
      fDoc.spreads.push_back(std::move(s));
    }
  }

  void ReadFonts(const ObjectReader& top) {
    const auto arr = top.Array("fonts");
    if (!arr) return;
    std::set<std::pair<std::string, std::string>> seen;
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], Child(top.PathOf("fonts"), i), {"family", "style", "missing"});
      Font f;
      f.family = o.RequiredString("family", "a font family name");
      // An empty style names the regular face, as the text's font attributes do (and saving writes it).
      f.style = o.String("style", "a style name", false, "Regular");
      f.missing = o.Bool("missing", false);
      if (!seen.emplace(f.family, f.style).second) {
        Refuse(o.Path(), "font " + Quote(f.family) + " " + Quote(f.style) + " is listed twice");
      }
      fDoc.fonts.push_back(std::move(f));
    }
  }

  std::vector<StreamImage> ReadImages(const ObjectReader& o) {
    const Json& implementations = o.Require("implementations");
    std::string path = o.PathOf("implementations");
    if (!implementations.is_array()) Expected(path, "an array", implementations);
    const JsonArray arr(implementations);
    std::vector<StreamImage> images;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < arr.size(); ++i) {
      ObjectReader io(arr[i], Child(path, i), {"id", "data"});
      io.Require("id");
      StreamImage img;
      img.impl = uint32_t(io.Integer("id", 0, 1, 0xFFFFFFFFll));
      if (!seen.insert(img.impl).second) {
        Refuse(io.PathOf("id"), "implementation " + std::to_string(img.impl) + " is listed twice");
      }
      const Json& data = io.Require("data");
      if (!data.is_string() || !DecodeBase64(data.str(), &img.data)) {
        Expected(io.PathOf("data"), "base64 text", data);
      }
      images.push_back(std::move(img));
    }
    return images;
  }

  void ReadForeign(const ObjectReader& top) {
    const auto arr = top.Array("pluginObjects");
    if (!arr) return;
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], Child(top.PathOf("pluginObjects"), i), {"uid", "class", "implementations"});
      ForeignBoss b;
      o.Require("uid");
      b.uid = NoteUid(o);
      o.Require("class");
      b.cls = uint32_t(o.Integer("class", 0, 1, 0xFFFFFFFFll));
      b.images = ReadImages(o);
      fDoc.foreign.push_back(std::move(b));
    }
  }

  void ReadPlugInVersions(const ObjectReader& top) {
    const auto arr = top.Array("plugInDataVersions");
    if (!arr) return;
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], Child(top.PathOf("plugInDataVersions"), i), {"plugin", "major", "minor"});
      PlugInVersion v;
      o.Require("plugin");
      v.plugin = uint32_t(o.Integer("plugin", 0, 1, 0xFFFFFFFFll));
      o.Require("major");
      v.major = int32_t(o.Integer("major", 0, 0, 65535));
      o.Require("minor");
      v.minor = int32_t(o.Integer("minor", 0, 0, 65535));
      for (const PlugInVersion& other : fDoc.plugInVersions)
        if (other.plugin == v.plugin)
          Refuse(o.PathOf("plugin"), "plug-in " + std::to_string(v.plugin) + " is named twice");
      fDoc.plugInVersions.push_back(v);
    }
    std::sort(fDoc.plugInVersions.begin(), fDoc.plugInVersions.end(),
              [](const PlugInVersion& a, const PlugInVersion& b) { return a.plugin < b.plugin; });
  }

  void ReadAddIns(const ObjectReader& top) {
    const auto arr = top.Array("addIns");
    if (!arr) return;
    for (size_t i = 0; i < arr->size(); ++i) {
      ObjectReader o((*arr)[i], Child(top.PathOf("addIns"), i), {"object", "uid", "implementations"});
      AddInData a;
      if (o.Has("object") == o.Has("uid"))
        Refuse(o.Path(), "an add-in names exactly one of \"object\" and \"uid\"");
      if (const Json* obj = o.Find("object")) {
        if (*obj == "document")
          a.target = AddInData::Target::kDocument;
        else if (*obj == "workspace")
          a.target = AddInData::Target::kWorkspace;
        else
          Expected(o.PathOf("object"), "\"document\" or \"workspace\"", *obj);
      } else {
        a.target = AddInData::Target::kUID;
        a.uid = o.Uid();
        if (!IsClaimed(a.uid))
          Refuse(o.PathOf("uid"), "no object of this file has UID " + std::to_string(a.uid));
      }
      a.images = ReadImages(o);
      fDoc.addIns.push_back(std::move(a));
    }
  }

  DocumentFile& fDoc;
  Json fRoot;
  // Each given UID in the high half, the order it was given in the low half.
  std::vector<uint64_t> fClaims;
  // When reading again to find the places of a UID given twice: the orders sought, the first found.
  size_t fLocate[2] = {SIZE_MAX, SIZE_MAX};
  std::string fFirstLocated;
  // Hashed: a file of many stories and links looks each one up as often as it is named.
  std::unordered_set<std::string> fSwatches, fInks, fLayers;
  // Views of the parsed text, which outlives the reader.
  std::unordered_set<std::string_view> fStories;
  // The text frames of the masters and spreads as they are read, and where the reader is: the
  // section and index of the spread whose items it reads (none for the items of inlines), and the
  // indexes of the item and its parents.
  std::vector<TextFrameAt> fFrames;
  const char* fFrameSection = nullptr;
  size_t fFrameSpread = 0;
  boost::container::small_vector<uint32_t, 4> fFrameIndexes;
  std::string fRegistration;  // the registration swatch's name, once one is read
  RecentNames fRecentSwatches, fRecentLayers;
  std::unordered_map<std::string, size_t> fLinks, fMasters;
  std::unordered_map<std::string, std::string> fLinkUsers;
};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

const std::vector<std::string>& ProcessInkNames() {
  static const std::vector<std::string> names{"Process Cyan", "Process Magenta", "Process Yellow",
                                              "Process Black"};
  return names;
}

std::string_view ItemKindName(ItemKind kind) { return kItemKinds.Name(kind); }
std::string_view BlendModeName(BlendMode mode) { return kBlendModes.Name(mode); }
std::string_view UnitName(Unit unit) { return kUnits.Name(unit); }
std::string_view ColorModelName(ColorModel model) { return kColorModels.Name(model); }

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  out->reserve(text.size() / 4 * 3);
  auto value = [](char ch) -> int {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    int v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = k >= 4 - pad ? 0 : value(text[i + size_t(k)]);
      if (v[k] < 0) return false;
    }
    uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    // Bits below the padding must be zero, so that every byte string has one text.
    if ((pad == 1 && (n & 0xFF)) || (pad == 2 && (n & 0xFFFF))) return false;
    out->push_back(uint8_t(n >> 16));
    if (pad < 2) out->push_back(uint8_t(n >> 8));
    if (pad < 1) out->push_back(uint8_t(n));
  }
  return true;
}

ParseResult ParseDocumentFile(std::string_view text, DocumentFile* out, size_t readableAfter) {
  *out = DocumentFile{};
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // The parsed values of a large text (its structural index, the tape, the strings) are written once
  // from front to back into buffers megabytes long: in huge pages they take a page fault for 2 MiB
  // instead of one for 4 KiB. The parser sizes them by the text; the advice covers the least of each.
  if (text.size() >= kHugeParseBytes && parser.allocate(text.size()) == simdjson::SUCCESS &&
      parser.doc.allocate(text.size()) == simdjson::SUCCESS) {
    hostbase::AdviseHugePages(parser.implementation->structural_indexes.get(),
                              text.size() * sizeof(uint32_t));
    hostbase::AdviseHugePages(parser.doc.tape.get(), text.size() * sizeof(uint64_t));
    hostbase::AdviseHugePages(parser.doc.string_buf.get(), text.size() / 3 * 5);
  }
  // simdjson reads past the end in blocks: without room there, it copies the text into a padded buffer.
  const bool copy = readableAfter < simdjson::SIMDJSON_PADDING;
  if (const simdjson::error_code error = parser.parse(text.data(), text.size(), copy).get(root)) {
    // The fast reader says only that the text is refused; the careful one says where and why.
    if (std::optional<hostjson::ParseFault> f = hostjson::Parse(text, nullptr)) {
      if (f->kind == hostjson::ParseFault::Kind::kSyntax) return {false, "/: not JSON: " + f->what};
      return {false, hostjson::PointerText(f->path) + ": " + f->what};
    }
    return {false, std::string("/: not JSON: ") + simdjson::error_message(error)};
  }
  DocumentFile doc;
  try {
    Reader(doc).Read(Json(root));
  } catch (const Fault& f) {
    return {false, (f.path.empty() ? "/" : f.path) + ": " + f.what};
  }
  *out = std::move(doc);
  return {true, {}};
}

}  // namespace qdoc
