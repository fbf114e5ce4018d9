// Finding object and cross-reference streams in a PDF's bytes and decoding them with a cap.
#include "placed/PdfStreamGuard.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "placed/PdfLexer.h"

namespace hostplaced {
namespace {

using pdf::Lexer;
using pdf::Object;

// Where a stream's data ends: its /Length when that is a direct number that lands on "endstream",
// else the first "endstream" after the data.
size_t StreamEnd(const std::vector<uint8>& bytes, size_t start, const Object& dict) {
  static const char kEnd[] = "endstream";
  const size_t endLen = sizeof kEnd - 1;
  const Object* length = dict.Find("Length");
  if (length && length->IsNumber() && length->integer && length->number >= 0 &&
      length->number <= double(bytes.size() - start)) {
    size_t at = start + size_t(length->number);
    size_t probe = at;
    while (probe < bytes.size() && Lexer::IsWhite(bytes[probe]) && probe < at + 4) ++probe;
    if (probe + endLen <= bytes.size() && std::memcmp(bytes.data() + probe, kEnd, endLen) == 0) return at;
  }
  const uint8* found = std::search(bytes.data() + start, bytes.data() + bytes.size(), kEnd, kEnd + endLen);
  return size_t(found - bytes.data());
}

bool IsGuarded(const Object& dict) {
  const Object* type = dict.Find("Type");
  if (type && type->type == Object::Type::kRef) return true;
  if (type && (type->IsName("ObjStm") || type->IsName("XRef"))) return true;
  // An object stream's and a cross-reference stream's own keys, in case the type is damaged.
  return (dict.Find("N") && dict.Find("First")) || dict.Find("W");
}

bool DecodeAsciiHex(const std::vector<uint8>& in, std::vector<uint8>* out) {
  out->clear();
  int high = -1;
  for (uint8 c : in) {
    if (c == '>') break;
    if (Lexer::IsWhite(c)) continue;
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      out->push_back(uint8(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) out->push_back(uint8(high * 16));
  return true;
}

bool DecodeAscii85(const std::vector<uint8>& in, std::vector<uint8>* out) {
  out->clear();
  uint32 tuple = 0;
  int count = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const uint8 c = in[i];
    if (Lexer::IsWhite(c)) continue;
    if (c == '~') break;
    if (c == 'z' && count == 0) {
      out->insert(out->end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') return false;
    tuple = tuple * 85 + uint32(c - '!');
    if (++count == 5) {
      for (int k = 3; k >= 0; --k) out->push_back(uint8(tuple >> (8 * k)));
      tuple = 0;
      count = 0;
    }
  }
  if (count > 1) {
    for (int k = count; k < 5; ++k) tuple = tuple * 85 + 84;
    for (int k = 3; k >= 4 - (count - 1); --k) out->push_back(uint8(tuple >> (8 * k)));
  }
  return true;
}

// Inflates `in` into `out` with at most `cap` bytes; false when the cap is reached. Damaged data
// ends the output where it fails (qpdf then fails on it too).
bool Inflate(const std::vector<uint8>& in, uint64 cap, std::vector<uint8>* out) {
  out->clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return true;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
  uint8 chunk[1 << 16];
  bool within = true;
  for (;;) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int r = inflate(&z, Z_NO_FLUSH);
    const size_t got = sizeof chunk - z.avail_out;
    if (out->size() + got > cap) {
      within = false;
      break;
    }
    out->insert(out->end(), chunk, chunk + got);
    if (r != Z_OK || (got == 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  return within;
}

struct Guard {
  const std::vector<uint8>& bytes;
  std::string* reason;
  uint64 total = 0;
  bool encrypted = false;
  bool objectStreams = false;

  bool Fail(const std::string& why) {
    if (reason) *reason = why;
    return false;
  }

  bool Check(const Object& dict, size_t start, size_t end) {
    // Cross-reference streams are never encrypted; object streams are, in an encrypted file.
    if (!dict.Find("W")) objectStreams = true;
    std::vector<std::string> filters;
    if (const Object* f = dict.Find("Filter")) {
      if (f->IsName()) {
        filters.push_back(f->text);
      } else if (f->type == Object::Type::kArray) {
        for (const Object& item : f->items) {
          if (!item.IsName()) return Fail("an object stream's filters are not written in its dictionary");
          filters.push_back(item.text);
        }
      } else if (f->type != Object::Type::kNull) {
        return Fail("an object stream's filters are not written in its dictionary");
      }
    }
    std::vector<uint8> data(bytes.begin() + long(start), bytes.begin() + long(end)), next;
    for (const std::string& filter : filters) {
      bool ok = true;
      if (filter == "FlateDecode" || filter == "Fl") {
        ok = Inflate(data, kMaxObjectStreamBytes, &next);
        if (!ok)
          return Fail("an object stream inflates beyond " + std::to_string(kMaxObjectStreamBytes >> 20) +
                      " MiB (an object-stream bomb)");
      } else if (filter == "ASCIIHexDecode" || filter == "AHx") {
        ok = DecodeAsciiHex(data, &next);
      } else if (filter == "ASCII85Decode" || filter == "A85") {
        ok = DecodeAscii85(data, &next);
      } else {
        return Fail("an object stream uses the " + filter + " filter, which is not read in object streams");
      }
      if (!ok) break;  // damaged data: qpdf reports it
      data.swap(next);
    }
    total += data.size();
    if (data.size() > kMaxObjectStreamBytes || total > kMaxObjectStreamTotal)
      return Fail("the object streams hold more than " + std::to_string(kMaxObjectStreamTotal >> 20) +
                  " MiB decoded");
    return true;
  }

  bool Run() {
    Lexer lex(bytes.data(), bytes.size(), true);
    Object dict;
    bool haveDict = false;
    for (;;) {
      Object o = lex.Next();
      if (o.type == Object::Type::kEnd) break;
      if (o.type == Object::Type::kDict) {
        if (o.Find("Encrypt")) encrypted = true;
        dict = std::move(o);
        haveDict = true;
        continue;
      }
      if (o.IsKeyword("stream") && haveDict) {
        size_t start = lex.Position();
        if (start < bytes.size() && bytes[start] == '\r') ++start;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
        const size_t end = StreamEnd(bytes, start, dict);
        if (IsGuarded(dict) && !Check(dict, start, end)) return false;
        lex.Seek(end);
      }
      haveDict = false;
    }
    if (encrypted && objectStreams)
      return Fail("an encrypted PDF that keeps its objects in object streams is not read");
    return true;
  }
};

}  // namespace

bool CheckObjectStreams(const std::vector<uint8>& bytes, std::string* reason) {
  Guard g{bytes, reason};
  return g.Run();
}

}  // namespace hostplaced
