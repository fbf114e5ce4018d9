// Reading JSON text for the host's file readers (books; documents when their fast reader refuses a
// text, to say where and why): the text becomes a JSON value, but a key given twice in one object and
// a number a double cannot hold are faults with their place, where the library would keep the last
// key silently or throw.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostjson {

// One step from a value to a member: an object key or an array index.
struct Step {
  bool isIndex = false;
  size_t index = 0;
  std::string key;
};
using Path = std::vector<Step>;

struct ParseFault {
  enum class Kind {
    kSyntax,        // not JSON; `what` is the reader's text with line and column
    kDuplicateKey,  // `path` names the key given twice
    kNumberRange,   // `path` names the number
    kNesting,       // `path` names the value that nests too deeply
  };
  Kind kind = Kind::kSyntax;
  Path path;  // where the fault lies; empty for the top and for syntax faults
  std::string what;
  size_t byte = 0;  // the offset in the text where reading stopped
};

// Reads the whole of `text` into `out`, or with a nil `out` only checks it. On a fault `out` is null
// and the fault is answered. Whole numbers must fit 64 bits, and values nest at most 1024 levels. Quoted
// text in `what` (the token a syntax fault stopped at, a number) is a short excerpt with control
// characters escaped, so a huge or hostile input cannot make a huge or hostile message.
std::optional<ParseFault> Parse(std::string_view text, nlohmann::json* out);

// The path as a JSON pointer ("/spreads/0/items"); the top is "/". Keys are escaped as pointers
// want (~0, ~1) and cut to a short excerpt with control characters escaped; a path of more than 32
// steps ends in "/...".
std::string PointerText(const Path& path);
// A key as it goes into a pointer: escaped and cut as PointerText does.
std::string PointerKey(std::string_view key);

}  // namespace hostjson
