// The flat JSON tree: simdjson reads the text, and the values are laid out breadth first so that the
// members of each container stand side by side (indexing is direct, a lookup walks a few keys).
#include "document/FlatJson.h"

#include "base/HugePages.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace hostjson {
namespace {

using Element = simdjson::dom::element;

// Objects up to this size are searched for a repeated key pair by pair; larger ones are sorted.
constexpr size_t kPairwiseKeyCheck = 16;
constexpr size_t kMaxKeyLength = (size_t(1) << 28) - 1;

// The values of the tree under `e`, itself included: the array is made at its size once.
size_t CountValues(const Element& e) {
  size_t n = 1;
  simdjson::dom::array array;
  simdjson::dom::object object;
  if (e.get(array) == simdjson::SUCCESS) {
    for (Element child : array) n += CountValues(child);
  } else if (e.get(object) == simdjson::SUCCESS) {
    for (auto [key, child] : object) n += CountValues(child);
  }
  return n;
}

bool HasRepeatedKey(const FlatJson::Value& object, std::vector<std::string_view>& keys) {
  if (object.size() < 2) return false;
  keys.clear();
  for (const auto& member : object.items()) keys.push_back(member.key);
  if (keys.size() <= kPairwiseKeyCheck) {
    for (size_t i = 1; i < keys.size(); ++i)
      for (size_t k = 0; k < i; ++k)
        if (keys[i] == keys[k]) return true;
    return false;
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

}  // namespace

struct FlatJson::Parser {
  simdjson::dom::parser parser;
};

FlatJson::FlatJson() : fParser(std::make_unique<Parser>()) {}
FlatJson::~FlatJson() = default;

static_assert(simdjson::SIMDJSON_PADDING <= FlatJson::kReadAhead);

bool FlatJson::Parse(std::string_view text, size_t readableAfter) {
  fValues.clear();
  Element root;
  // simdjson reads past the end in blocks: without room there, the text is copied into a padded
  // buffer of the parser's.
  const bool padded = readableAfter >= kReadAhead;
  if (fParser->parser.parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS) return false;

  // Breadth first: a container's members are appended together when its turn comes, into an array
  // made at its final size, so that pointers to members hold from the start. simdjson nests at most
  // 1024 levels deep, so the count may recurse.
  fValues.reserve(CountValues(root));
  hostbase::AdviseHugePages(fValues.data(), fValues.capacity() * sizeof(Value));
  std::vector<std::pair<size_t, Element>> containers;
  size_t next = 0;
  std::vector<std::string_view> keys;
  auto fill = [&](Value& v, const Element& e) -> bool {
    switch (e.type()) {
      case simdjson::dom::element_type::ARRAY:
        v.fType = Value::Type::kArray;
        return true;
      case simdjson::dom::element_type::OBJECT:
        v.fType = Value::Type::kObject;
        return true;
      case simdjson::dom::element_type::INT64: {
        int64_t i = 0;
        if (e.get(i) != simdjson::SUCCESS) return false;
        if (i < 0) {
          v.fType = Value::Type::kNegative;
          v.fInteger = i;
        } else {
          v.fType = Value::Type::kUnsigned;
          v.fUnsigned = uint64_t(i);
        }
        return true;
      }
      case simdjson::dom::element_type::UINT64:
        v.fType = Value::Type::kUnsigned;
        return e.get(v.fUnsigned) == simdjson::SUCCESS;
      case simdjson::dom::element_type::DOUBLE:
        v.fType = Value::Type::kDouble;
        return e.get(v.fDouble) == simdjson::SUCCESS;
      case simdjson::dom::element_type::STRING: {
        std::string_view s;
        if (e.get(s) != simdjson::SUCCESS) return false;
        if (s.size() > std::numeric_limits<uint32_t>::max()) return false;
        v.fType = Value::Type::kString;
        v.fText = s.data();
        v.fCount = uint32_t(s.size());
        return true;
      }
      case simdjson::dom::element_type::BOOL:
        v.fType = Value::Type::kBool;
        return e.get(v.fBool) == simdjson::SUCCESS;
      case simdjson::dom::element_type::NULL_VALUE:
        v.fType = Value::Type::kNull;
        return true;
    }
    return false;
  };
  fValues.emplace_back();
  if (!fill(fValues.back(), root)) return false;
  if (fValues.back().IsContainer()) containers.emplace_back(0, root);
  for (; next < containers.size(); ++next) {
    const auto [index, element] = containers[next];
    const size_t first = fValues.size();
    if (fValues[index].fType == Value::Type::kArray) {
      simdjson::dom::array array;
      if (element.get(array) != simdjson::SUCCESS) return false;
      for (Element child : array) {
        fValues.emplace_back();
        if (!fill(fValues.back(), child)) return false;
        if (fValues.back().IsContainer()) containers.emplace_back(fValues.size() - 1, child);
      }
    } else {
      simdjson::dom::object object;
      if (element.get(object) != simdjson::SUCCESS) return false;
      for (auto [key, child] : object) {
        if (key.size() > kMaxKeyLength) return false;
        fValues.emplace_back();
        Value& v = fValues.back();
        if (!fill(v, child)) return false;
        v.fKey = key.data();
        v.fKeyLength = uint32_t(key.size());
        if (v.IsContainer()) containers.emplace_back(fValues.size() - 1, child);
      }
    }
    const size_t count = fValues.size() - first;
    if (count > std::numeric_limits<uint32_t>::max()) return false;
    Value& container = fValues[index];
    container.fCount = uint32_t(count);
    container.fChildren = fValues.data() + first;
    if (container.is_object() && HasRepeatedKey(container, keys)) return false;
  }
  return true;
}

const FlatJson::Value* FlatJson::Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  // Keys are short and mostly told apart by their length or first letter.
  for (const Value* m = fChildren; m != fChildren + fCount; ++m)
    if (m->fKeyLength == key.size() && (key.empty() || (m->fKey[0] == key[0] && m->Key() == key))) return m;
  return nullptr;
}

template <>
double FlatJson::Value::get<double>() const {
  switch (fType) {
    case Type::kNegative:
      return double(fInteger);
    case Type::kUnsigned:
      return double(fUnsigned);
    case Type::kDouble:
      return fDouble;
    default:
      return 0;
  }
}

template <>
int64_t FlatJson::Value::get<int64_t>() const {
  switch (fType) {
    case Type::kNegative:
      return fInteger;
    case Type::kUnsigned:
      return int64_t(fUnsigned);
    case Type::kDouble:
      // A cast of a double out of range is undefined; the reader asks integers only of integers.
      if (fDouble >= -9.2e18 && fDouble <= 9.2e18) return int64_t(fDouble);
      return 0;
    default:
      return 0;
  }
}

template <>
uint64_t FlatJson::Value::get<uint64_t>() const {
  switch (fType) {
    case Type::kNegative:
      return uint64_t(fInteger);
    case Type::kUnsigned:
      return fUnsigned;
    case Type::kDouble:
      if (fDouble >= 0 && fDouble <= 1.8e19) return uint64_t(fDouble);
      return 0;
    default:
      return 0;
  }
}

std::string FlatJson::Value::dump() const {
  switch (fType) {
    case Type::kNull:
      return "null";
    case Type::kBool:
      return fBool ? "true" : "false";
    case Type::kNegative:
      return nlohmann::json(fInteger).dump();
    case Type::kUnsigned:
      return nlohmann::json(fUnsigned).dump();
    case Type::kDouble:
      return nlohmann::json(fDouble).dump();
    case Type::kString:
      return nlohmann::json(std::string(Text())).dump();
    case Type::kArray:
      return "[...]";
    case Type::kObject:
      return "{...}";
  }
  return {};
}

}  // namespace hostjson
