// The session's interchange snippets (host/IQLXSnippetManager.h): script objects written as XML with
// pugixml, and read back by creating the same elements through the scripting definitions.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "host/HostIDs.h"
#include "host/IProfileQLXUtils.h"
#include "host/IQLXSnippetManager.h"
#include "host/IQRStream.h"
#include "host/IScript.h"
#include "host/ScriptCodes.h"
#include "kernel/Kernel.h"
#include "script/ScriptClient.h"
#include "script/ScriptDefinitions.h"

namespace {

using hostscript::CodeFromText;
using hostscript::CodeText;
using hostscript::ScriptClient;
using hostscript::ScriptObjectOf;
using hostscript::ScriptResult;

// Names of the snippet's form.
constexpr const char* kTypeInstruction = "qlx-type";
constexpr const char* kRootName = "QLXSnippet";
constexpr const char* kObjectName = "Object";
constexpr const char* kPropertyName = "Property";
constexpr const char* kItemName = "Item";
// A string that XML cannot carry as it is (control characters, a lone surrogate, CR) is written as
// the hexadecimal of its UTF-16 units.
constexpr const char* kHexEncoding = "utf16hex";

// What a snippet may hold, checked before anything is created.
constexpr int kMaxDepth = 16;
// Counted over the whole snippet, roots and descendants together: the 100,000th object still
// passes, the next one fails the read.
constexpr size_t kMaxObjects = 100000;
// 64 shifted left by 20 is 67,108,864 bytes; ReadAll compares the stream's remaining length with
// it before it allocates.
constexpr size_t kMaxSnippetBytes = size_t(64) << 20;

// Value kinds as the snippet names them.
struct KindName {
  ScriptData::Type type;
  const char* name;
};
// Writer and reader share this table, so the names are part of the file form. A new kind needs an
// entry here and a case in both WriteValue and ReadValue: without the first it would be written as
// an empty element, without the second refused on reading.
constexpr KindName kKinds[] = {{ScriptData::kBoolean, "boolean"},         {ScriptData::kString, "string"},
                               {ScriptData::kShortInt, "shortInteger"},   {ScriptData::kInt32, "integer"},
                               {ScriptData::kInt64, "integer64"},         {ScriptData::kReal, "real"},
                               {ScriptData::kEnumeration, "enumeration"}, {ScriptData::kList, "list"}};

// A null answer is how WriteValue learns that a kind has no written form; it then fails the
// export.
const char* KindNameOf(ScriptData::Type type) {
  for (const KindName& k : kKinds)
    if (k.type == type) return k.name;
  return nullptr;
}

std::optional<ScriptData::Type> KindOfName(std::string_view name) {
  for (const KindName& k : kKinds)
    if (name == k.name) return k.type;
  return std::nullopt;
}

std::string Utf8(const std::u16string& units) { return QRString(units).GetUTF8String(); }
std::u16string Utf16(std::string_view utf8) { return QRString(utf8).Units(); }

// True when the string would not survive as XML text. XML 1.0 has no way to hold most control
// characters, U+FFFE or U+FFFF, and a parser turns CR into LF, so CR counts too; tab and LF pass.
bool NeedsHex(const std::u16string& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF) return true;
    // A high surrogate is fine only with a low one right after it: D83D DE00 passes, D83D at the
    // end or before a letter does not.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return true;
      // Steps over the low half, which the next round would otherwise take for a lone surrogate.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Functions here return optional<Failure>, where nullopt means success. Callers may put more
// context before the message; the manager finally keeps it as its last message and returns the
// code.
struct Failure {
  ErrorCode code;
  std::string message;
};

// ---- writing ---------------------------------------------------------------------------------------

class Writer {
 public:
  // Holds the definitions by reference, so the caller keeps them alive. The policy may be null,
  // which is why each use tests it.
  Writer(const hostscript::ScriptDefinitions& defs, IQLXExportPolicy* policy)
      : fDefs(defs), fPolicy(policy) {}

  // Appends one <Object> under `parent`: first the properties, then the children by recursion.
  // `collection` is the parent's element definition that listed this object, or null for a root.
  // On failure the partly built tree stays as it is, and the caller drops the whole document.
  std::optional<Failure> WriteObject(pugi::xml_node parent, IScript* object, ScriptID elementType, int depth,
                                     const hostscript::ElementDef* collection) {
    // Roots are at depth 0, so 17 levels (0 to 16) fit. ReadObjectNode applies the same limit, so
    // nesting written here can be read again.
    if (depth > kMaxDepth) return Failure{kInvalidParameterError, "the elements are nested too deeply"};
    if (fPolicy && fPolicy->ShouldWriteElement(object)) return std::nullopt;
    if (fPolicy) fPolicy->OnElementBegin(object);
    // The object's own type selects its properties and collections; `elementType` is the type its
    // parent lists it by, and the two may differ.
    const ScriptID type = object->GetObjectType(fClient.Context());
    pugi::xml_node node = parent.append_child(kObjectName);
    // The collection's type is written because the importer looks it up among the parent's
    // elements with FindElement.
    node.append_attribute("type") = CodeText(elementType).c_str();
    for (const hostscript::PropertyRoute& route : fDefs.PropertiesOf(type)) {
      const hostscript::PropertyDef* p = route.property;
      if (!p) continue;
      // The importer hands creation parameters to the create call, so a read-only property among
      // them can still be given back. Any other read-only property would be refused on import and
      // is left out here. A root has no collection, so none of its read-only properties are
      // written.
      const bool creates = collection && IsCreateParameter(*collection, p->code);
      if (p->readOnly && !creates) continue;
      const ScriptResult r = fClient.Get(object, p->code);
      if (!r.ok())
        return Failure{
            r.code, "the " + TypeName(type) + "'s property '" + p->name + "' cannot be read: " + r.message};
      // Leaving an empty value out means the importer neither passes nor sets that property.
      if (r.value.IsEmpty()) continue;
      pugi::xml_node prop = node.append_child(kPropertyName);
      // The reader goes by the code alone; the name beside it is for people who open the file.
      prop.append_attribute("code") = CodeText(p->code).c_str();
      prop.append_attribute("name") = p->name.c_str();
      if (auto f = WriteValue(prop, r.value, 0)) {
        f->message = "the " + TypeName(type) + "'s property '" + p->name + "': " + f->message;
        return f;
      }
    }
    // Each collection of children once: one whose type inherits another collection's type of this
    // object holds the same children.
    const std::vector<const hostscript::ElementDef*> elements = fDefs.ElementsOf(type);
    for (const hostscript::ElementDef* e : elements) {
      bool covered = false;
      // For example, with collections of types A and B where A is a kind of B, A is covered and
      // the children are listed once, through B.
      for (const hostscript::ElementDef* other : elements)
        if (other != e && other->type != e->type && fDefs.IsKindOf(e->type, other->type)) covered = true;
      if (covered) continue;
      const ScriptResult all = fClient.All(object, e->type);
      if (!all.ok())
        return Failure{all.code,
                       "the " + TypeName(type) + "'s " + e->name + " cannot be listed: " + all.message};
      for (const ScriptData& item : all.value.GetList()) {
        InterfacePtr<IScript> child = ScriptObjectOf(item);
        // List entries that are not script objects are passed over without an error.
        if (!child) continue;
        // Passing `e` lets the child write the read-only properties that this collection takes as
        // creation parameters.
        if (auto f = WriteObject(node, child, e->type, depth + 1, e)) return f;
      }
    }
    // Comes after the children, so begin and end calls nest like the elements. A failure returns
    // earlier without this call; ExportToStream then reports the abort.
    if (fPolicy) fPolicy->OnElementEnd(object);
    return std::nullopt;
  }

 private:
  static bool IsCreateParameter(const hostscript::ElementDef& e, ScriptID code) {
    for (const hostscript::ParameterDef& p : e.createParameters)
      if (p.code == code) return true;
    return false;
  }

  // For messages only: the defined name, or the quoted code when the definitions do not know the
  // type.
  std::string TypeName(ScriptID type) const {
    const hostscript::TypeDef* t = fDefs.FindType(type);
    return t ? t->name : "'" + CodeText(type) + "'";
  }

  // Puts the kind in the "type" attribute and the value in the node's text; a list instead gets
  // one <Item> child per entry, written by recursion. `depth` counts nested lists only and starts
  // at 0 for each property, independent of how deep the object lies.
  static std::optional<Failure> WriteValue(pugi::xml_node node, const ScriptData& value, int depth) {
    const char* kind = KindNameOf(value.GetType());
    if (!kind || depth > kMaxDepth)
      return Failure{kInvalidParameterError, "a value of this kind cannot be written to a snippet"};
    node.append_attribute("type") = kind;
    char buffer[64];
    switch (value.GetType()) {
      case ScriptData::kBoolean:
        node.text() = value.GetBoolean() ? "true" : "false";
        break;
      case ScriptData::kString: {
        const std::u16string units = value.GetQRString().Units();
        // One unit that needs it turns the whole string into hexadecimal: "A" followed by CR
        // becomes 0041000D. The fixed four digits per unit let the reader split the text without
        // separators.
        if (NeedsHex(units)) {
          std::string hex;
          for (char16_t c : units) {
            std::snprintf(buffer, sizeof buffer, "%04X", unsigned(c));
            hex += buffer;
          }
          node.append_attribute("encoding") = kHexEncoding;
          node.text() = hex.c_str();
        } else {
          node.text() = Utf8(units).c_str();
        }
        break;
      }
      // Both kinds share the decimal form; the "type" attribute tells the reader which range to
      // enforce.
      case ScriptData::kShortInt:
      case ScriptData::kInt32:
        node.text() = std::to_string(value.GetInt32()).c_str();
        break;
      case ScriptData::kInt64: {
        int64 v = 0;
        (void)value.GetInt64(&v);
        node.text() = std::to_string(v).c_str();
        break;
      }
      case ScriptData::kReal:
        // 17 significant digits read back as the same double.
        std::snprintf(buffer, sizeof buffer, "%.17g", double(value.GetReal()));
        node.text() = buffer;
        break;
      case ScriptData::kEnumeration:
        node.text() = CodeText(value.GetEnumeration()).c_str();
        break;
      case ScriptData::kList:
        for (const ScriptData& item : value.GetList())
          if (auto f = WriteValue(node.append_child(kItemName), item, depth + 1)) return f;
        break;
      // Not reached: a kind outside the table was turned away at the top, and each kind in the
      // table has its own case.
      default:
        break;
    }
    return std::nullopt;
  }

  const hostscript::ScriptDefinitions& fDefs;
  IQLXExportPolicy* fPolicy;
  ScriptClient fClient;
};

// ---- reading ---------------------------------------------------------------------------------------

// The element and property tree of a snippet, read and checked whole before anything is created.
struct ReadObject {
  // The type the parent lists the element by, not necessarily the exact type of the object that
  // gets made.
  ScriptID type;
  // In file order, with repeated codes kept; the importer sets them in this order.
  std::vector<std::pair<ScriptID, ScriptData>> properties;
  std::vector<ReadObject> children;
  // Where the <Object> starts in the text, kept so that a failure during creation can still point
  // to its place in the file.
  ptrdiff_t offset = 0;
};

// Filled in place by Parse, since a pugixml document cannot be copied. The strings and values are
// copies, so they do not depend on the tree.
struct ParsedSnippet {
  pugi::xml_document doc;
  std::string qlxType;
  std::vector<std::pair<std::string, std::string>> instructions;  // target, data
  // Empty when the root has no DOMVersion attribute.
  std::string domVersion;
  std::vector<ReadObject> roots;
};

std::string At(ptrdiff_t offset) { return "at byte " + std::to_string(offset) + ": "; }

// The counterpart of WriteValue. The text must match its kind in full, with nothing left over, or
// the read fails; `*out` is assigned only on success.
std::optional<Failure> ReadValue(pugi::xml_node node, ScriptData* out, int depth) {
  const ptrdiff_t offset = node.offset_debug();
  if (depth > kMaxDepth)
    return Failure{kQLXMalformedSnippetError, At(offset) + "the value is nested too deeply"};
  // A missing attribute reads as an empty string, which is no kind name, so it is refused just
  // below.
  const std::string kindName = node.attribute("type").as_string();
  const std::optional<ScriptData::Type> kind = KindOfName(kindName);
  if (!kind)
    return Failure{kQLXMalformedSnippetError, At(offset) + "unknown value kind \"" + kindName + "\""};
  const std::string text = node.text().as_string();
  // Quotes at most 40 bytes of the text, to keep the message short when the value is long.
  auto bad = [&](const char* what) {
    return Failure{kQLXMalformedSnippetError, At(offset) + "\"" + text.substr(0, 40) + "\" is not " + what};
  };
  switch (*kind) {
    case ScriptData::kBoolean:
      if (text != "true" && text != "false") return bad("a boolean (true or false)");
      *out = ScriptData::Boolean(text == "true");
      return std::nullopt;
    case ScriptData::kString: {
      const std::string encoding = node.attribute("encoding").as_string();
      if (encoding.empty()) {
        *out = ScriptData::String(QRString(text));
        return std::nullopt;
      }
      // Four digits make one unit, so a length such as 6 cannot be right. An encoding other than
      // the hexadecimal one is refused rather than read as plain text.
      if (encoding != kHexEncoding || text.size() % 4 != 0) return bad("a string in UTF-16 hexadecimal");
      std::u16string units;
      for (size_t i = 0; i < text.size(); i += 4) {
        char* end = nullptr;
        const std::string digits = text.substr(i, 4);
        const unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        // strtoul alone would accept a sign, leading blanks or a "0x" prefix, as in "+041" or
        // "0x41"; the digit check rules these out.
        if (!end || *end != '\0' || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          return bad("a string in UTF-16 hexadecimal");
        units.push_back(char16_t(v));
      }
      *out = ScriptData::String(QRString(std::move(units)));
      return std::nullopt;
    }
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kInt64: {
      // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
      // make a good number fail.
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      // The end pointer catches trailing characters ("12a"), ERANGE catches numbers beyond 64
      // bits, and the empty test is needed because strtoll returns 0 for empty text without
      // reaching a bad character.
      if (text.empty() || errno == ERANGE || !end || *end != '\0') return bad("an integer");
      if (*kind == ScriptData::kInt64) {
        *out = ScriptData::Int64(int64(v));
      } else if (*kind == ScriptData::kInt32) {
        // Checked before the cast, which would otherwise wrap: 3000000000 is refused here but
        // accepted as an integer64.
        if (v < std::numeric_limits<int32>::min() || v > std::numeric_limits<int32>::max())
          return bad("a 32-bit integer");
        *out = ScriptData::Int32(int32(v));
      } else {
        // The same for 16 bits: 32767 passes, 40000 does not.
        if (v < std::numeric_limits<int16>::min() || v > std::numeric_limits<int16>::max())
          return bad("a 16-bit integer");
        *out = ScriptData::ShortInt(int16(v));
      }
      return std::nullopt;
    }
    case ScriptData::kReal: {
      errno = 0;
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      // ERANGE is also set for numbers too small for a double. Those are accepted as the tiny
      // value or zero that strtod returns (1e-400); only overflow to infinity (1e999) is refused.
      if (text.empty() || !end || *end != '\0' || (errno == ERANGE && std::isinf(v)))
        return bad("a real number");
      *out = ScriptData::Real(v);
      return std::nullopt;
    }
    case ScriptData::kEnumeration: {
      const std::optional<ScriptID> code = CodeFromText(text);
      if (!code) return bad("a code of four characters");
      *out = ScriptData::Enumeration(*code);
      return std::nullopt;
    }
    case ScriptData::kList: {
      ScriptData::List items;
      for (pugi::xml_node item : node.children()) {
        // Text and processing instructions between the items are skipped; only elements count.
        if (item.type() != pugi::node_element) continue;
        if (std::string_view(item.name()) != kItemName)
          return Failure{kQLXMalformedSnippetError,
                         At(item.offset_debug()) + "a list holds only <Item> elements"};
        ScriptData v;
        if (auto f = ReadValue(item, &v, depth + 1)) return f;
        items.push_back(std::move(v));
      }
      *out = ScriptData::ListOf(std::move(items));
      return std::nullopt;
    }
    default:
      return bad("a value");
  }
}

// Turns an <Object> and everything below it into a ReadObject. `count` is shared by the whole
// snippet, so the limit on objects holds across all roots. After a failure `*out` may be half
// filled and must be dropped.
std::optional<Failure> ReadObjectNode(pugi::xml_node node, int depth, size_t* count, ReadObject* out) {
  const ptrdiff_t offset = node.offset_debug();
  if (depth > kMaxDepth)
    return Failure{kQLXMalformedSnippetError, At(offset) + "the elements are nested too deeply"};
  if (++*count > kMaxObjects) return Failure{kQLXMalformedSnippetError, At(offset) + "too many elements"};
  const std::optional<ScriptID> type = CodeFromText(node.attribute("type").as_string());
  if (!type)
    return Failure{kQLXMalformedSnippetError, At(offset) + "an <Object> needs a type of four characters"};
  out->type = *type;
  out->offset = offset;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    // Properties and child objects may be mixed in the file; they are kept in separate lists, so
    // on import an object's properties are set before its children are made, whatever their order
    // here.
    if (name == kPropertyName) {
      const std::optional<ScriptID> code = CodeFromText(child.attribute("code").as_string());
      if (!code)
        return Failure{kQLXMalformedSnippetError,
                       At(child.offset_debug()) + "a <Property> needs a code of four characters"};
      ScriptData value;
      if (auto f = ReadValue(child, &value, 0)) return f;
      out->properties.emplace_back(*code, std::move(value));
    } else if (name == kObjectName) {
      ReadObject sub;
      if (auto f = ReadObjectNode(child, depth + 1, count, &sub)) return f;
      out->children.push_back(std::move(sub));
    } else {
      // An unknown element fails the read instead of being dropped, so the import cannot silently
      // lose content.
      return Failure{kQLXMalformedSnippetError,
                     At(child.offset_debug()) + "unexpected <" + std::string(name) + ">"};
    }
  }
  return std::nullopt;
}

// Reads what is left of the stream.
std::optional<Failure> ReadAll(IQRStream* stream, std::string* out) {
  if (!stream || !stream->IsReading()) return Failure{kInvalidParameterError, "no stream to read"};
  const size_t remaining = stream->GetRemaining();
  // Must come before the resize, which allocates as much as the stream claims to have left.
  if (remaining > kMaxSnippetBytes)
    return Failure{kQLXMalformedSnippetError, "the file is too large for a snippet"};
  out->resize(remaining);
  if (remaining) stream->XferBytes(out->data(), remaining);
  // Read errors show up only in the stream's state, so the bytes count as good only after this
  // check.
  if (!stream->IsOk())
    return Failure{kFileReadError, "the file could not be read: " + stream->GetFailureMessage()};
  return std::nullopt;
}

// Fills `out` with the instructions and the version and, with `withTree`, the objects.
// ValidateStream passes false, so it judges only the head of the file and not the objects inside.
std::optional<Failure> Parse(const std::string& bytes, bool withTree, ParsedSnippet* out) {
  // pugixml drops processing instructions by default; without parse_pi the type instruction would
  // be lost. The buffer is copied, so `bytes` need not outlive the call.
  const pugi::xml_parse_result parsed = out->doc.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_pi | pugi::parse_declaration);
  if (!parsed)
    return Failure{kQLXMalformedSnippetError,
                   At(parsed.offset) + "not a well-formed XML snippet (" + parsed.description() + ")"};
  for (pugi::xml_node n : out->doc.children()) {
    // The XML declaration has a node type of its own and is therefore not taken for an
    // instruction.
    if (n.type() != pugi::node_pi) continue;
    if (std::string_view(n.name()) == kTypeInstruction) {
      // With several type instructions the last one counts; the others are not added to the list.
      out->qlxType = n.value();
      continue;
    }
    out->instructions.emplace_back(n.name(), n.value());
  }
  pugi::xml_node root = out->doc.document_element();
  if (std::string_view(root.name()) != kRootName)
    return Failure{kQLXMalformedSnippetError,
                   At(root.offset_debug()) + "the root element is not <QLXSnippet>"};
  out->domVersion = root.attribute("DOMVersion").as_string();
  if (!withTree) return std::nullopt;
  size_t count = 0;
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string_view(child.name()) != kObjectName)
      return Failure{kQLXMalformedSnippetError,
                     At(child.offset_debug()) + "unexpected <" + std::string(child.name()) + ">"};
    ReadObject object;
    if (auto f = ReadObjectNode(child, 0, &count, &object)) return f;
    out->roots.push_back(std::move(object));
  }
  return std::nullopt;
}

// Builds the objects of a checked tree, parents before children. For each object it finds the
// parent's collection, creates the element with the properties that are creation parameters, sets
// the remaining ones, then recurses into the children.
class Importer {
 public:
  Importer(const hostscript::ScriptDefinitions& defs, IQLXImportPolicy* policy)
      : fDefs(defs), fPolicy(policy) {}

  // Creates `object` under `parent`; `created` receives it (also when a later step fails).
  std::optional<Failure> Create(IScript* parent, const ReadObject& object, InterfacePtr<IScript>* created) {
    const ScriptID parentType = parent->GetObjectType(fClient.Context());
    const hostscript::ElementDef* element = fDefs.FindElement(parentType, object.type);
    // The parent's actual type decides what it may hold, so the same <Object> can be valid under
    // one parent and refused under another.
    if (!element || !element->canCreate)
      return Failure{kQLXMalformedSnippetError, At(object.offset) + "a " + TypeName(parentType) +
                                                    " cannot hold elements of type '" +
                                                    CodeText(object.type) + "'"};
    // The policy hears of the element before it exists, and before anything about it can fail.
    if (fPolicy) fPolicy->OnElementCreate(parent, QLXImportHelper{object.type, object.properties});
    hostscript::ScriptParameters parameters;
    // Marks the properties passed as creation parameters. They are not set again afterwards, which
    // would fail for the read-only ones among them.
    std::vector<bool> used(object.properties.size(), false);
    // Parameters follow the order of the definition, not that of the file. Properties that match
    // none are left for the loop after creation.
    for (const hostscript::ParameterDef& p : element->createParameters) {
      for (size_t i = 0; i < object.properties.size(); ++i) {
        if (object.properties[i].first != p.code) continue;
        parameters.emplace_back(p.code, object.properties[i].second);
        used[i] = true;
      }
    }
    const ScriptResult made = fClient.Create(parent, object.type, parameters);
    if (!made.ok())
      return Failure{made.code,
                     At(object.offset) + "the " + element->name + " cannot be made: " + made.message};
    *created = ScriptObjectOf(made.value);
    // A create call that reports success but yields no object still counts as a failure, since all
    // the steps below need the item.
    if (!*created) return Failure{kFailure, At(object.offset) + "the " + element->name + " was not made"};
    IScript* item = created->get();
    // Asked of the new item, because its type may be more specific than the collection's and so
    // have more properties.
    const ScriptID itemType = item->GetObjectType(fClient.Context());
    for (size_t i = 0; i < object.properties.size(); ++i) {
      if (used[i]) continue;
      const auto& [code, value] = object.properties[i];
      const hostscript::PropertyRoute route = fDefs.FindProperty(itemType, code);
      // An unknown or read-only property ends the import without asking the policy; only a refused
      // Set below can be waved through.
      if (!route.property || route.property->readOnly)
        return Failure{kQLXMalformedSnippetError, At(object.offset) + "a " + TypeName(itemType) +
                                                      " has no property '" + CodeText(code) + "' to set"};
      const ScriptResult set = fClient.Set(item, code, value);
      if (set.ok() || (fPolicy && fPolicy->ShouldContinueAfterRefusal(item, code, set.code))) continue;
      return Failure{set.code, At(object.offset) + "the " + TypeName(itemType) + "'s " +
                                   route.property->name + " cannot be set: " + set.message};
    }
    // Sent once the properties are set but before the children exist, so the policy sees a parent
    // complete before its first child.
    if (fPolicy) fPolicy->OnElementCreated(parent, item, 0);
    for (const ReadObject& child : object.children) {
      // Children are not reported to the caller. Only the roots are remembered for the clean-up in
      // ImportFromStream.
      InterfacePtr<IScript> made2;
      if (auto f = Create(item, child, &made2)) return f;
    }
    return std::nullopt;
  }

 private:
  std::string TypeName(ScriptID type) const {
    const hostscript::TypeDef* t = fDefs.FindType(type);
    return t ? t->name : "'" + CodeText(type) + "'";
  }

  const hostscript::ScriptDefinitions& fDefs;
  IQLXImportPolicy* fPolicy;
  ScriptClient fClient;
};

// Carries no state between calls except the last message. The three stream methods clear it at the
// start and fill it when they fail; the two property methods leave it alone.
class QLXSnippetManager final : public CQRUnknown<IQLXSnippetManager> {
 public:
  using CQRUnknown::CQRUnknown;

  // Builds the whole document in memory and writes it in one go, so an element that cannot be
  // written leaves the stream untouched. After OnExportBegin the policy gets exactly one of
  // OnExportEnd and OnExportAbort.
  ErrorCode ExportToStream(const std::vector<IScript*>& elements, IQLXExportPolicy* policy, IQRStream* stream,
                           int32) override {
    fLastMessage.clear();
    if (!stream || !stream->IsWriting()) return Fail({kInvalidParameterError, "no stream to write"});
    InterchangeScope interchange;
    // This shared pointer keeps the definitions alive for the writer, which holds only a reference
    // to them.
    const std::shared_ptr<const hostscript::ScriptDefinitions> defs = hostscript::CurrentScriptDefinitions();
    if (policy) policy->OnExportBegin(elements);
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    WideString type;
    // Instructions are added to the document ahead of the root, not inside it: Parse looks for
    // them only among the document's direct children.
    if (policy && policy->GetQLXType(&type)) {
      pugi::xml_node pi = doc.append_child(pugi::node_pi);
      pi.set_name(kTypeInstruction);
      pi.set_value(type.GetUTF8String().c_str());
    }
    // Only the first element is shown to the policy for this decision, which then holds for the
    // whole snippet.
    if (policy && !elements.empty() && policy->ShouldWriteConfigurationPIs(elements.front())) {
      std::vector<WideString> instructions;
      policy->GetConfigurationPIs(&instructions);
      for (const WideString& text : instructions) {
        pugi::xml_node pi = doc.append_child(pugi::node_pi);
        pi.set_name(Utf8(std::u16string(QLXCore::kNamespacePrefix)).c_str());
        pi.set_value(text.GetUTF8String().c_str());
      }
    }
    pugi::xml_node root = doc.append_child(kRootName);
    root.append_attribute("DOMVersion") = Utf8(std::u16string(QLXCore::kDOMVersion)).c_str();
    Writer writer(*defs, policy);
    for (IScript* element : elements) {
      if (!element) continue;
      // No collection lists a root here, so its own type is written and the null collection keeps
      // its read-only properties out.
      const ScriptID elementType = element->GetObjectType(ScriptInfo());
      if (auto f = writer.WriteObject(root, element, elementType, 0, nullptr)) {
        if (policy) policy->OnExportAbort();
        return Fail(*f);
      }
    }
    std::string text;
    struct StringWriter final : pugi::xml_writer {
      std::string* out;
      void write(const void* data, size_t size) override {
        // pugixml may deliver the text in several pieces, so each one is appended.
        out->append(static_cast<const char*>(data), size);
      }
    } sink;
    sink.out = &text;
    doc.save(sink, "  ", pugi::format_default, pugi::encoding_utf8);
    stream->XferBytes(text.data(), text.size());
    if (!stream->IsOk()) {
      if (policy) policy->OnExportAbort();
      return Fail({kFileWriteError, "the snippet could not be written: " + stream->GetFailureMessage()});
    }
    if (policy) policy->OnExportEnd();
    return kSuccess;
  }

  // Checks in turn the XML and its root, the type, the other instructions and the version, and
  // stops at the first refusal. Nothing is created, and each failure also becomes the global error
  // code through Refuse.
  ErrorCode ValidateStream(IQRStream* stream, IQLXImportValidation* validation) override {
    fLastMessage.clear();
    std::string bytes;
    if (auto f = ReadAll(stream, &bytes)) return Refuse(*f);
    ParsedSnippet snippet;
    if (auto f = Parse(bytes, false, &snippet)) {
      // A file that is no snippet at all names no type: the validation says what it makes of that.
      const ErrorCode e = validation ? validation->ValidateQLXType(WideString()) : kSuccess;
      // The validation's code takes precedence over the parser's, but the message remains the
      // parser's, since that says where the text went wrong.
      return Refuse({e != kSuccess ? e : f->code, f->message});
    }
    // Without a validation, well-formed XML with the right root element is enough.
    if (!validation) return kSuccess;
    if (ErrorCode e = validation->ValidateQLXType(WideString(snippet.qlxType)); e != kSuccess)
      return Refuse(
          {e, "the file is not a snippet of the kind wanted (its type is \"" + snippet.qlxType + "\")"});
    for (const auto& [target, data] : snippet.instructions) {
      if (ErrorCode e = validation->ValidateProcessingInstruction(WideString(target), WideString(data));
          e != kSuccess)
        return Refuse({e, "the file's instruction <?" + target + " " + data.substr(0, 80) + "?> is refused"});
    }
    if (ErrorCode e = validation->ValidateDOMVersion(WideString(snippet.domVersion)); e != kSuccess)
      return Refuse({e, "the file's version \"" + snippet.domVersion + "\" is not one this program reads"});
    return kSuccess;
  }

  // Reads and checks the whole tree before the policy is told or anything is created, so a
  // malformed file changes nothing. The type and the version are not examined here; that is
  // ValidateStream's part.
  ErrorCode ImportFromStream(IQRStream* stream, IScript* parent, IQLXImportPolicy* policy) override {
    fLastMessage.clear();
    if (!parent) return Fail({kInvalidParameterError, "nothing to import under"});
    std::string bytes;
    if (auto f = ReadAll(stream, &bytes)) return Fail(*f);
    ParsedSnippet snippet;
    if (auto f = Parse(bytes, true, &snippet)) return Fail(*f);
    InterchangeScope interchange;
    const std::shared_ptr<const hostscript::ScriptDefinitions> defs = hostscript::CurrentScriptDefinitions();
    if (policy) policy->OnImportBegin(parent);
    Importer importer(*defs, policy);
    std::vector<InterfacePtr<IScript>> made;
    std::optional<Failure> failure;
    for (const ReadObject& root : snippet.roots) {
      InterfacePtr<IScript> created;
      failure = importer.Create(parent, root, &created);
      // Runs before the failure is looked at: Create hands back a root even when a property or
      // child failed later, and that root must be deleted too.
      if (created) made.push_back(created);
      if (failure) break;
    }
    // Sent after a failure as well, and before the roots made so far are deleted.
    if (policy) policy->OnImportEnd();
    if (!failure) return kSuccess;
    // Nothing half-read stays: the roots made so far go again, last first.
    ScriptClient client;
    // Results of the deletions are ignored, so the caller gets the error that stopped the import
    // and not a later one.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      (void)client.Call(it->get(), ScriptCodes::kDeleteMethod);
    return Fail(*failure);
  }

  std::string GetLastMessage() const override { return fLastMessage; }

  // `*out` changes only on success and may be null when just the error code is wanted. The error
  // text of the result is not kept as the last message.
  ErrorCode GetElementProperty(IScript* element, ScriptID property, ScriptData* out) override {
    const ScriptResult r = ScriptClient().Get(element, property);
    if (r.ok() && out) *out = r.value;
    return r.code;
  }

  ErrorCode SetElementProperty(IScript* element, ScriptID property, const ScriptData& value) override {
    return ScriptClient().Set(element, property, value).code;
  }

 private:
  // For export and import: records the message and returns the code but, unlike Refuse, leaves the
  // global error code alone.
  ErrorCode Fail(const Failure& f) {
    fLastMessage = f.message;
    return f.code;
  }
  // A refusal of the validation is also the global error code, so that a caller that reads only
  // the global code sees it.
  ErrorCode Refuse(const Failure& f) {
    fLastMessage = f.message;
    ErrorUtils::QRSetGlobalErrorCode(f.code);
    return f.code;
  }

  // Empty after a stream call that succeeded.
  std::string fLastMessage;
};

// Registers the manager's implementation and adds it to the session boss under its interface ID,
// which is where callers query for it.
void DefineInterchangeClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<QLXSnippetManager>(
      kQLXSnippetManagerImpl, "kQLXSnippetManagerImpl"));
  set.addIns.push_back({kSessionBoss, {{kQLXSnippetManagerIID, kQLXSnippetManagerImpl}}});
}

const hostkernel::HostDefinitions gInterchangeDefinitions{"interchange", &DefineInterchangeClasses};

}  // namespace

ErrorCode CQLXImportValidation::ValidateDOMVersion(const WideString& version) {
  // Only the exact text passes, with no ordering of versions. ExportToStream writes the same
  // constant, so its own snippets meet this check.
  return version.Units() == QLXCore::kDOMVersion ? kSuccess : kQLXMalformedSnippetError;
}
