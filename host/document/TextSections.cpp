// The text sections of .qdoc files: stories, styles, conditions, text variables and the text
// settings of frames, checked whole before anything is built.
#include "document/TextSections.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "document/DocumentFileNames.h"
#include "document/StrictJson.h"
#include "host/FileReader.h"
#include "host/QRString.h"
#include "host/WideString.h"
#include "text/StoryData.h"
#include "text/StyleData.h"

namespace qdoc {
namespace {

using Json = JsonView;
using OJson = nlohmann::ordered_json;
using hosttext::AttrInfo;
using hosttext::AttrScope;
using hosttext::AttrSet;
using hosttext::AttrType;
using hosttext::AttrValue;

// Each check in the reader ends here: the throw unwinds the whole read, through nested Obj values
// and member callbacks, to the catch in ReadTextSections or ReadTextFrame, which hands the fault
// to the caller. So the first fault found is the one reported, and code after a Refuse may rely on
// the condition having held.
[[noreturn]] void Refuse(const std::string& path, std::string what) { throw TextFault{path, std::move(what)}; }

// Keys in paths are escaped and cut: a path is only ever shown in a message.
std::string Child(const std::string& path, std::string_view key) { return path + "/" + hostjson::PointerKey(key); }
std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// A name or text of the file as a message quotes it: a short excerpt, control characters escaped.
std::string Quote(std::string_view s) { return "\"" + FileReader::Excerpt(s) + "\""; }

// Says what a refused value is, for the "got ..." half of a message. Containers are named by type
// and not printed; strings and numbers are cut to excerpts, so the length of a message does not
// grow with the value.
std::string Describe(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  if (j.is_null()) return "null";
  if (j.is_string()) return Quote(j.str());
  if (j.is_boolean()) return j.boolean() ? "true" : "false";
  return FileReader::Excerpt(j.NumberText(), 40);
}

[[noreturn]] void Expected(const std::string& path, std::string_view what, const Json& got) {
  Refuse(path, "expected " + std::string(what) + ", got " + Describe(got));
}

// %g gives at most six significant digits and drops trailing zeros, so the bounds of a range read
// as 8640 or 0.1 and not as 8640.000000.
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The first member `key` of an object; nothing for another value.
std::optional<Json> MemberOf(const Json& j, std::string_view key) {
  // The walk goes on to the last member, but the test on found keeps the first match. A second
  // member of the same name is not reported here; Obj does that once the object is entered.
  std::optional<Json> found;
  j.ForEachMember([&](std::string_view k, const Json& value) {
    if (!found && k == key) found = value;
  });
  return found;
}

// An object whose keys are checked against the allowed ones as soon as it is entered.
class Obj {
 public:
  // Filling fMembers is the whole check of the shape: after construction each key is one of the
  // allowed ones and occurs once. Duplicates have to be refused here because Find answers the
  // first match, which would hide a second value. The keys are views into the JSON, so the JSON
  // must outlive the Obj.
  Obj(const Json& j, std::string path, std::initializer_list<std::string_view> allowed) : fPath(std::move(path)) {
    if (!j.is_object()) Expected(fPath, "an object", j);
    j.ForEachMember([&](std::string_view key, const Json& value) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Refuse(Child(fPath, key), "unknown key");
      if (Find(key)) Refuse(Child(fPath, key), "the key appears twice in one object");
      fMembers.push_back({key, value});
    });
  }
  // Find hands out pointers into fMembers. They hold because the list grows only in the
  // constructor, and they end with the Obj.
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  const std::string& Path() const { return fPath; }
  std::string PathOf(std::string_view key) const { return Child(fPath, key); }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  const Json* Find(std::string_view key) const {
    for (const Member& m : fMembers) {
      if (m.key == key) return &m.value;
    }
    return nullptr;
  }
  // Makes a key mandatory. The readers below take a default for an absent key, so callers with a
  // mandatory key call Require first, and the default they then pass is never used.
  const Json& Require(std::string_view key) const {
    const Json* j = Find(key);
    if (!j) Refuse(fPath, "missing key \"" + std::string(key) + "\"");
    return *j;
  }
  // The nonEmpty test applies to a key that is present: an absent key answers dflt, while "" given
  // for a nonEmpty key is refused. So for such keys with no dflt an empty result means that the
  // key was left out, and callers use it that way.
  std::string String(std::string_view key, std::string_view what, bool nonEmpty, std::string dflt = {}) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    if (!j->is_string()) Expected(PathOf(key), what, *j);
    std::string s(j->str());
    if (nonEmpty && s.empty()) Refuse(PathOf(key), "expected " + std::string(what) + ", got an empty text");
    return s;
  }
  std::string RequiredString(std::string_view key, std::string_view what) const {
    Require(key);
    return String(key, what, true);
  }
  // Answers UTF-16, the unit in which the runs, ranges and places of the text sections count. The
  // cast to uint8_t in the ASCII test matters where char is signed: a byte such as 0xC3 would
  // otherwise be negative, count as below 0x80 and be copied as a unit of its own.
  std::u16string Text16(std::string_view key) const {
    const Json* j = Find(key);
    if (!j) return {};
    if (!j->is_string()) Expected(PathOf(key), "a text", *j);
    const std::string_view text = j->str();
    // Most text is ASCII, whose units are its bytes.
    if (std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; }))
      return std::u16string(text.begin(), text.end());
    return Utf8ToUtf16(text);
  }
  bool Bool(std::string_view key, bool dflt) const {
    const Json* j = Find(key);
    if (!j) return dflt;
    if (!j->is_boolean()) Expected(PathOf(key), "true or false", *j);
    return j->boolean();
  }
  // The bounds, both inclusive, are checked against a value from the file and not against dflt. A
  // default may therefore lie outside them, as the 0 for a run's length does, whose least value is
  // 1.
  double Real(std::string_view key, double dflt, double lo, double hi) const {
    const Json* j = Find(key);
    return j ? RealValue(*j, PathOf(key), lo, hi) : dflt;
  }
  int64_t Integer(std::string_view key, int64_t dflt, int64_t lo, int64_t hi) const {
    const Json* j = Find(key);
    return j ? IntegerValue(*j, PathOf(key), lo, hi) : dflt;
  }
  std::optional<JsonArray> Array(std::string_view key) const {
    const Json* j = Find(key);
    if (!j) return std::nullopt;
    if (!j->is_array()) Expected(PathOf(key), "an array", *j);
    return JsonArray(*j);
  }
  static double RealValue(const Json& j, const std::string& path, double lo, double hi) {
    if (!j.is_number()) Expected(path, "a number", j);
    const double v = j.number();
    // The finite test comes first because a NaN compares false with both bounds and would pass
    // them.
    if (!std::isfinite(v) || v < lo || v > hi)
      Refuse(path, Describe(j) + " is out of range (" + Num(lo) + " to " + Num(hi) + ")");
    return v;
  }
  static int64_t IntegerValue(const Json& j, const std::string& path, int64_t lo, int64_t hi) {
    if (!j.is_number_integer()) Expected(path, "a whole number", j);
    // A number that the view reports as unsigned is refused whatever the bounds are, and before
    // int64() is asked for it.
    if (j.is_number_unsigned() || j.int64() < lo || j.int64() > hi)
      Refuse(path, Describe(j) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return j.int64();
  }
  // Answers the position of the text in names, not the text, so the order of the name tables is
  // part of their meaning. With kIndicators, "highlight" gives 1 and an absent key gives dflt.
  template <size_t N>
  int32_t Enum(std::string_view key, const std::string_view (&names)[N], int32_t dflt) const {
    const Json* j = Find(key);
    return j ? EnumValue(*j, PathOf(key), names) : dflt;
  }
  template <class Names>
  static int32_t EnumValue(const Json& j, const std::string& path, const Names& names) {
    // A value that is no string, or a string that is not among the names, falls through to the
    // message that lists the accepted names. The comparison is exact, case included.
    if (j.is_string()) {
      int32_t i = 0;
      for (std::string_view n : names) {
        if (n == j.str()) return i;
        ++i;
      }
    }
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + ("\"" + std::string(n) + "\"");
    Expected(path, "one of " + list, j);
  }

 private:
  struct Member {
    std::string_view key;
    Json value;
  };
  std::string fPath;
  // Sixteen places are enough to keep the members inside the Obj: unknown and repeated keys are
  // refused, and the longest allowed list here, a story's, has 13 keys. With so few members Find
  // can search them one by one.
  boost::container::small_vector<Member, 16> fMembers;
};

// The position is the StyleKind and also the index into fStyles and Styles::kinds. Later code uses
// the bare numbers: 0 and 1 for paragraph and character runs, 2 for the object styles of frames, 3
// for tables and 4 for cells. A change of order here has to be made in all of them.
constexpr std::string_view kStyleKindKeys[] = {"paragraph", "character", "object", "table", "cell"};
// The position is what TextSettings::conditionIndicators holds: 0 hide, 1 show and print, 2 show.
// Reader and writer both go through this table, so a new order changes the stored numbers without
// changing the file.
constexpr std::string_view kIndicatorModes[] = {"hide", "showAndPrint", "show"};
constexpr std::string_view kIndicators[] = {"underline", "highlight"};
constexpr std::string_view kVariableKinds[] = {"caption", "custom"};
constexpr std::string_view kCaptionFields[] = {"name", "path", "ppi", "colorSpace", "size", "dimensions"};
// TrackedChange::Kind starts at 1 and this table at 0, so the reader adds 1 and the writer takes
// it off: "movedFrom" is position 2 here and kMovedFrom is 3.
constexpr std::string_view kChangeKinds[] = {"inserted", "deleted", "movedFrom", "movedTo"};
// ReadValue tests these positions as plain numbers: 1 is a bullet, 2 is numbering.
constexpr std::string_view kBulletKinds[] = {"none", "bullet", "numbers"};
constexpr std::string_view kSpanKinds[] = {"none", "span", "split"};

// Accepts 1 to 32 characters that are letters, digits, "_" or "-". It checks the form alone;
// whether such a language exists is not looked up. The cast is needed because isalnum is undefined
// for negative values, which a signed char can hold.
bool IsLanguageTag(const std::string& s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

// ---- the reader -----------------------------------------------------------------------------------

class TextReader {
 public:
  // One reader serves one file. The names of styles, conditions, variables and anchors gather in
  // its fields while it reads and are not cleared, so a second Read on the same object would find
  // the names of the first already taken.
  TextReader(TextReadContext& ctx, DocumentFile& doc) : fCtx(ctx), fDoc(doc) {}

  // The order of the sections matters. Attributes in styles and stories may name conditions, and
  // stories name text variables and styles, so settings come first, then styles, then stories; in
  // another order valid names would be refused as unknown. The order of the keys in the file is
  // free, since each section is looked up by name. An absent section is skipped.
  void Read(const Json& root) {
    if (const auto t = MemberOf(root, "text")) ReadSettings(*t, "/text");
    if (const auto s = MemberOf(root, "styles")) ReadStyles(*s, "/styles");
    if (const auto s = MemberOf(root, "stories")) {
      if (!s->is_array()) Expected("/stories", "an array", *s);
      const JsonArray stories(*s);
      // Room for all at once: a story is hundreds of bytes, and a document may have thousands.
      fDoc.text.stories.reserve(stories.size());
      fCtx.storyIds.reserve(stories.size());
      for (size_t i = 0; i < stories.size(); ++i) ReadStory(stories[i], Child("/stories", i));
    }
    // Cross-references may name anchors of any story.
    for (size_t i = 0; i < fDoc.text.stories.size(); ++i) {
      const Story& st = fDoc.text.stories[i];
      for (size_t k = 0; k < st.crossReferences.size(); ++k) {
        const CrossReference& x = st.crossReferences[k];
        if (!x.anchor.empty() && !fAnchors.count(x.anchor)) {
          Refuse(Child(Child(Child(Child("/stories", i), "crossReferences"), k), "anchor"),
                 "no text anchor has the id " + Quote(x.anchor));
        }
      }
    }
  }

 private:
  // 0 stands for "no uid given", and PutUid leaves a 0 out again when the file is written. A given
  // uid has to pass claimUid, which also gets the path of its object for messages.
  uint32_t Uid(const Obj& o) {
    const Json* uid = o.Find("uid");
    return uid ? fCtx.claimUid(*uid, o.Path(), "uid") : 0;
  }

  // ---- text settings ----
  void ReadSettings(const Json& j, const std::string& path) {
    // Fills fConditions and fVariables, against which condition lists in attributes and variable
    // instances in stories are checked later. With no "text" section both sets stay empty, and a
    // name used elsewhere in the file is then refused.
    Obj o(j, path, {"conditions", "conditionIndicators", "variables"});
    TextSettings& t = fDoc.text.settings;
    t.conditionIndicators = o.Enum("conditionIndicators", kIndicatorModes, 2);
    if (const auto arr = o.Array("conditions")) {
      for (size_t i = 0; i < arr->size(); ++i) {
        Obj c((*arr)[i], Child(o.PathOf("conditions"), i), {"name", "uid", "visible", "indicator"});
        Condition cond;
        cond.name = c.RequiredString("name", "a condition name");
        if (!fConditions.insert(cond.name).second)
          Refuse(c.PathOf("name"), "condition " + Quote(cond.name) + " is defined twice");
        cond.uid = Uid(c);
        cond.visible = c.Bool("visible", true);
        cond.indicator = c.Enum("indicator", kIndicators, 0);
        t.conditions.push_back(std::move(cond));
      }
    }
    if (const auto arr = o.Array("variables")) {
      for (size_t i = 0; i < arr->size(); ++i) {
        Obj v((*arr)[i], Child(o.PathOf("variables"), i), {"name", "uid", "kind", "field", "text"});
        TextVariable tv;
        tv.name = v.RequiredString("name", "a variable name");
        if (!fVariables.insert(tv.name).second)
          Refuse(v.PathOf("name"), "text variable " + Quote(tv.name) + " is defined twice");
        tv.uid = Uid(v);
        // Required because the other keys depend on it: a caption needs "field" and may not have
        // "text", a custom variable may not have "field". A custom variable without "text" gets an
        // empty one.
        v.Require("kind");
        tv.kind = TextVariable::Kind(v.Enum("kind", kVariableKinds, 0));
        if (tv.kind == TextVariable::Kind::kCaption) {
          if (v.Has("text")) Refuse(v.PathOf("text"), "caption variables show a fact of their graphic");
          v.Require("field");
          // The field is kept as its text and not as a position. Going through the table means
          // that only one of the six known names can be stored.
          tv.field = kCaptionFields[size_t(v.Enum("field", kCaptionFields, 0))];
        } else {
          if (v.Has("field")) Refuse(v.PathOf("field"), "only caption variables show a fact");
          tv.text = v.Text16("text");
        }
        t.variables.push_back(std::move(tv));
      }
    }
  }

  // ---- styles ----
  void ReadStyles(const Json& j, const std::string& path) {
    // Styles are read in three rounds: CollectNames fills fStyles, ReadStyleNode builds the trees
    // and checks each "basedOn" against it, and the last loop looks for circles. The middle round
    // has to come before the last one, because it guarantees that each parent named in a chain
    // exists.
    Obj o(j, path, {"defaults", "paragraph", "character", "object", "table", "cell"});
    // Names first, so that "basedOn" and runs may name styles listed anywhere.
    for (int k = 0; k < 5; ++k) {
      if (const auto arr = o.Array(kStyleKindKeys[k])) CollectNames(*arr, o.PathOf(kStyleKindKeys[k]), k, 1);
    }
    // The defaults belong to the root paragraph style, so they take character attributes as well
    // as paragraph ones, as a paragraph style does.
    if (const Json* d = o.Find("defaults")) fDoc.text.styles.defaults = ReadAttributes(*d, o.PathOf("defaults"), {AttrScope::kParagraph, AttrScope::kCharacter});
    for (int k = 0; k < 5; ++k) {
      const auto arr = o.Array(kStyleKindKeys[k]);
      if (!arr) continue;
      for (size_t i = 0; i < arr->size(); ++i)
        fDoc.text.styles.kinds[k].push_back(ReadStyleNode((*arr)[i], Child(o.PathOf(kStyleKindKeys[k]), i), k));
    }
    // Parent chains must end.
    for (int k = 0; k < 5; ++k) {
      for (const auto& [name, entry] : fStyles[k]) {
        std::set<std::string> seen{name};
        // Follows the parents of each style until one has none. With A based on B and B based on
        // A, the walk from A sees {A}, adds B, meets A again and refuses. The lookup with [] adds
        // no entry, since ReadStyleNode has already refused parents that are not in the map.
        for (std::string b = entry.basedOn; !b.empty(); b = fStyles[k][b].basedOn) {
          if (!seen.insert(b).second)
            Refuse(Child(entry.path, "basedOn"), "style " + Quote(name) + " is based on itself");
        }
      }
    }
  }

  void CollectNames(const JsonArray& arr, const std::string& path, int kind, int depth) {
    // This limit serves ReadStyleNode too: it walks the same groups afterwards, so its recursion
    // is already bounded. The top list is level 1, and each "styles" list inside a group is one
    // level more.
    if (depth > kMaxStyleGroupDepth)
      Refuse(path, "style groups nest deeper than " + std::to_string(kMaxStyleGroupDepth) + " levels");
    for (size_t i = 0; i < arr.size(); ++i) {
      const Json& e = arr[i];
      const std::string p = Child(path, i);
      std::string name;
      const std::optional<Json> nameValue = MemberOf(e, "name");
      if (e.is_string()) {
        name = std::string(e.str());
      } else if (MemberOf(e, "group")) {
        const std::optional<Json> kids = MemberOf(e, "styles");
        if (kids && kids->is_array()) CollectNames(JsonArray(*kids), Child(p, "styles"), kind, depth + 1);
        // A group adds no entry for its own name, only for the styles within. Its name is
        // therefore free to equal that of a style or of another group.
        continue;
      } else if (nameValue && nameValue->is_string()) {
        name = std::string(nameValue->str());
      } else {
        continue;  // refused with its own message when the node is read
      }
      const std::string np = e.is_string() ? p : Child(p, "name");
      // For a style given as a bare string nameValue is empty, so the value to describe has to be
      // e itself in that case.
      if (name.empty()) Expected(np, "a style name", e.is_string() ? e : *nameValue);
      // The root style is not listed in a file: a run, table or cell means it by leaving "style"
      // out. An entry with its name would make two styles of one name.
      if (name == hosttext::RootStyleName(hosttext::StyleKind(kind)))
        Refuse(np, Quote(name) + " is the root style of its kind");
      // The map is flat for each kind, so a name may occur once among all groups of that kind,
      // while a paragraph and a character style may share a name.
      if (fStyles[kind].count(name)) Refuse(np, "style " + Quote(name) + " is defined twice");
      std::string basedOn;
      // A "basedOn" that is not a string is passed over here, because ReadStyleNode refuses it
      // with its own message before the chains are followed.
      if (const std::optional<Json> b = MemberOf(e, "basedOn"); b && b->is_string()) basedOn = std::string(b->str());
      fStyles[kind][name] = {p, basedOn};
    }
  }

  // Builds the tree that CollectNames has already walked. A bare string is the short form of a
  // style with no uid, parent or attributes; StyleNodesJson writes such a style back in the same
  // form. Names need no second check for duplicates here.
  StyleNode ReadStyleNode(const Json& e, const std::string& path, int kind, int depth = 1) {
    StyleNode n;
    if (e.is_string()) {
      n.style.name = std::string(e.str());
      return n;
    }
    if (MemberOf(e, "group")) {
      Obj o(e, path, {"group", "uid", "styles"});
      n.isGroup = true;
      n.groupName = o.RequiredString("group", "a style group name");
      n.groupUid = Uid(o);
      if (const auto kids = o.Array("styles")) {
        for (size_t i = 0; i < kids->size(); ++i)
          n.children.push_back(ReadStyleNode((*kids)[i], Child(o.PathOf("styles"), i), kind, depth + 1));
      }
      return n;
    }
    if (!e.is_object()) Expected(path, "a style name or an object", e);
    Obj o(e, path, {"name", "uid", "basedOn", "attributes"});
    n.style.name = o.RequiredString("name", "a style name");
    n.style.uid = Uid(o);
    n.style.basedOn = o.String("basedOn", "a style name", true);
    if (!n.style.basedOn.empty() && !fStyles[kind].count(n.style.basedOn))
      Refuse(o.PathOf("basedOn"), "no " + std::string(kStyleKindKeys[kind]) + " style is named " + Quote(n.style.basedOn));
    if (const Json* a = o.Find("attributes")) n.style.attributes = ReadAttributes(*a, o.PathOf("attributes"), ScopesOf(kind));
    return n;
  }

  // The attribute scopes that a style of this kind may set. A paragraph style may also set
  // character attributes, unlike a paragraph run, which ReadRuns limits to paragraph scope.
  static std::vector<AttrScope> ScopesOf(int kind) {
    switch (hosttext::StyleKind(kind)) {
      case hosttext::StyleKind::kParagraph:
        return {AttrScope::kParagraph, AttrScope::kCharacter};
      case hosttext::StyleKind::kCharacter:
        return {AttrScope::kCharacter};
      case hosttext::StyleKind::kObject:
        return {AttrScope::kObject};
      case hosttext::StyleKind::kTable:
        return {AttrScope::kTable};
      case hosttext::StyleKind::kCell:
        return {AttrScope::kCell};
    }
    return {};
  }

  // ---- attributes ----
  AttrSet ReadAttributes(const Json& j, const std::string& path, const std::vector<AttrScope>& scopes) {
    if (!j.is_object()) Expected(path, "an object of attributes", j);
    AttrSet out;
    std::vector<std::string_view> seen;
    // The scopes are tried in the order given, and the first that knows the key decides which
    // attribute it is. The attribute then supplies the type, the bounds and the names that
    // ReadValue checks against. An attribute found in none of the scopes is refused even if it
    // exists for another kind of object.
    j.ForEachMember([&](std::string_view key, const Json& value) {
      const AttrInfo* info = nullptr;
      for (AttrScope s : scopes) {
        if (!info) info = hosttext::FindAttributeByKey(s, key);
      }
      const std::string p = Child(path, key);
      if (!info) Refuse(p, "unknown attribute");
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) Refuse(p, "the key appears twice in one object");
      seen.push_back(key);
      out.Set(info->cls, ReadValue(*info, value, p));
    });
    return out;
  }

  hosttext::FontValue ReadFont(const Json& j, const std::string& path) {
    // The family is required as soon as a font is given; the face may be left out, which FontJson
    // mirrors by writing no empty "style".
    Obj o(j, path, {"family", "style"});
    return {o.RequiredString("family", "a font family name"), o.String("style", "a font style name", false)};
  }

  // Turns one JSON value into the variant member that belongs to info.type. ValueJson reads the
  // same member back with std::get, which throws on another one, so the two switches have to agree
  // for each type. The defaults given here for absent keys are also those at which ValueJson
  // leaves the key out.
  AttrValue ReadValue(const AttrInfo& info, const Json& v, const std::string& path) {
    switch (info.type) {
      case AttrType::kBool:
        if (!v.is_boolean()) Expected(path, "true or false", v);
        return v.boolean();
      case AttrType::kReal:
        return Obj::RealValue(v, path, info.lo, info.hi);
      case AttrType::kEnum:
        return Obj::EnumValue(v, path, info.names);
      case AttrType::kText: {
        // The language test applies to each attribute of type kText, so a text attribute of
        // another sort would need a type of its own.
        if (!v.is_string() || !IsLanguageTag(std::string(v.str()))) Expected(path, "a language such as \"en_US\"", v);
        return std::string(v.str());
      }
      case AttrType::kSwatch: {
        if (!v.is_string() || v.str().empty()) Expected(path, "a swatch name", v);
        const std::string n(v.str());
        // "None" is accepted without being in the swatch list. Other names must be in
        // fCtx.swatches, which the caller therefore has to fill before the text sections are read.
        if (n != "None" && !fCtx.swatches.count(n)) Refuse(path, "no swatch is named " + Quote(n));
        return n;
      }
      case AttrType::kTextList: {
        if (!v.is_array()) Expected(path, "an array of condition names", v);
        std::vector<std::string> names;
        const JsonArray list(v);
        for (size_t i = 0; i < list.size(); ++i) {
          const std::string n(list[i].str());
          if (!list[i].is_string() || !fConditions.count(n))
            Refuse(Child(path, i), "no condition is named " + Describe(list[i]));
          // The order of the names is kept and a repeated one is refused, so the list can be taken
          // as a set.
          if (std::find(names.begin(), names.end(), n) != names.end())
            Refuse(Child(path, i), "the condition is applied twice");
          names.push_back(n);
        }
        return names;
      }
      case AttrType::kFont:
        return ReadFont(v, path);
      case AttrType::kKenten: {
        Obj o(v, path, {"kind", "character", "font", "sizeScale", "overprintFill", "overprintStroke"});
        hosttext::KentenValue k;
        k.kind = int32_t(o.Integer("kind", 1, 0, 11));
        k.character = o.Text16("character");
        // Kind 11 is the one that draws on "character", so it cannot do without it. The other
        // kinds may carry one and it is kept.
        if (k.kind == 11 && k.character.empty()) Refuse(o.Path(), "kenten of kind 11 give their \"character\"");
        if (o.Has("font")) k.font = ReadFont(*o.Find("font"), o.PathOf("font"));
        k.sizeScale = o.Real("sizeScale", 0.5, 0.1, 2);
        k.overprintFill = o.Bool("overprintFill", false);
        k.overprintStroke = o.Bool("overprintStroke", false);
        return k;
      }
      case AttrType::kRuby: {
        Obj o(v, path, {"text", "font", "sizeScale", "overprintFill", "overprintStroke"});
        hosttext::RubyValue r;
        r.text = o.Text16("text");
        if (o.Has("font")) r.font = ReadFont(*o.Find("font"), o.PathOf("font"));
        r.sizeScale = o.Real("sizeScale", 0.5, 0.1, 2);
        r.overprintFill = o.Bool("overprintFill", false);
        r.overprintStroke = o.Bool("overprintStroke", false);
        return r;
      }
      case AttrType::kBullet: {
        Obj o(v, path, {"kind", "text", "font", "pointSize", "start", "overprintFill", "overprintStroke"});
        hosttext::BulletValue b;
        o.Require("kind");
        b.kind = o.Enum("kind", kBulletKinds, 0);
        b.text = o.Text16("text");
        // A bullet or numbering without text gets the usual one, U+2022 or "#.". This comes before
        // the test for "#", so that test can only fail for a pattern that the file gave itself,
        // such as "1.".
        if (b.kind == 1 && b.text.empty()) b.text = u"\u2022";
        if (b.kind == 2 && b.text.empty()) b.text = u"#.";
        if (b.kind == 2 && b.text.find(u'#') == std::u16string::npos)
          Refuse(o.PathOf("text"), "a numbering pattern holds \"#\" for the number");
        if (o.Has("font")) b.font = ReadFont(*o.Find("font"), o.PathOf("font"));
        b.pointSize = o.Real("pointSize", 0, 0, 1296);
        b.start = int32_t(o.Integer("start", 1, 0, 999999));
        b.overprintFill = o.Bool("overprintFill", false);
        b.overprintStroke = o.Bool("overprintStroke", false);
        return b;
      }
      case AttrType::kColumnSpan: {
        Obj o(v, path, {"kind", "spanCount", "splitCount", "splitGutter"});
        hosttext::ColumnSpanValue c;
        o.Require("kind");
        c.kind = o.Enum("kind", kSpanKinds, 0);
        c.spanCount = int32_t(o.Integer("spanCount", 0, 0, kMaxTextFrameColumns));
        c.splitCount = int32_t(o.Integer("splitCount", 2, 2, kMaxTextFrameColumns));
        c.splitGutter = o.Real("splitGutter", 12, 0, 1440);
        return c;
      }
      case AttrType::kInsets:
        return ReadInsets(v, path);
    }
    // Each handled type returns from the switch, so this is reached only for an attribute type
    // that has no case there.
    Refuse(path, "unknown attribute");
  }

  static hosttext::InsetsValue ReadInsets(const Json& v, const std::string& path) {
    Obj o(v, path, {"top", "left", "bottom", "right"});
    return {o.Real("top", 0, 0, 8640), o.Real("left", 0, 0, 8640), o.Real("bottom", 0, 0, 8640),
            o.Real("right", 0, 0, 8640)};
  }

  // ---- text bodies ----
  // Runs cover the text exactly, in order; paragraph runs are whole paragraphs.
  std::vector<TextRun> ReadRuns(const Obj& o, std::string_view key, const std::u16string& text, bool paragraphs) {
    // An absent list and an empty one both give no runs, and that is accepted. Once there is a
    // run, the runs must cover the text without a gap: for 10 units, runs of 0 to 4 and 4 to 10
    // pass, a second run from 5 leaves a gap and one from 3 overlaps.
    std::vector<TextRun> runs;
    const auto arr = o.Array(key);
    if (!arr) return runs;
    const std::string path = o.PathOf(key);
    const int kind = paragraphs ? 0 : 1;
    const int32_t len = int32_t(text.size());
    // The end of the run before, which is where the next one has to start. It begins at 0, so the
    // first run must start with the text.
    int32_t at = 0;
    for (size_t i = 0; i < arr->size(); ++i) {
      Obj r((*arr)[i], Child(path, i), {"start", "length", "style", "attributes"});
      TextRun run;
      r.Require("start");
      r.Require("length");
      run.start = int32_t(r.Integer("start", 0, 0, hosttext::kMaxStoryLength));
      run.length = int32_t(r.Integer("length", 0, 1, hosttext::kMaxStoryLength));
      if (run.start < at)
        Refuse(r.PathOf("start"), "the run overlaps the one before it, which ends at " + std::to_string(at));
      if (run.start > at) {
        Refuse(r.PathOf("start"), "the runs leave the text from " + std::to_string(at) + " to " +
                                      std::to_string(run.start) + " without attributes");
      }
      // Since a run has at least one unit, an empty text can have no runs at all: the shortest
      // would end at 1, past the end at 0.
      if (run.start + run.length > len) {
        Refuse(r.PathOf("length"), "the run ends at " + std::to_string(run.start + run.length) +
                                       ", past the text's end at " + std::to_string(len));
      }
      const int32_t end = run.start + run.length;
      // The last paragraph run is exempt because the text leaves out the paragraph end that closes
      // it. In a text of 5 units with a paragraph end at 2, a run of 0 to 3 passes, as the unit
      // before its end is that paragraph end; one of 0 to 2 is refused.
      if (paragraphs && end < len && !hosttext::IsParagraphEnd(text[size_t(end - 1)]))
        Refuse(r.PathOf("length"), "a paragraph run ends inside a paragraph (at " + std::to_string(end) + ")");
      run.style = r.String("style", "a style name", true);
      if (!run.style.empty() && !fStyles[kind].count(run.style))
        Refuse(r.PathOf("style"), "no " + std::string(kStyleKindKeys[kind]) + " style is named " + Quote(run.style));
      if (const Json* a = r.Find("attributes"))
        run.attributes = ReadAttributes(*a, r.PathOf("attributes"), {paragraphs ? AttrScope::kParagraph : AttrScope::kCharacter});
      at = end;
      runs.push_back(std::move(run));
    }
    // The loop catches gaps before a run; this catches the one after the last run. An empty list
    // is let through, as it means that no runs are given.
    if (!runs.empty() && at != len) {
      Refuse(path, "the runs leave the text from " + std::to_string(at) + " to " + std::to_string(len) +
                       " without attributes");
    }
    return runs;
  }

  // Reads the part that stories, footnotes, notes and table cells have in common. The callers' Obj
  // must allow the keys "text", "paragraphs", "characters" and "changes", since unknown ones were
  // refused when it was built.
  TextBody ReadBody(const Obj& o, bool mayHoldPlaceholders) {
    TextBody b;
    b.text = o.Text16("text");
    // Has to come before the runs and changes are read, because they work with the size of the
    // text as an int32_t.
    if (b.text.size() > size_t(hosttext::kMaxStoryLength)) {
      Refuse(o.PathOf("text"), "a story holds at most " + std::to_string(hosttext::kMaxStoryLength) +
                                   " UTF-16 code units, this text " + std::to_string(b.text.size()));
    }
    // Only the call for a story's own text passes true, so a footnote, note or cell cannot hold a
    // table, a footnote or an inline item.
    if (!mayHoldPlaceholders && b.text.find(hosttext::kPlaceholderChar) != std::u16string::npos)
      Refuse(o.PathOf("text"), "only a story's own text holds placeholders (U+FFFC)");
    b.paragraphs = ReadRuns(o, "paragraphs", b.text, true);
    b.characters = ReadRuns(o, "characters", b.text, false);
    if (const auto arr = o.Array("changes")) {
      for (size_t i = 0; i < arr->size(); ++i) {
        Obj c((*arr)[i], Child(o.PathOf("changes"), i), {"kind", "start", "length", "author", "time"});
        TrackedChange ch;
        c.Require("kind");
        ch.kind = TrackedChange::Kind(c.Enum("kind", kChangeKinds, 0) + 1);
        // Changes are checked one at a time against the text. Unlike runs they need not cover it,
        // be in order or keep clear of each other.
        Range(c, int32_t(b.text.size()), &ch.start, &ch.length);
        ch.author = c.String("author", "an author's name", false);
        // A "time" that is given must parse; leaving the key out gives 0, which stands for a time
        // that was not recorded.
        if (const Json* t = c.Find("time")) {
          std::optional<int64_t> when = t->is_string() ? ParseTime(std::string(t->str())) : std::nullopt;
          if (!when) Expected(c.PathOf("time"), "a UTC time such as \"2026-01-02T03:04:05Z\"", *t);
          ch.time = *when;
        }
        b.changes.push_back(std::move(ch));
      }
    }
    return b;
  }

  // "start" and "length" of a range within a text of `len` units.
  static void Range(const Obj& o, int32_t len, int32_t* start, int32_t* length) {
    // A start equal to len passes its own bounds, but the length is at least 1, so the sum is then
    // past the end and refused. It follows that an empty text can hold no range.
    o.Require("start");
    o.Require("length");
    *start = int32_t(o.Integer("start", 0, 0, len));
    *length = int32_t(o.Integer("length", 0, 1, hosttext::kMaxStoryLength));
    if (*start + *length > len) {
      Refuse(o.PathOf("length"), "the range ends at " + std::to_string(*start + *length) + ", past the text's end at " +
                                     std::to_string(len));
    }
  }

  // The placeholder at "at"; `owner` names who claims it for messages.
  int32_t Placeholder(const Obj& o, const std::u16string& text, std::map<int32_t, std::string>& claimed) {
    o.Require("at");
    // The last valid place is size - 1. For an empty text that would be -1, below the lower bound,
    // so it is raised to 0 and the next test gives the clearer message that there is no
    // placeholder.
    const int32_t at = int32_t(o.Integer("at", 0, 0, int64_t(text.size()) - 1 < 0 ? 0 : int64_t(text.size()) - 1));
    if (text.empty() || text[size_t(at)] != hosttext::kPlaceholderChar)
      Refuse(o.PathOf("at"), "the text holds no placeholder (U+FFFC) at " + std::to_string(at));
    if (auto it = claimed.find(at); it != claimed.end())
      Refuse(o.PathOf("at"), "the placeholder at " + std::to_string(at) + " already stands for " + it->second);
    // The owner's path is kept for the message when a second object claims the same place.
    // ReadStory also uses the map at the end to find placeholders that nobody claimed.
    claimed[at] = o.Path();
    return at;
  }

  void ReadStory(const Json& j, const std::string& path) {
    Obj o(j, path,
          {"id", "uid", "text", "paragraphs", "characters", "changes", "footnotes", "notes", "tables", "variables",
           "inlines", "anchors", "crossReferences"});
    // Made in place: a refused file drops what the reader made.
    Story& s = fDoc.text.stories.emplace_back();
    // s refers to an element of the vector of stories, and text below refers into s. Both hold
    // only while no other story is added, so nothing called from here may append to that vector.
    s.id = o.RequiredString("id", "a story id");
    if (!fCtx.storyIds.insert(o.Find("id")->str()).second)
      Refuse(o.PathOf("id"), "story " + Quote(s.id) + " is defined twice");
    s.uid = Uid(o);
    s.body = ReadBody(o, true);
    const std::u16string& text = s.body.text;
    // Counts the units of the story together with its footnotes, notes and cells, each body plus 1
    // for the closing paragraph end that the file leaves out. A story of 10 units with a footnote
    // of 4 comes to 11 + 5 = 16. It is 64 bits wide because many bodies, each within the limit,
    // can add up to more than an int32_t holds.
    int64_t total = int64_t(text.size()) + 1;
    std::map<int32_t, std::string> claimed;
    // Calls read for each element of an optional array, with the element's path; an absent key is
    // an empty array. The keys are handled in the order of the calls below, not in that of the
    // file.
    auto each = [&](std::string_view key, auto read) {
      if (const auto arr = o.Array(key)) {
        for (size_t i = 0; i < arr->size(); ++i) read((*arr)[i], Child(o.PathOf(key), i));
      }
    };
    each("footnotes", [&](const Json& e, const std::string& p) {
      Obj f(e, p, {"uid", "at", "text", "paragraphs", "characters", "changes"});
      Footnote fn;
      fn.uid = Uid(f);
      fn.at = Placeholder(f, text, claimed);
      fn.body = ReadBody(f, false);
      total += int64_t(fn.body.text.size()) + 1;
      s.footnotes.push_back(std::move(fn));
    });
    each("notes", [&](const Json& e, const std::string& p) {
      Obj n(e, p, {"uid", "at", "author", "text", "paragraphs", "characters", "changes"});
      Note note;
      note.uid = Uid(n);
      note.at = Placeholder(n, text, claimed);
      note.author = n.String("author", "an author's name", false);
      note.body = ReadBody(n, false);
      total += int64_t(note.body.text.size()) + 1;
      s.notes.push_back(std::move(note));
    });
    each("tables", [&](const Json& e, const std::string& p) {
      s.tables.push_back(ReadTable(e, p, text, claimed, &total));
    });
    each("variables", [&](const Json& e, const std::string& p) {
      Obj v(e, p, {"uid", "at", "variable"});
      VariableInstance vi;
      vi.uid = Uid(v);
      vi.at = Placeholder(v, text, claimed);
      vi.variable = v.RequiredString("variable", "a text variable name");
      if (!fVariables.count(vi.variable))
        Refuse(v.PathOf("variable"), "no text variable is named " + Quote(vi.variable));
      s.variables.push_back(std::move(vi));
    });
    each("inlines", [&](const Json& e, const std::string& p) {
      Obj n(e, p, {"uid", "at", "item"});
      InlineItem in;
      in.uid = Uid(n);
      in.at = Placeholder(n, text, claimed);
      const Json& item = n.Require("item");
      if (!fCtx.readItem) Refuse(n.PathOf("item"), "inline items cannot be read here");
      in.item.push_back(fCtx.readItem(item, n.PathOf("item")));
      // A frame in the text that shows text of its own would make a story hold stories.
      std::function<void(const Item&, const std::string&)> noText = [&](const Item& it, const std::string& at) {
        // Looks at the item itself and at all its descendants, so a text frame inside a group is
        // found as well. The path grows with the depth and names the frame at fault, not the
        // inline that holds it.
        if (it.kind == ItemKind::kTextFrame) Refuse(Child(at, "kind"), "an inline holds no text frame");
        for (size_t k = 0; k < it.children.size(); ++k) noText(it.children[k], Child(Child(at, "children"), k));
      };
      noText(in.item.front(), n.PathOf("item"));
      s.inlines.push_back(std::move(in));
    });
    // Runs after the five kinds that can own a placeholder, footnotes, notes, tables, variables
    // and inlines, have made their claims. Together with Placeholder it ensures that placeholders
    // and owners match one to one. A new kind of owner has to be read before this loop.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == hosttext::kPlaceholderChar && !claimed.count(int32_t(i)))
        Refuse(o.PathOf("text"), "the placeholder (U+FFFC) at " + std::to_string(i) + " stands for nothing");
    }
    each("anchors", [&](const Json& e, const std::string& p) {
      Obj a(e, p, {"id", "uid", "at", "name", "gone"});
      TextAnchor an;
      an.id = a.RequiredString("id", "an anchor id");
      // fAnchors covers the whole file, so an id must be unique among all stories. Read checks the
      // cross-references against it after the last story, when it is complete.
      if (!fAnchors.insert(an.id).second) Refuse(a.PathOf("id"), "text anchor " + Quote(an.id) + " is defined twice");
      an.uid = Uid(a);
      an.gone = a.Bool("gone", false);
      if (an.gone && a.Has("at")) Refuse(a.PathOf("at"), "an anchor whose text is gone has no place");
      if (!an.gone) a.Require("at");
      // The upper bound is the size itself, so an anchor may stand after the last unit. An anchor
      // whose text is gone takes the default 0, which says nothing about a place.
      an.at = int32_t(a.Integer("at", 0, 0, int64_t(text.size())));
      // An anchor without a name is called by its id. The writer leaves the name out when the two
      // are equal, so the file reads back the same.
      an.name = a.String("name", "an anchor name", false, an.id);
      s.anchors.push_back(std::move(an));
    });
    each("crossReferences", [&](const Json& e, const std::string& p) {
      Obj x(e, p, {"uid", "destinationUid", "start", "length", "anchor", "document", "anchorName", "url", "shownText"});
      CrossReference xr;
      xr.uid = Uid(x);
      if (const Json* d = x.Find("destinationUid"))
        xr.destinationUid = fCtx.claimUid(*d, x.Path(), "destinationUid");
      Range(x, int32_t(text.size()), &xr.start, &xr.length);
      xr.anchor = x.String("anchor", "an anchor id", true);
      xr.document = x.String("document", "a document path", true);
      xr.url = x.String("url", "a URL", true);
      // Counts the keys that are present. String has already refused empty values for all three,
      // so the one that is there has content, and the other two members stay empty.
      if (int(x.Has("anchor")) + int(x.Has("document")) + int(x.Has("url")) != 1)
        Refuse(x.Path(), "a cross-reference names exactly one of \"anchor\", \"document\" and \"url\"");
      // The two keys come together or not at all: without the name the place in the other document
      // is unknown, and with "anchor" or "url" a name would have no use.
      if (x.Has("document") != x.Has("anchorName"))
        Refuse(x.Path(), "a cross-reference to another document names the anchor there (\"anchorName\")");
      xr.anchorName = x.String("anchorName", "an anchor name", true);
      xr.shownText = x.Text16("shownText");
      s.crossReferences.push_back(std::move(xr));
    });
    // Checked at the end, when all bodies are counted. A text of exactly the greatest length
    // passes ReadBody but not this test, since its closing paragraph end makes it one unit more.
    if (total > hosttext::kMaxStoryLength) {
      Refuse(o.PathOf("text"), "a story holds at most " + std::to_string(hosttext::kMaxStoryLength) +
                                   " UTF-16 code units with its footnotes, notes and cells, this one " +
                                   std::to_string(total));
    }
  }

  Table ReadTable(const Json& e, const std::string& p, const std::u16string& text, std::map<int32_t, std::string>& claimed,
                  int64_t* total) {
    Obj o(e, p, {"uid", "at", "style", "attributes", "rows", "columns", "cells"});
    Table t;
    t.uid = Uid(o);
    t.at = Placeholder(o, text, claimed);
    // The units next to the placeholder decide. For a table at 3, unit 2 must be a paragraph end,
    // and unit 4 must be one too unless the text ends at 4. Placeholder has already made sure that
    // at lies within the text.
    const bool ownParagraph = (t.at == 0 || hosttext::IsParagraphEnd(text[size_t(t.at - 1)])) &&
                              (size_t(t.at) + 1 == text.size() || hosttext::IsParagraphEnd(text[size_t(t.at) + 1]));
    if (!ownParagraph) Refuse(o.PathOf("at"), "a table's placeholder stands in a paragraph of its own");
    t.style = o.String("style", "a table style name", true);
    if (!t.style.empty() && !fStyles[3].count(t.style)) Refuse(o.PathOf("style"), "no table style is named " + Quote(t.style));
    if (const Json* a = o.Find("attributes")) t.attributes = ReadAttributes(*a, o.PathOf("attributes"), {AttrScope::kTable});
    if (!o.Require("rows").is_array()) Expected(o.PathOf("rows"), "an array of row heights", o.Require("rows"));
    const JsonArray rows(o.Require("rows"));
    if (rows.empty()) Refuse(o.PathOf("rows"), "a table has at least one row");
    // The limits on rows and columns are tested before the grid below is allocated: 10000 rows by
    // 200 columns make 2,000,000 entries of 4 bytes, about 8 MB.
    if (rows.size() > size_t(kMaxTableRows))
      Refuse(o.PathOf("rows"), "a table has at most " + std::to_string(kMaxTableRows) + " rows, got " + std::to_string(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) t.rowHeights.push_back(Obj::RealValue(rows[i], Child(o.PathOf("rows"), i), 0, 8640));
    if (!o.Require("columns").is_array()) Expected(o.PathOf("columns"), "an array of column widths", o.Require("columns"));
    const JsonArray cols(o.Require("columns"));
    if (cols.empty()) Refuse(o.PathOf("columns"), "a table has at least one column");
    if (cols.size() > size_t(kMaxTableColumns))
      Refuse(o.PathOf("columns"), "a table has at most " + std::to_string(kMaxTableColumns) + " columns, got " + std::to_string(cols.size()));
    // A column is at least 1 wide, while a row height may be 0, which means as tall as its text
    // needs.
    for (size_t i = 0; i < cols.size(); ++i) t.columnWidths.push_back(Obj::RealValue(cols[i], Child(o.PathOf("columns"), i), 1, 8640));
    const int32_t nr = int32_t(rows.size()), nc = int32_t(cols.size());
    // One entry for each grid position, row by row, with the index of the cell that covers it or
    // -1. In a grid of 3 columns, row 1, column 2 is entry 1 * 3 + 2 = 5. Entries still at -1
    // after the cells are read count as empty cells, each one unit in total; in a 2 by 2 table
    // whose single cell spans the first row, that adds 2.
    std::vector<int32_t> owner(size_t(nr) * size_t(nc), -1);
    if (const auto cells = o.Array("cells")) {
      for (size_t i = 0; i < cells->size(); ++i) {
        Obj c((*cells)[i], Child(o.PathOf("cells"), i),
              {"uid", "row", "column", "rowSpan", "columnSpan", "style", "attributes", "text", "paragraphs", "characters", "changes"});
        TableCell cell;
        cell.uid = Uid(c);
        c.Require("row");
        c.Require("column");
        cell.row = int32_t(c.Integer("row", 0, 0, nr - 1));
        cell.column = int32_t(c.Integer("column", 0, 0, nc - 1));
        // The greatest span is what remains of the grid: in row 3 of 4 it is 4 - 3 = 1. The bounds
        // of both spans keep the loops below inside owner.
        cell.rowSpan = int32_t(c.Integer("rowSpan", 1, 1, nr - cell.row));
        cell.columnSpan = int32_t(c.Integer("columnSpan", 1, 1, nc - cell.column));
        for (int32_t r = cell.row; r < cell.row + cell.rowSpan; ++r) {
          for (int32_t k = cell.column; k < cell.column + cell.columnSpan; ++k) {
            int32_t& at = owner[size_t(r) * size_t(nc) + size_t(k)];
            // Compares with the cells read so far, so of two cells that overlap the later one in
            // the file is named as the fault, and the earlier one is given by its path.
            if (at >= 0) {
              Refuse(c.Path(), "the cell covers row " + std::to_string(r) + ", column " + std::to_string(k) +
                                   ", which the cell at " + Child(o.PathOf("cells"), size_t(at)) + " covers already");
            }
            at = int32_t(i);
          }
        }
        cell.style = c.String("style", "a cell style name", true);
        if (!cell.style.empty() && !fStyles[4].count(cell.style))
          Refuse(c.PathOf("style"), "no cell style is named " + Quote(cell.style));
        if (const Json* a = c.Find("attributes")) cell.attributes = ReadAttributes(*a, c.PathOf("attributes"), {AttrScope::kCell});
        cell.body = ReadBody(c, false);
        *total += int64_t(cell.body.text.size()) + 1;
        t.cells.push_back(std::move(cell));
      }
    }
    // Positions no cell names get an empty cell of their own, so that the table is whole.
    *total += int64_t(std::count(owner.begin(), owner.end(), -1));
    // The sort has to wait until the cells are read, because owner and its messages count them in
    // the order of the file. No two cells have the same row and column, as the overlap test
    // refuses that, so the result does not depend on the order in the file.
    std::stable_sort(t.cells.begin(), t.cells.end(), [](const TableCell& a, const TableCell& b) {
      return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    return t;
  }

  // What CollectNames keeps of a style: its place in the file, for messages, and its parent, so
  // that the chains can be followed without searching the trees.
  struct StyleEntry {
    std::string path;
    std::string basedOn;
  };

  TextReadContext& fCtx;
  DocumentFile& fDoc;
  // One map for each style kind, indexed like kStyleKindKeys. They are complete before the first
  // style body or run is read.
  std::map<std::string, StyleEntry> fStyles[5];
  std::set<std::string> fConditions, fVariables, fAnchors;
};

}  // namespace

// Answers the first fault, or nothing when all is well. Only a TextFault becomes an answer; other
// exceptions go on to the caller. The context is changed as the reading goes, so after a fault it
// still holds the story ids taken up to then.
std::optional<TextFault> ReadTextSections(const JsonView& root, TextReadContext& context, DocumentFile* doc) {
  // The reader adds to this copy, so a file refused half way leaves doc as it was. Only the text
  // part is moved back at the end; a change to another part of the copy would be lost.
  DocumentFile scratch = *doc;
  try {
    TextReader(context, scratch).Read(root);
  } catch (const TextFault& f) {
    return f;
  }
  doc->text = std::move(scratch.text);
  return std::nullopt;
}

// Reads one frame's settings on their own; what depends on other parts of the document, such as
// the object style's name and the places in a thread, is left to CheckTextFrames. As in
// ReadTextSections, the result is handed over only after the last check, so frame stays as it was
// on a fault.
std::optional<TextFault> ReadTextFrame(const JsonView& settings, const std::string& path, TextFrame* frame) {
  try {
    Obj o(settings, path, {"columns", "gutter", "columnWidth", "insets", "thread", "objectStyle"});
    TextFrame f;
    // Has is asked first so that an absent key leaves the optional empty, which means that the
    // object style decides. Taking the default instead would turn it into a setting of the frame's
    // own and hide the style's value.
    if (o.Has("columns")) f.columns = int32_t(o.Integer("columns", 1, 1, kMaxTextFrameColumns));
    if (o.Has("gutter")) f.gutter = o.Real("gutter", 12, 0, 1440);
    // A width of 0 passes this range and is refused in CheckTextFrames, which wants it above 0.
    if (o.Has("columnWidth")) f.columnWidth = o.Real("columnWidth", 0, 0, 8640);
    if (const Json* i = o.Find("insets")) {
      Obj io(*i, o.PathOf("insets"), {"top", "left", "bottom", "right"});
      f.insets = hosttext::InsetsValue{io.Real("top", 0, 0, 8640), io.Real("left", 0, 0, 8640),
                                       io.Real("bottom", 0, 0, 8640), io.Real("right", 0, 0, 8640)};
    }
    if (o.Has("thread")) f.thread = int32_t(o.Integer("thread", 0, 0, 1000000));
    f.objectStyle = o.String("objectStyle", "an object style name", true);
    *frame = std::move(f);
  } catch (const TextFault& f) {
    return f;
  }
  return std::nullopt;
}

namespace {

// Searches the groups to any depth. A group's own name does not count, only the names of the
// styles in it.
bool HasStyleNamed(const std::vector<StyleNode>& nodes, const std::string& name) {
  for (const StyleNode& n : nodes) {
    if (n.isGroup ? HasStyleNamed(n.children, name) : n.style.name == name) return true;
  }
  return false;
}

}  // namespace

// Builds the JSON path from the indexes, of which the first counts the spread's items and each
// further one the children of the item before. With the section "/spreads", spread 2 and indexes 1
// and 0, it gives "/spreads/2/items/1/children/0".
std::string TextFrameAt::Path() const {
  std::string p = Child(Child(section, spread), "items");
  for (size_t k = 0; k < indexes.size(); ++k) {
    if (k > 0) p = Child(p, "children");
    p = Child(p, size_t(indexes[k]));
  }
  return p;
}

// Runs once the whole document is read, since it needs the object styles and all frames together.
// The story ids are kept as views into the items, which must not change or move while it works.
std::optional<TextFault> CheckTextFrames(const DocumentFile& doc, const std::vector<TextFrameAt>& frames) {
  // Only the stories whose frames give their places in the thread have places to check; most
  // documents give none, and then no frame is listed by story.
  std::unordered_set<std::string_view> threadedIds;
  // The same ids as in threadedIds, each once, in a form that can be sorted. The set answers
  // whether a story is threaded, the list gives the order of the checks.
  std::vector<std::string_view> threaded;
  for (const TextFrameAt& f : frames) {
    const TextFrame& t = f.item->textFrame;
    if (!t.objectStyle.empty() && !HasStyleNamed(doc.text.styles.kinds[2], t.objectStyle))
      return TextFault{Child(Child(f.Path(), "textFrame"), "objectStyle"),
                       "no object style is named " + Quote(t.objectStyle)};
    if (t.columnWidth && *t.columnWidth <= 0)
      return TextFault{Child(Child(f.Path(), "textFrame"), "columnWidth"), "a fixed column width is above 0"};
    if (f.item->story.empty()) {
      // A place in a thread makes sense only within a story; the frame is refused rather than its
      // place ignored.
      if (t.thread)
        return TextFault{Child(Child(f.Path(), "textFrame"), "thread"),
                         "a frame without a story has no place in a thread"};
      continue;
    }
    if (t.thread && threadedIds.insert(f.item->story).second) threaded.push_back(f.item->story);
  }
  if (threaded.empty()) return std::nullopt;
  // The frames of each of those stories in the order of the file.
  std::unordered_map<std::string_view, std::vector<const TextFrameAt*>> byStory;
  // A second pass is needed because a frame without a place may come before the first frame that
  // gives one for the same story. Only now is it known which stories need all their frames listed.
  for (const TextFrameAt& f : frames) {
    if (!f.item->story.empty() && threadedIds.count(f.item->story)) byStory[f.item->story].push_back(&f);
  }
  // Stories in the order of their ids, so that the first fault reported is the same whatever the
  // order of the hash.
  std::sort(threaded.begin(), threaded.end());
  for (std::string_view story : threaded) {
    const std::vector<const TextFrameAt*>& list = byStory[story];
    // Who holds each place in the story's thread. For n frames the places must lie in 0 to n - 1
    // and none may be taken twice, so once all frames pass, each place is filled and no search for
    // gaps is needed. Three frames with 0, 2 and 2 fail at the second 2.
    std::vector<const TextFrameAt*> at(list.size(), nullptr);
    for (const TextFrameAt* f : list) {
      // It is all or none: as soon as one frame of a story gives its place, the others have to
      // give theirs too. A story whose frames give none is not in the list and is left alone.
      if (!f->item->textFrame.thread)
        return TextFault{
            Child(f->Path(), "textFrame"),
            "the frames of story " + Quote(story) + " give their \"thread\" places, this one does not"};
      const std::string p = Child(Child(f->Path(), "textFrame"), "thread");
      const int32_t k = *f->item->textFrame.thread;
      // The cast turns a negative place into a huge number, so this single comparison refuses both
      // ends of the range and guards the index below.
      if (size_t(k) >= list.size()) {
        return TextFault{p, "story " + Quote(story) + " runs through " + std::to_string(list.size()) +
                                " frames, so places go from 0 to " + std::to_string(list.size() - 1)};
      }
      if (at[size_t(k)])
        return TextFault{p, "place " + std::to_string(k) + " of story " + Quote(story) + " is taken by " +
                                at[size_t(k)]->Path()};
      at[size_t(k)] = f;
    }
  }
  return std::nullopt;
}

// ---- the writer -----------------------------------------------------------------------------------

namespace {

std::string Utf8(const std::u16string& s) { return WideString(s).GetUTF8String(); }

OJson FontJson(const hosttext::FontValue& f) {
  OJson j{{"family", f.family}};
  if (!f.style.empty()) j["style"] = f.style;
  return j;
}

// The reverse of ReadValue. A key is left out when its value is the one ReadValue assumes for an
// absent key, so a default changed there must be changed here as well, or files already written
// would change their meaning. std::get throws if the value does not have the type that info
// announces.
OJson ValueJson(const AttrInfo& info, const AttrValue& v) {
  switch (info.type) {
    case AttrType::kBool:
      return std::get<bool>(v);
    case AttrType::kReal:
      return std::get<double>(v);
    case AttrType::kEnum:
      // The value is a position in the attribute's names and has to lie within them; EnumValue
      // yields no others.
      return info.names[size_t(std::get<int32_t>(v))];
    case AttrType::kText:
    case AttrType::kSwatch:
      return std::get<std::string>(v);
    case AttrType::kTextList:
      return std::get<std::vector<std::string>>(v);
    case AttrType::kFont:
      return FontJson(std::get<hosttext::FontValue>(v));
    case AttrType::kKenten: {
      const auto& k = std::get<hosttext::KentenValue>(v);
      OJson j{{"kind", k.kind}};
      if (!k.character.empty()) j["character"] = Utf8(k.character);
      if (!k.font.family.empty()) j["font"] = FontJson(k.font);
      // Left out at 0.5, the size that the reader takes when the key is absent. The same holds for
      // ruby below.
      if (k.sizeScale != 0.5) j["sizeScale"] = k.sizeScale;
      if (k.overprintFill) j["overprintFill"] = true;
      if (k.overprintStroke) j["overprintStroke"] = true;
      return j;
    }
    case AttrType::kRuby: {
      const auto& r = std::get<hosttext::RubyValue>(v);
      OJson j{{"text", Utf8(r.text)}};
      if (!r.font.family.empty()) j["font"] = FontJson(r.font);
      if (r.sizeScale != 0.5) j["sizeScale"] = r.sizeScale;
      if (r.overprintFill) j["overprintFill"] = true;
      if (r.overprintStroke) j["overprintStroke"] = true;
      return j;
    }
    case AttrType::kBullet: {
      const auto& b = std::get<hosttext::BulletValue>(v);
      OJson j{{"kind", kBulletKinds[size_t(b.kind)]}};
      // For "none" the text is not written, as it plays no part; for the other two kinds it is
      // always written, even when it is the standard one.
      if (b.kind != 0) j["text"] = Utf8(b.text);
      if (!b.font.family.empty()) j["font"] = FontJson(b.font);
      if (b.pointSize != 0) j["pointSize"] = b.pointSize;
      if (b.start != 1) j["start"] = b.start;
      if (b.overprintFill) j["overprintFill"] = true;
      if (b.overprintStroke) j["overprintStroke"] = true;
      return j;
    }
    case AttrType::kColumnSpan: {
      const auto& c = std::get<hosttext::ColumnSpanValue>(v);
      // All four keys are written whatever their values, so here the output does not lean on the
      // reader's defaults.
      return OJson{{"kind", kSpanKinds[size_t(c.kind)]}, {"spanCount", c.spanCount}, {"splitCount", c.splitCount},
                   {"splitGutter", c.splitGutter}};
    }
    case AttrType::kInsets: {
      const auto& i = std::get<hosttext::InsetsValue>(v);
      return OJson{{"top", i.top}, {"left", i.left}, {"bottom", i.bottom}, {"right", i.right}};
    }
  }
  return nullptr;
}

OJson AttributesJson(const AttrSet& set) {
  OJson j = OJson::object();
  for (const auto& [cls, v] : set.Entries()) {
    // An attribute class that has no entry in the attribute table has no key to be written under
    // and is passed over.
    if (const AttrInfo* info = hosttext::FindAttribute(cls)) j[std::string(info->key)] = ValueJson(*info, v);
  }
  return j;
}

// A uid of 0 means none, so the key is left out and reads back as 0. The key can be chosen for the
// sake of "destinationUid".
void PutUid(OJson& j, uint32_t uid, const char* key = "uid") {
  if (uid) j[key] = uid;
}

OJson RunsJson(const std::vector<TextRun>& runs) {
  OJson arr = OJson::array();
  for (const TextRun& r : runs) {
    OJson j{{"start", r.start}, {"length", r.length}};
    if (!r.style.empty()) j["style"] = r.style;
    if (!r.attributes.Empty()) j["attributes"] = AttributesJson(r.attributes);
    arr.push_back(std::move(j));
  }
  return arr;
}

// The counterpart of ReadBody: it adds its keys to the object of the story, note, footnote or
// cell. "text" is written even when empty, the lists only when they have entries.
void PutBody(OJson& j, const TextBody& b) {
  j["text"] = Utf8(b.text);
  if (!b.paragraphs.empty()) j["paragraphs"] = RunsJson(b.paragraphs);
  if (!b.characters.empty()) j["characters"] = RunsJson(b.characters);
  if (!b.changes.empty()) {
    OJson arr = OJson::array();
    for (const TrackedChange& c : b.changes) {
      // Takes off the 1 that ReadBody added, as the enum starts at 1 and the table at 0.
      OJson cj{{"kind", kChangeKinds[size_t(int(c.kind) - 1)]}, {"start", c.start}, {"length", c.length}};
      if (!c.author.empty()) cj["author"] = c.author;
      if (c.time) cj["time"] = FormatTime(c.time);
      arr.push_back(std::move(cj));
    }
    j["changes"] = std::move(arr);
  }
}

OJson StyleNodesJson(const std::vector<StyleNode>& nodes) {
  OJson arr = OJson::array();
  for (const StyleNode& n : nodes) {
    if (n.isGroup) {
      OJson g{{"group", n.groupName}};
      PutUid(g, n.groupUid);
      g["styles"] = StyleNodesJson(n.children);
      arr.push_back(std::move(g));
      continue;
    }
    const Style& s = n.style;
    // A style with nothing but a name is written as a bare string, which ReadStyleNode turns back
    // into the same style. A new member of Style has to be tested here too, or it would be lost
    // for such styles.
    if (!s.uid && s.basedOn.empty() && s.attributes.Empty()) {
      arr.push_back(s.name);
      continue;
    }
    OJson sj{{"name", s.name}};
    PutUid(sj, s.uid);
    if (!s.basedOn.empty()) sj["basedOn"] = s.basedOn;
    if (!s.attributes.Empty()) sj["attributes"] = AttributesJson(s.attributes);
    arr.push_back(std::move(sj));
  }
  return arr;
}

}  // namespace

void WriteTextSections(const DocumentFile& doc, nlohmann::ordered_json& top,
                       const std::function<nlohmann::ordered_json(const Item&)>& writeItem) {
  // The keys appear in the file in the order in which they are set here, because ordered_json
  // keeps the order of insertion. Nothing is checked while writing: table positions are taken from
  // the stored numbers, so these must be in the ranges that the reader admits.
  const TextSettings& t = doc.text.settings;
  OJson text = OJson::object();
  if (!t.conditions.empty()) {
    OJson arr = OJson::array();
    for (const Condition& c : t.conditions) {
      OJson cj{{"name", c.name}};
      PutUid(cj, c.uid);
      cj["visible"] = c.visible;
      cj["indicator"] = kIndicators[size_t(c.indicator)];
      arr.push_back(std::move(cj));
    }
    text["conditions"] = std::move(arr);
  }
  text["conditionIndicators"] = kIndicatorModes[size_t(t.conditionIndicators)];
  if (!t.variables.empty()) {
    OJson arr = OJson::array();
    for (const TextVariable& v : t.variables) {
      OJson vj{{"name", v.name}};
      PutUid(vj, v.uid);
      vj["kind"] = kVariableKinds[size_t(v.kind)];
      if (v.kind == TextVariable::Kind::kCaption)
        vj["field"] = v.field;
      else
        vj["text"] = Utf8(v.text);
      arr.push_back(std::move(vj));
    }
    text["variables"] = std::move(arr);
  }
  top["text"] = std::move(text);

  OJson styles = OJson::object();
  if (!doc.text.styles.defaults.Empty()) styles["defaults"] = AttributesJson(doc.text.styles.defaults);
  // The five kinds are always written, an empty one as an empty array, while "defaults" appears
  // only when it has attributes.
  for (int k = 0; k < 5; ++k) styles[std::string(kStyleKindKeys[k])] = StyleNodesJson(doc.text.styles.kinds[k]);
  top["styles"] = std::move(styles);

  OJson stories = OJson::array();
  for (const Story& s : doc.text.stories) {
    OJson sj{{"id", s.id}};
    PutUid(sj, s.uid);
    PutBody(sj, s.body);
    if (!s.footnotes.empty()) {
      OJson arr = OJson::array();
      for (const Footnote& f : s.footnotes) {
        OJson fj;
        PutUid(fj, f.uid);
        fj["at"] = f.at;
        PutBody(fj, f.body);
        arr.push_back(std::move(fj));
      }
      sj["footnotes"] = std::move(arr);
    }
    if (!s.notes.empty()) {
      OJson arr = OJson::array();
      for (const Note& n : s.notes) {
        OJson nj;
        PutUid(nj, n.uid);
        nj["at"] = n.at;
        if (!n.author.empty()) nj["author"] = n.author;
        PutBody(nj, n.body);
        arr.push_back(std::move(nj));
      }
      sj["notes"] = std::move(arr);
    }
    if (!s.tables.empty()) {
      OJson arr = OJson::array();
      for (const Table& t : s.tables) {
        OJson tj;
        PutUid(tj, t.uid);
        tj["at"] = t.at;
        if (!t.style.empty()) tj["style"] = t.style;
        if (!t.attributes.Empty()) tj["attributes"] = AttributesJson(t.attributes);
        tj["rows"] = t.rowHeights;
        tj["columns"] = t.columnWidths;
        OJson cells = OJson::array();
        for (const TableCell& c : t.cells) {
          OJson cj;
          PutUid(cj, c.uid);
          cj["row"] = c.row;
          cj["column"] = c.column;
          // A span of 1 is the reader's default and is left out; row and column are required there
          // and are always written.
          if (c.rowSpan != 1) cj["rowSpan"] = c.rowSpan;
          if (c.columnSpan != 1) cj["columnSpan"] = c.columnSpan;
          if (!c.style.empty()) cj["style"] = c.style;
          if (!c.attributes.Empty()) cj["attributes"] = AttributesJson(c.attributes);
          PutBody(cj, c.body);
          cells.push_back(std::move(cj));
        }
        tj["cells"] = std::move(cells);
        arr.push_back(std::move(tj));
      }
      sj["tables"] = std::move(arr);
    }
    if (!s.variables.empty()) {
      OJson arr = OJson::array();
      for (const VariableInstance& v : s.variables) {
        OJson vj;
        PutUid(vj, v.uid);
        vj["at"] = v.at;
        vj["variable"] = v.variable;
        arr.push_back(std::move(vj));
      }
      sj["variables"] = std::move(arr);
    }
    if (!s.inlines.empty()) {
      OJson arr = OJson::array();
      for (const InlineItem& n : s.inlines) {
        OJson nj;
        PutUid(nj, n.uid);
        nj["at"] = n.at;
        // An inline holds its item in a vector of at most one as the reader fills it, and
        // writeItem, given by the caller, produces the JSON for it.
        if (!n.item.empty()) nj["item"] = writeItem(n.item.front());
        arr.push_back(std::move(nj));
      }
      sj["inlines"] = std::move(arr);
    }
    if (!s.anchors.empty()) {
      OJson arr = OJson::array();
      for (const TextAnchor& a : s.anchors) {
        OJson aj{{"id", a.id}};
        PutUid(aj, a.uid);
        // An anchor has either "gone" or "at": the reader refuses a place for an anchor whose text
        // is gone and demands one for the others.
        if (a.gone)
          aj["gone"] = true;
        else
          aj["at"] = a.at;
        if (a.name != a.id) aj["name"] = a.name;
        arr.push_back(std::move(aj));
      }
      sj["anchors"] = std::move(arr);
    }
    if (!s.crossReferences.empty()) {
      OJson arr = OJson::array();
      for (const CrossReference& x : s.crossReferences) {
        OJson xj;
        PutUid(xj, x.uid);
        PutUid(xj, x.destinationUid, "destinationUid");
        xj["start"] = x.start;
        xj["length"] = x.length;
        if (!x.anchor.empty()) xj["anchor"] = x.anchor;
        // The reader accepts a reference to another document only together with "anchorName", so
        // the two are written as a pair.
        if (!x.document.empty()) {
          xj["document"] = x.document;
          xj["anchorName"] = x.anchorName;
        }
        if (!x.url.empty()) xj["url"] = x.url;
        xj["shownText"] = Utf8(x.shownText);
        arr.push_back(std::move(xj));
      }
      sj["crossReferences"] = std::move(arr);
    }
    stories.push_back(std::move(sj));
  }
  top["stories"] = std::move(stories);
}

void WriteTextFrame(const TextFrame& f, nlohmann::ordered_json& item) {
  // A frame with no setting of its own gets no "textFrame" key at all. The comparison covers all
  // members, so a new one is taken into account without a change here, but it still needs its own
  // line below.
  if (f == TextFrame{}) return;
  OJson j = OJson::object();
  // Tests whether the optional is set and not what it holds, so a value equal to the usual default
  // is still written. It is the frame's own choice and must keep overriding the object style when
  // the file is read again.
  if (f.columns) j["columns"] = *f.columns;
  if (f.gutter) j["gutter"] = *f.gutter;
  if (f.columnWidth) j["columnWidth"] = *f.columnWidth;
  if (f.insets) j["insets"] = OJson{{"top", f.insets->top}, {"left", f.insets->left}, {"bottom", f.insets->bottom}, {"right", f.insets->right}};
  if (f.thread) j["thread"] = *f.thread;
  if (!f.objectStyle.empty()) j["objectStyle"] = f.objectStyle;
  item["textFrame"] = std::move(j);
}

}  // namespace qdoc
