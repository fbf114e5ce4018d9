// Script values into ScriptData, and the engine's encoding of text.
#include "script/JsValue.h"

#include <cmath>
#include <limits>

namespace hostscript {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// True for bytes of the form 10xxxxxx, such as 0xA9. A zero byte fails, so the zero that
// DecodeFromEngine reads past the end counts as a missing continuation.
bool IsContinuation(uint8 b) { return (b & 0xC0) == 0x80; }

std::string Utf8(const std::u16string& units) { return Utf16ToUtf8(units); }

}  // namespace

// Surrogates are deliberately not paired: the units D83D DE00 become the six bytes ED A0 BD ED B8
// 80, where standard UTF-8 has four. A zero unit becomes a zero byte, so the length must come from
// out and not from a terminator.
void EncodeForEngine(std::u16string_view units, std::string* out) {
  out->clear();
  out->reserve(units.size());
  for (char16_t u : units) {
    if (u < 0x80) {
      out->push_back(char(u));
    } else if (u < 0x800) {
      out->push_back(char(0xC0 | (u >> 6)));
      out->push_back(char(0x80 | (u & 0x3F)));
    } else {
      out->push_back(char(0xE0 | (u >> 12)));
      out->push_back(char(0x80 | ((u >> 6) & 0x3F)));
      out->push_back(char(0x80 | (u & 0x3F)));
    }
  }
}

std::u16string DecodeFromEngine(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = uint8(bytes[i]);
    // Past the end this yields zero, so a sequence cut short at the end of the text falls through
    // to the replacement branch without reading out of bounds.
    auto at = [&](size_t k) { return i + k < bytes.size() ? uint8(bytes[i + k]) : uint8(0); };
    if (b0 < 0x80) {
      out.push_back(char16_t(b0));
      i += 1;
    } else if ((b0 & 0xE0) == 0xC0 && IsContinuation(at(1))) {
      out.push_back(char16_t(((b0 & 0x1F) << 6) | (at(1) & 0x3F)));
      i += 2;
    } else if ((b0 & 0xF0) == 0xE0 && IsContinuation(at(1)) && IsContinuation(at(2))) {
      // A surrogate value is let through, since EncodeForEngine writes surrogates this way: ED A0
      // BD gives back D83D.
      out.push_back(char16_t(((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F)));
      i += 3;
    } else if ((b0 & 0xF8) == 0xF0 && IsContinuation(at(1)) && IsContinuation(at(2)) &&
               IsContinuation(at(3))) {
      const uint32 cp = (uint32(b0 & 0x07) << 18) | (uint32(at(1) & 0x3F) << 12) |
                        (uint32(at(2) & 0x3F) << 6) | uint32(at(3) & 0x3F);
      // The pair formula holds only in this range: below it the subtraction would wrap, above it
      // the first unit would leave the high surrogates. The four bytes together give one
      // replacement.
      if (cp < 0x10000 || cp > 0x10FFFF) {
        out.push_back(kReplacement);
      } else {
        // For 1F600 the offset is F600: its upper bits, 3D, give D83D and its lower ten, 200, give
        // DE00.
        out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      }
      i += 4;
    } else {
      out.push_back(kReplacement);
      // Only the lead byte is skipped, so C3 41 gives a replacement and then the letter A.
      i += 1;
    }
  }
  return out;
}

// The declared kind affects only strings at the top level; list items and record values are
// converted recursively with kAny, so their strings stay strings.
std::optional<ScriptData> ToScriptData(const JsValue& value, ValueKind kind, const ScriptDefinitions& defs,
                                       std::string* why) {
  switch (value.kind) {
    case JsValue::Kind::kUndefined:
      return ScriptData();
    case JsValue::Kind::kNull:
      return ScriptData::Object(nullptr);
    case JsValue::Kind::kBoolean:
      return ScriptData::Boolean(value.boolean);
    case JsValue::Kind::kNumber: {
      const double n = value.number;
      const bool whole = std::isfinite(n) && std::trunc(n) == n && !(n == 0 && std::signbit(n));
      // The range is tested before the cast, which is undefined for a double that does not fit:
      // 2147483647 becomes an integer, 2147483648 a real.
      if (whole && n >= double(std::numeric_limits<int32>::min()) &&
          n <= double(std::numeric_limits<int32>::max()))
        return ScriptData::Int32(int32(n));
      return ScriptData::Real(n);
    }
    case JsValue::Kind::kString: {
      if (kind == ValueKind::kEnumeration) {
        const std::string text = Utf8(value.text);
        // The code is tried before the name, so a text that CodeFromText accepts is not looked up
        // as a name. A text that is neither goes on as a plain string.
        if (std::optional<ScriptID> code = CodeFromText(text)) return ScriptData::Enumeration(*code);
        if (std::optional<ScriptID> code = defs.FindEnumerationByName(text))
          return ScriptData::Enumeration(*code);
      }
      // An empty string stays a string even where a file is declared.
      if (kind == ValueKind::kFile && !value.text.empty()) {
        QLFile f;
        f.SetTString(value.text);
        return ScriptData::File(f);
      }
      return ScriptData::String(QRString(value.text));
    }
    case JsValue::Kind::kFile: {
      QLFile f;
      f.SetTString(value.text);
      return ScriptData::File(f);
    }
    case JsValue::Kind::kEnumeration: {
      std::optional<ScriptID> code = CodeFromText(Utf8(value.text));
      if (!code) {
        *why = "an enumeration needs a code of four characters";
        return std::nullopt;
      }
      return ScriptData::Enumeration(*code);
    }
    case JsValue::Kind::kObject:
      return ScriptData::Object(value.object);
    case JsValue::Kind::kList: {
      ScriptData::List items;
      items.reserve(value.items.size());
      for (const JsValue& item : value.items) {
        std::optional<ScriptData> d = ToScriptData(item, ValueKind::kAny, defs, why);
        // One bad item fails the whole list, and the inner call has already written the reason.
        if (!d) return std::nullopt;
        items.push_back(std::move(*d));
      }
      return ScriptData::ListOf(std::move(items));
    }
    case JsValue::Kind::kRecord: {
      ScriptData::Record properties;
      // The shorter of the two vectors sets the length: three items with two keys give two
      // properties.
      for (size_t i = 0; i < value.items.size() && i < value.keys.size(); ++i) {
        const std::string key = Utf8(value.keys[i]);
        std::optional<ScriptID> code = CodeFromText(key);
        if (!code) {
          *why = "the record key \"" + key + "\" is not a code of four characters";
          return std::nullopt;
        }
        std::optional<ScriptData> d = ToScriptData(value.items[i], ValueKind::kAny, defs, why);
        if (!d) return std::nullopt;
        properties.emplace_back(*code, std::move(*d));
      }
      return ScriptData::RecordOf(std::move(properties));
    }
  }
  *why = "the value cannot be passed to the host";
  // Each case above returns, so only a kind outside the enumerators gets here.
  return std::nullopt;
}

}  // namespace hostscript
