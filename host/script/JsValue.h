// A script value read out of the engine, before it becomes a ScriptData (and the encoding of text
// between the engine and the host). The engine keeps strings in an extended UTF-8 in which every
// UTF-16 unit, a lone surrogate too, is its own sequence; the host keeps UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/IScript.h"
#include "host/ScriptData.h"
#include "script/ScriptDefinitions.h"

namespace hostscript {

struct JsValue {
  enum class Kind : uint8 {
    kUndefined,
    kNull,
    kBoolean,
    kNumber,
    kString,
    kList,
    kRecord,
    kObject,
    kFile,
    kEnumeration
  };
  Kind kind = Kind::kUndefined;
  bool boolean = false;
  double number = 0;
  // A string, a file's path or an enumeration's code.
  std::u16string text;
  // The elements of a list, the values of a record.
  std::vector<JsValue> items;
  // The keys of a record, one per item.
  std::vector<std::u16string> keys;
  // The script object of an object value, borrowed while the engine holds its wrapper.
  IScript* object = nullptr;
};

// UTF-16 as the engine keeps it: every unit its own sequence of one to three bytes.
void EncodeForEngine(std::u16string_view units, std::string* out);
// The engine's text as UTF-16: one- to three-byte sequences are units (a surrogate stays one);
// a four-byte sequence becomes a surrogate pair; a malformed byte becomes U+FFFD.
std::u16string DecodeFromEngine(std::string_view bytes);

// The ScriptData of a script value. `kind` is what the receiving property or parameter declares: a
// string given for an enumeration becomes one (its four-character code, or a name the definitions
// give), a string given for a file becomes a file. Numbers that are whole, within 32 bits and not
// -0 are 32-bit integers, every other number a real. Record keys must be four-character codes.
// Nullopt, with the reason, for a value the host cannot take.
std::optional<ScriptData> ToScriptData(const JsValue& value, ValueKind kind, const ScriptDefinitions& defs,
                                       std::string* why);

}  // namespace hostscript
