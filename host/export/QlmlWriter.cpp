// JSON to QLML: objects become elements with one child per member, arrays elements of <item>
// children, scalars elements with a type and their text.
#include "export/QlmlWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace hostexport {
namespace {

constexpr const char* kQlmlVersion = "1";
// Deeper structures than this are refused: the writer recurses once per level.
constexpr int kMaxDepth = 200;

// XML 1.0 can't hold these control characters, not even as character references, so such text is
// stored in JSON's escaped form.
bool NeedsEscape(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

class Converter {
 public:
  // Adds one element for the value and calls itself for members and items. A key that can't be an
  // element name moves into an attribute: "a b" with value 5 gives <member name="a b"
  // type="number">5</member>. WriteQlml starts at depth 1, so 200 levels pass and the next is
  // refused. On false the tree is left half built.
  bool Add(pugi::xml_node parent, const std::string& key, const nlohmann::json& value, int depth) {
    if (depth > kMaxDepth) return false;
    pugi::xml_node node;
    if (IsPlainXmlName(key)) {
      node = parent.append_child(key.c_str());
    } else {
      node = parent.append_child("member");
      node.append_attribute("name") = NeedsEscape(key) ? nlohmann::json(key).dump().c_str() : key.c_str();
      if (NeedsEscape(key)) node.append_attribute("escaped") = "json";
    }
    switch (value.type()) {
      case nlohmann::json::value_t::object:
        node.append_attribute("type") = "object";
        for (auto it = value.begin(); it != value.end(); ++it) {
          if (!Add(node, it.key(), it.value(), depth + 1)) return false;
        }
        return true;
      case nlohmann::json::value_t::array:
        node.append_attribute("type") = "array";
        for (const auto& item : value) {
          if (!Add(node, "item", item, depth + 1)) return false;
        }
        return true;
      case nlohmann::json::value_t::string: {
        node.append_attribute("type") = "string";
        const std::string& s = value.get_ref<const std::string&>();
        if (NeedsEscape(s)) {
          node.append_attribute("escaped") = "json";
          const std::string quoted = nlohmann::json(s).dump();
          node.text().set(quoted.substr(1, quoted.size() - 2).c_str());
        } else {
          node.text().set(s.c_str());
        }
        return true;
      }
      case nlohmann::json::value_t::boolean:
        node.append_attribute("type") = "boolean";
        node.text().set(value.get<bool>() ? "true" : "false");
        return true;
      case nlohmann::json::value_t::null:
        node.append_attribute("type") = "null";
        return true;
      // From parsed text, numbers are what is left here: signed, unsigned and floating.
      default:
        node.append_attribute("type") = "number";
        node.text().set(value.dump().c_str());
        return true;
    }
  }
};

}  // namespace

// Accepts a narrower set than XML does, and refuses names that begin with "xml" in either case,
// which XML reserves. "item-2" passes; "1st" and "XmlData" don't.
bool IsPlainXmlName(const std::string& name) {
  if (name.empty()) return false;
  const unsigned char first = name[0];
  if (!(std::isalpha(first) || first == '_')) return false;
  if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l')
    return false;
  for (unsigned char c : name) {
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

bool WriteQlml(const std::string& documentJson, const std::filesystem::path& file,
               const std::function<bool(double)>& progress, std::string* why) {
  // With exceptions turned off, bad JSON gives a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(documentJson, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *why = file.filename().string() + ": the document's description could not be read";
    return false;
  }
  pugi::xml_document xml;
  pugi::xml_node decl = xml.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = xml.append_child("qlml");
  root.append_attribute("version") = kQlmlVersion;
  pugi::xml_node body = root.append_child("document");
  body.append_attribute("type") = "object";
  Converter converter;
  // The extra step stands for saving: 4 members report 0.2 to 0.8.
  const double total = double(doc.size()) + 1;
  double done = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!converter.Add(body, it.key(), it.value(), 1)) {
      *why = file.filename().string() + ": the document is nested too deeply to export";
      return false;
    }
    if (progress && !progress(++done / total)) {
      why->clear();
      return false;
    }
  }
  // Opened after the conversion, so a refusal or a stop above leaves no file behind.
  std::FILE* out = std::fopen(file.c_str(), "wbx");
  if (!out) {
    *why = file.string() + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  struct FileWriter : pugi::xml_writer {
    std::FILE* f;
    bool ok = true;
    // Once a write fails, `ok` stays false and later chunks are skipped.
    void write(const void* data, size_t size) override { ok = ok && std::fwrite(data, 1, size, f) == size; }
  } writer;
  writer.f = out;
  // The flag suppresses just pugixml's default declaration; the one added to the tree above is
  // still written.
  xml.save(writer, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  const bool flushed = std::fflush(out) == 0 && writer.ok;
  // fclose stands first so that it runs even when the flush has failed.
  if (std::fclose(out) != 0 || !flushed) {
    *why = file.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace hostexport
