// Colour spaces, functions, shadings and fonts of a PDF read through qpdf.
#include "placed/PdfResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <qpdf/Pipeline.hh>
#include <stdexcept>

#include "placed/PdfLexer.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {
namespace pdf {

// Gives the default for anything that isn't a finite number, so callers need no check of their own
// for infinities or NaN.
double NumberOf(QPDFObjectHandle h, double dflt) {
  if (!h.isNumber()) return dflt;
  const double v = h.getNumericValue();
  return std::isfinite(v) ? v : dflt;
}

// Drops the leading slash; an empty result means the object was not a name.
std::string NameOf(QPDFObjectHandle h) { return h.isName() ? h.getName().substr(1) : std::string(); }

// All or nothing: one entry that isn't a number, a wrong count or a non-finite result gives the
// default matrix.
Matrix MatrixOf(QPDFObjectHandle h) {
  Matrix m;
  if (!h.isArray() || h.getArrayNItems() != 6) return m;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    if (!h.getArrayItem(i).isNumber()) return m;
    v[i] = NumberOf(h.getArrayItem(i), 0);
  }
  m = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return m.IsFinite() ? m : Matrix{};
}

namespace {

// Objects read while building one resource, far beyond any real file's.
constexpr uint64 kMaxVisits = 200000;
// Nesting limit for colour spaces and functions, which also ends cycles made of direct recursion.
constexpr int kMaxDepth = 8;
// A profile, a lookup table or a function's samples larger than this is not read.
constexpr uint64 kMaxSmallStreamBytes = uint64(4) << 20;
// Samples of an axial or radial shading's colours along its domain.
constexpr int kShadingStops = 17;

// An entry that isn't a number becomes 0 rather than being dropped, so the later entries keep
// their positions. Anything but an array gives an empty list, and entries beyond max are cut off.
std::vector<double> Numbers(QPDFObjectHandle h, size_t max = 64) {
  std::vector<double> out;
  if (!h.isArray()) return out;
  const int n = std::min(h.getArrayNItems(), int(max));
  for (int i = 0; i < n; ++i) out.push_back(NumberOf(h.getArrayItem(i), 0));
  return out;
}

// Functions and shadings may be streams or plain dictionaries; this reaches the keys of both.
QPDFObjectHandle DictOf(QPDFObjectHandle h) { return h.isStream() ? h.getDict() : h; }

// A pipeline that keeps at most `cap` bytes and then stops the stream by throwing.
struct CapReached : std::exception {};
// The end of a qpdf pipeline chain: there is no next stage, and the bytes land in a vector owned
// by the caller, which must outlive it.
class CappedBuffer final : public Pipeline {
 public:
  CappedBuffer(std::vector<uint8>* out, uint64 cap)
      : Pipeline("capped buffer", nullptr), fOut(out), fCap(cap) {}
  void write(unsigned char const* data, size_t len) override {
    // The min keeps the unsigned subtraction from wrapping if the vector already holds more than
    // the cap.
    const uint64 room = fCap - std::min<uint64>(fCap, fOut->size());
    // With a cap of 10 and 8 bytes held, a write of 5 keeps 2 and throws. Filling the cap exactly
    // is not capped.
    if (len > room) {
      fOut->insert(fOut->end(), data, data + room);
      fCapped = true;
      throw CapReached();
    }
    fOut->insert(fOut->end(), data, data + len);
  }
  void finish() override {}
  bool Capped() const { return fCapped; }

 private:
  std::vector<uint8>* fOut;
  uint64 fCap;
  bool fCapped = false;
};

// ---- Functions ----

std::vector<double> Clip(const std::vector<double>& in, const std::vector<double>& domain) {
  std::vector<double> out = in;
  // Each input is held to its own pair of limits. The min and max put a reversed pair in order,
  // which std::clamp requires, and an input without a pair passes unchanged.
  for (size_t i = 0; i < out.size() && 2 * i + 1 < domain.size(); ++i)
    out[i] = std::clamp(out[i], std::min(domain[2 * i], domain[2 * i + 1]),
                        std::max(domain[2 * i], domain[2 * i + 1]));
  return out;
}

// Same rule for outputs. An absent range is an empty vector and leaves the values as they are.
void ClipRange(std::vector<double>* out, const std::vector<double>& range) {
  for (size_t i = 0; i < out->size() && 2 * i + 1 < range.size(); ++i)
    (*out)[i] = std::clamp((*out)[i], std::min(range[2 * i], range[2 * i + 1]),
                           std::max(range[2 * i], range[2 * i + 1]));
}

// Interpolates from c0 to c1 by x to the power n: with c0 0, c1 1 and n 2, an input of 0.5 gives
// 0.25. Eval indexes c1 by the size of c0, so both must have equal length; FunctionOf checks that.
class ExponentialFunction final : public Function {
 public:
  std::vector<double> domain, range, c0, c1;
  double n = 1;
  bool Eval(const std::vector<double>& in, std::vector<double>* out) const override {
    if (in.empty()) return false;
    const double x = Clip(in, domain)[0];
    out->assign(c0.size(), 0);
    for (size_t i = 0; i < c0.size(); ++i) {
      // Zero to a negative power is infinite and a negative base with a fractional exponent is
      // NaN; both count as 0 here, which yields c0.
      const double p = std::pow(x, n);
      (*out)[i] = c0[i] + (std::isfinite(p) ? p : 0) * (c1[i] - c0[i]);
    }
    ClipRange(out, range);
    return true;
  }
};

// Splits the domain at the bounds and hands each interval to its own part. With domain [0 1],
// bounds [0.5] and encode [0 1 0 1], an input of 0.75 picks the second part and is passed on as
// 0.5.
class StitchingFunction final : public Function {
 public:
  std::vector<double> domain, range, bounds, encode;
  std::vector<FunctionPtr> parts;
  bool Eval(const std::vector<double>& in, std::vector<double>* out) const override {
    if (in.empty() || parts.empty() || domain.size() < 2) return false;
    const double x = Clip(in, domain)[0];
    // An input equal to a bound belongs to the interval above it.
    size_t k = 0;
    while (k < bounds.size() && x >= bounds[k]) ++k;
    // Keeps the index on an existing part whatever the number of bounds.
    if (k >= parts.size()) k = parts.size() - 1;
    const double lo = k == 0 ? domain[0] : bounds[k - 1];
    const double hi = k >= bounds.size() ? domain[1] : bounds[k];
    // An encode pair that is not given counts as 0 to 1.
    const double e0 = 2 * k < encode.size() ? encode[2 * k] : 0,
                 e1 = 2 * k + 1 < encode.size() ? encode[2 * k + 1] : 1;
    // An interval of no width would divide by zero, so it takes the start of its encode pair.
    const double t = hi == lo ? e0 : e0 + (x - lo) * (e1 - e0) / (hi - lo);
    if (!parts[k]->Eval({t}, out)) return false;
    ClipRange(out, range);
    return true;
  }
};

// A sampled function, interpolated linearly along its first input (the others take the nearest
// sample).
class SampledFunction final : public Function {
 public:
  std::vector<double> domain, range, encode, decode;
  std::vector<int32> size;
  int32 bits = 8;
  std::vector<uint8> data;
  // Reads one output of one grid point and maps it to the decode limits. The first input varies
  // fastest: with sizes 3 and 2, index (1, 1) is grid point 1 + 1 * 3 = 4.
  double Sample(const std::vector<int64>& index, int32 o) const {
    uint64 offset = 0, stride = 1;
    for (size_t i = 0; i < size.size(); ++i) {
      offset += uint64(index[i]) * stride;
      stride *= uint64(size[i]);
    }
    // Samples are packed without padding, so the position is counted in bits. Output 1 of grid
    // point 4, with 3 outputs of 8 bits, starts at bit (4 * 3 + 1) * 8 = 104.
    const uint64 bit = (offset * uint64(outputs) + uint64(o)) * uint64(bits);
    // A sample that runs past the data gives 0 and isn't decoded, so short data can't be read
    // beyond its end.
    if ((bit + uint64(bits) + 7) / 8 > data.size()) return 0;
    uint64 v = 0;
    for (int32 b = 0; b < bits; ++b) {
      const uint64 at = bit + uint64(b);
      // Bits come highest first, both within a byte and across bytes.
      v = v << 1 | ((data[at / 8] >> (7 - at % 8)) & 1);
    }
    // The largest value the sample can hold, 255 for 8 bits, so that it lands on the upper decode
    // limit.
    const double maxv = std::ldexp(1.0, bits) - 1;
    // Without a decode array the range serves instead. Its index is within bounds because
    // FunctionOf takes the number of outputs from the range.
    const double d0 = 2 * size_t(o) < decode.size() ? decode[2 * o] : range[2 * o];
    const double d1 = 2 * size_t(o) + 1 < decode.size() ? decode[2 * o + 1] : range[2 * o + 1];
    return d0 + double(v) * (d1 - d0) / maxv;
  }
  bool Eval(const std::vector<double>& in, std::vector<double>* out) const override {
    if (int32(in.size()) < inputs || size.size() != size_t(inputs)) return false;
    const std::vector<double> x = Clip(in, domain);
    std::vector<double> e(static_cast<size_t>(inputs));
    for (int32 i = 0; i < inputs; ++i) {
      // The domain holds a pair for each input, since FunctionOf derives the input count from its
      // length.
      const double d0 = domain[2 * i], d1 = domain[2 * i + 1];
      const double en0 = 2 * size_t(i) < encode.size() ? encode[2 * i] : 0;
      // The default encoding spreads the domain over the whole grid, from 0 to size - 1.
      const double en1 = 2 * size_t(i) + 1 < encode.size() ? encode[2 * i + 1] : size[i] - 1;
      e[i] = d1 == d0 ? en0 : en0 + (x[i] - d0) * (en1 - en0) / (d1 - d0);
      // Must come before the indices are formed: a wide encode pair could otherwise point outside
      // the grid.
      e[i] = std::clamp(e[i], 0.0, double(size[i] - 1));
    }
    std::vector<int64> lo(static_cast<size_t>(inputs)), hi;
    // Only the first input is floored for interpolation; the others are rounded to their nearest
    // sample.
    for (int32 i = 0; i < inputs; ++i) lo[i] = int64(i == 0 ? std::floor(e[0]) : std::round(e[i]));
    hi = lo;
    // At the last sample there is no upper neighbour, so both indices coincide and the weight t is
    // 0.
    hi[0] = std::min<int64>(lo[0] + 1, size[0] - 1);
    const double t = e[0] - double(lo[0]);
    out->assign(size_t(outputs), 0);
    // For a first coordinate of 2.25 this takes 0.75 of sample 2 and 0.25 of sample 3.
    for (int32 o = 0; o < outputs; ++o) (*out)[o] = Sample(lo, o) * (1 - t) + Sample(hi, o) * t;
    ClipRange(out, range);
    return true;
  }
};

// A PostScript calculator function: numbers and operators, with nested procedures for if and ifelse.
class CalculatorFunction final : public Function {
 public:
  // One step of a program. The kind decides which fields count: number for a constant, name for an
  // operator, and the nested lists for a condition.
  struct Op {
    enum class Kind : uint8 { kNumber, kOperator, kIf, kIfElse };
    Kind kind = Kind::kNumber;
    double number = 0;
    std::string name;
    std::vector<Op> a, b;  // the procedures of if and ifelse
  };
  std::vector<double> domain, range;
  std::vector<Op> program;

  // The stack starts with the clipped inputs. The results are the top values in stack order, and
  // anything left beneath them is ignored; too few values is a failure.
  bool Eval(const std::vector<double>& in, std::vector<double>* out) const override {
    std::vector<double> stack = Clip(in, domain);
    uint64 steps = 0;
    if (!Run(program, stack, steps)) return false;
    if (stack.size() < size_t(outputs)) return false;
    out->assign(stack.end() - outputs, stack.end());
    ClipRange(out, range);
    return true;
  }

 private:
  static constexpr size_t kMaxStack = 100;
  static constexpr uint64 kMaxSteps = 100000;

  // Works on the caller's stack and step count, so nested procedures share both and the step limit
  // holds for the evaluation as a whole.
  static bool Run(const std::vector<Op>& ops, std::vector<double>& s, uint64& steps) {
    for (const Op& op : ops) {
      if (++steps > kMaxSteps) return false;
      switch (op.kind) {
        case Op::Kind::kNumber:
          if (s.size() >= kMaxStack) return false;
          s.push_back(op.number);
          break;
        case Op::Kind::kIf: {
          if (s.empty()) return false;
          // There is no separate boolean type: comparisons push 1 or 0, and any value other than 0
          // is true.
          const bool c = s.back() != 0;
          s.pop_back();
          if (c && !Run(op.a, s, steps)) return false;
          break;
        }
        case Op::Kind::kIfElse: {
          if (s.empty()) return false;
          const bool c = s.back() != 0;
          s.pop_back();
          if (!Run(c ? op.a : op.b, s, steps)) return false;
          break;
        }
        case Op::Kind::kOperator:
          if (!Apply(op.name, s)) return false;
          break;
      }
    }
    return true;
  }

  // Runs one operator on the stack. False means too few operands, a full stack, an operand out of
  // range or an unknown name, and it makes the whole evaluation fail.
  static bool Apply(const std::string& n, std::vector<double>& s) {
    const auto need = [&](size_t k) { return s.size() >= k; };
    const auto pop = [&] {
      const double v = s.back();
      s.pop_back();
      return v;
    };
    // Turns a non-finite result into 0, so later operators don't meet infinities or NaN.
    const auto push = [&](double v) {
      if (s.size() >= kMaxStack) return false;
      s.push_back(std::isfinite(v) ? v : 0);
      return true;
    };
    static const char* const kUnary[] = {"abs", "neg", "ceiling", "floor", "round", "truncate", "sqrt",
                                         "sin", "cos", "ln",      "log",   "cvi",   "cvr",      "not"};
    for (const char* u : kUnary) {
      if (n != u) continue;
      if (!need(1)) return false;
      const double x = pop();
      // cvr has no branch below because each value is already a real, so r simply keeps x. Halves
      // round upward, so -2.5 gives -2, and sine and cosine take degrees.
      double r = x;
      if (n == "abs")
        r = std::fabs(x);
      else if (n == "neg")
        r = -x;
      else if (n == "ceiling")
        r = std::ceil(x);
      else if (n == "floor")
        r = std::floor(x);
      else if (n == "round")
        r = std::floor(x + 0.5);
      else if (n == "truncate" || n == "cvi")
        r = std::trunc(x);
      else if (n == "sqrt")
        r = x < 0 ? 0 : std::sqrt(x);
      else if (n == "sin")
        r = std::sin(x * M_PI / 180);
      else if (n == "cos")
        r = std::cos(x * M_PI / 180);
      else if (n == "ln")
        r = x > 0 ? std::log(x) : 0;
      else if (n == "log")
        r = x > 0 ? std::log10(x) : 0;
      else if (n == "not")
        r = x == 0 ? 1 : 0;
      return push(r);
    }
    static const char* const kBinary[] = {"add", "sub",  "mul", "div", "idiv", "mod",
                                          "exp", "atan", "eq",  "ne",  "gt",   "ge",
                                          "lt",  "le",   "and", "or",  "xor",  "bitshift"};
    for (const char* b : kBinary) {
      if (n != b) continue;
      if (!need(2)) return false;
      // The second operand is on top and must be popped first: "5 2 sub" gives y = 2, x = 5 and
      // the result 3.
      const double y = pop(), x = pop();
      double r = 0;
      if (n == "add")
        r = x + y;
      else if (n == "sub")
        r = x - y;
      else if (n == "mul")
        r = x * y;
      else if (n == "div")
        r = y == 0 ? 0 : x / y;
      else if (n == "idiv")
        r = std::trunc(y) == 0 ? 0 : std::trunc(std::trunc(x) / std::trunc(y));
      else if (n == "mod")
        r = std::trunc(y) == 0 ? 0 : std::fmod(std::trunc(x), std::trunc(y));
      else if (n == "exp")
        r = std::pow(x, y);
      else if (n == "atan") {
        // The angle is in degrees from 0 up to 360: "-1 0 atan" computes -90 and becomes 270.
        r = std::atan2(x, y) * 180 / M_PI;
        if (r < 0) r += 360;
      } else if (n == "eq")
        r = x == y;
      else if (n == "ne")
        r = x != y;
      else if (n == "gt")
        r = x > y;
      else if (n == "ge")
        r = x >= y;
      else if (n == "lt")
        r = x < y;
      else if (n == "le")
        r = x <= y;
      else if (n == "and")
        r = double(int64(x) & int64(y));
      else if (n == "or")
        r = double(int64(x) | int64(y));
      else if (n == "xor")
        r = double(int64(x) ^ int64(y));
      else if (n == "bitshift") {
        // A positive count shifts left and a negative one right: "1 3 bitshift" is 8 and "8 -2
        // bitshift" is 2. The count is limited because shifting by the full width of the type is
        // undefined.
        const int64 v = int64(x), k = std::clamp<int64>(int64(y), -62, 62);
        r = k >= 0 ? double(v << k) : double(v >> -k);
      }
      return push(r);
    }
    // The parser stores the boolean words as operators, and here they become 1 and 0.
    if (n == "true" || n == "false") return push(n == "true" ? 1 : 0);
    if (n == "pop") {
      if (!need(1)) return false;
      pop();
      return true;
    }
    if (n == "dup") return need(1) && push(s.back());
    if (n == "exch") {
      if (!need(2)) return false;
      std::swap(s[s.size() - 1], s[s.size() - 2]);
      return true;
    }
    if (n == "copy") {
      if (!need(1)) return false;
      // Repeats the top k values in order: "1 2 2 copy" leaves 1 2 1 2. The count itself is popped
      // before it is checked against the stack.
      const double k = pop();
      if (k < 0 || k > double(s.size()) || s.size() + size_t(k) > kMaxStack) return false;
      const size_t from = s.size() - size_t(k);
      for (size_t i = 0; i < size_t(k); ++i) s.push_back(s[from + i]);
      return true;
    }
    if (n == "index") {
      if (!need(1)) return false;
      // Counts from the top, with 0 being the top itself, after the operand has been removed: "7 8
      // 1 index" pushes 7.
      const double k = pop();
      if (k < 0 || k >= double(s.size())) return false;
      return push(s[s.size() - 1 - size_t(k)]);
    }
    if (n == "roll") {
      if (!need(2)) return false;
      // The shift is on top and the group size below it. "1 2 3 3 1 roll" gives j = 1 and k = 3
      // and leaves 3 1 2.
      const double j = pop(), k = pop();
      if (k < 0 || k > double(s.size())) return false;
      const size_t count = size_t(k);
      // An empty group must leave before the remainder below, which would divide by zero.
      if (count == 0) return true;
      int64 shift = int64(j) % int64(count);
      // A negative shift rolls the other way, which equals a positive one after adding the count:
      // -1 in a group of 3 is 2.
      if (shift < 0) shift += int64(count);
      std::rotate(s.end() - long(count), s.end() - long(shift), s.end());
      return true;
    }
    return false;  // an operator the language does not have
  }
};

// Reads one procedure up to and including its closing brace; the caller has already consumed the
// opening one. Operator names are not checked here, so an unknown one fails only when Apply meets
// it.
bool ParseCalculator(Lexer& lex, std::vector<CalculatorFunction::Op>* out, int depth) {
  if (depth > kMaxNesting) return false;
  for (;;) {
    Object t = lex.Next();
    // The input ended before the closing brace, or the token is malformed, so the program is
    // refused as a whole.
    if (t.type == Object::Type::kEnd || t.type == Object::Type::kError) return false;
    if (t.IsKeyword("}")) return true;
    if (out->size() > kMaxItems) return false;
    CalculatorFunction::Op op;
    if (t.IsKeyword("{")) {
      // A procedure is accepted only as part of a condition: "{ 1 } if" or "{ 1 } { 2 } ifelse".
      // The keyword follows its procedures, so they are held in a and b until it is read.
      std::vector<CalculatorFunction::Op> a, b;
      if (!ParseCalculator(lex, &a, depth + 1)) return false;
      Object next = lex.Next();
      if (next.IsKeyword("{")) {
        if (!ParseCalculator(lex, &b, depth + 1)) return false;
        Object kw = lex.Next();
        if (!kw.IsKeyword("ifelse")) return false;
        op.kind = CalculatorFunction::Op::Kind::kIfElse;
      } else if (next.IsKeyword("if")) {
        op.kind = CalculatorFunction::Op::Kind::kIf;
      } else {
        return false;
      }
      op.a = std::move(a);
      op.b = std::move(b);
    } else if (t.IsNumber()) {
      op.number = t.number;
    } else if (t.type == Object::Type::kKeyword || t.type == Object::Type::kBool) {
      op.kind = CalculatorFunction::Op::Kind::kOperator;
      // The lexer gives true and false as booleans; storing them by name lets Apply treat them
      // like other operators.
      op.name = t.type == Object::Type::kBool ? (t.boolean ? "true" : "false") : t.text;
    } else {
      return false;
    }
    out->push_back(std::move(op));
  }
}

// ---- Fonts ----

bool SubsetTag(const std::string& name) {
  // At least one character must follow the plus, so a bare tag is no subset name and the name left
  // after cutting is not empty.
  return name.size() > 7 && name[6] == '+' &&
         std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// An absent descriptor counts as not embedded.
bool HasFontFile(QPDFObjectHandle descriptor) {
  return descriptor.isDictionary() && (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
                                       descriptor.hasKey("/FontFile3"));
}

// Reads up to four bytes, highest first: the bytes 01 02 give 258. Four is what a uint32 can hold,
// and an empty string gives 0.
uint32 BytesValue(const std::string& s) {
  uint32 v = 0;
  for (unsigned char c : s.substr(0, 4)) v = v << 8 | c;
  return v;
}

// The code-space ranges of an embedded CMap: "<00> <80> begincodespacerange ... endcodespacerange".
std::vector<FontRuntime::Range> CodespaceOf(const std::vector<uint8>& cmap) {
  std::vector<FontRuntime::Range> out;
  Lexer lex(cmap.data(), cmap.size());
  // Strings count only between the begin and end keywords, because other parts of a CMap use
  // strings too.
  bool inside = false;
  std::vector<Object> pending;
  for (;;) {
    Object t = lex.Next();
    if (t.type == Object::Type::kEnd) break;
    if (t.IsKeyword("begincodespacerange")) {
      inside = true;
      pending.clear();
    } else if (t.IsKeyword("endcodespacerange")) {
      inside = false;
    } else if (inside && t.type == Object::Type::kString) {
      pending.push_back(std::move(t));
      // Two strings make one range, its low and then its high end.
      if (pending.size() == 2) {
        const std::string& lo = pending[0].text;
        const std::string& hi = pending[1].text;
        // Both ends need the same length of 1 to 4 bytes, as that length is the code length of the
        // range. Pairs that don't fit are dropped, and so is whatever exceeds 256 ranges.
        if (!lo.empty() && lo.size() == hi.size() && lo.size() <= 4 && out.size() < 256)
          out.push_back({int32(lo.size()), BytesValue(lo), BytesValue(hi)});
        pending.clear();
      }
    }
  }
  return out;
}

}  // namespace

// ---- FontRuntime ----

double FontRuntime::WidthOf(uint32 code) const {
  if (info && info->subtype == "Type0") {
    auto it = cidWidths.find(code);  // identity CMaps: the code is the CID
    // A composite font looks only at its CID widths, and codes not listed there share one default.
    return it == cidWidths.end() ? defaultCidWidth : it->second;
  }
  // Signed arithmetic lets a code below firstChar turn negative and miss the table. With firstChar
  // 32, code 65 is entry 33.
  const int64 i = int64(code) - firstChar;
  if (i >= 0 && i < int64(widths.size())) return widths[size_t(i)];
  return missingWidth;
}

// Reads one character code at pos and returns the position after it, at least one byte further, so
// a loop over the string moves on. Callers must stop at the end of the string, since even there
// the result is pos + 1.
size_t FontRuntime::NextCode(const std::string& s, size_t pos, uint32* code) const {
  const int32 fixed = info ? info->codeBytes : 1;
  if (!codespace.empty()) {
    // Tries the shorter lengths first and takes the first range that matches. With ranges 00 to 80
    // on one byte and 8140 to FEFE on two, the bytes 81 40 fail as a single byte and are read as
    // one code, 0x8140.
    for (int32 n = 1; n <= 4 && pos + size_t(n) <= s.size(); ++n) {
      const uint32 v = BytesValue(s.substr(pos, size_t(n)));
      for (const Range& r : codespace) {
        if (r.bytes == n && v >= r.low && v <= r.high) {
          *code = v;
          return pos + size_t(n);
        }
      }
    }
  }
  // When no range fits, the font's usual code length applies, cut to what is left of the string.
  const size_t n = std::min<size_t>(size_t(std::max(fixed, 1)), s.size() - pos);
  *code = BytesValue(s.substr(pos, n));
  return pos + std::max<size_t>(n, 1);
}

// ---- ResourceReader ----

SpacePtr ResourceReader::Device(Family f) {
  // The plain spaces are built once and shared by every user, so they must not be changed after
  // this.
  static const SpacePtr gray = [] {
    auto s = std::make_shared<ColorSpace>();
    s->family = Family::kDeviceGray;
    s->components = 1;
    return s;
  }();
  static const SpacePtr rgb = [] {
    auto s = std::make_shared<ColorSpace>();
    s->family = Family::kDeviceRGB;
    s->components = 3;
    return s;
  }();
  static const SpacePtr cmyk = [] {
    auto s = std::make_shared<ColorSpace>();
    s->family = Family::kDeviceCMYK;
    s->components = 4;
    return s;
  }();
  static const SpacePtr pattern = [] {
    auto s = std::make_shared<ColorSpace>();
    s->family = Family::kPattern;
    // A bare Pattern space takes no colour values, hence no components.
    s->components = 0;
    return s;
  }();
  switch (f) {
    case Family::kDeviceRGB:
      return rgb;
    case Family::kDeviceCMYK:
      return cmyk;
    case Family::kPattern:
      return pattern;
    // Any other family falls back to gray.
    default:
      return gray;
  }
}

// Fills out with the decoded bytes, up to the cap. Reaching the cap also returns true, so a caller
// that needs the complete data must check capped as well.
bool ResourceReader::ReadStream(QPDFObjectHandle stream, uint64 cap, qpdf_stream_decode_level_e level,
                                std::vector<uint8>* out, bool* capped) {
  out->clear();
  if (capped) *capped = false;
  if (!stream.isStream()) return false;
  CappedBuffer sink(out, cap);
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&sink, nullptr, 0, level, true, false);
  } catch (const CapReached&) {
    // The exception only stops the flow of data; the bytes gathered so far are the result.
    ok = true;
  } catch (const std::exception&) {
    ok = false;
  }
  if (capped) *capped = sink.Capped();
  // Asking the sink too makes a reached cap count as success even if qpdf dealt with the exception
  // on its own.
  return ok || sink.Capped();
}

// Builds a colour space from a name or an array and keeps the result by object number for indirect
// ones. A null result means it can't be used; what was not understood is noted through Skip, but
// reaching the depth or visit limit is silent.
SpacePtr ResourceReader::ColorSpaceOf(QPDFObjectHandle cs, QPDFObjectHandle resources, int depth) {
  if (depth > kMaxDepth || ++fVisits > kMaxVisits) return nullptr;
  try {
    if (cs.isName()) {
      const std::string n = NameOf(cs);
      // G, RGB and CMYK are the short names used by inline images.
      if (n == "DeviceGray" || n == "G") return Device(Family::kDeviceGray);
      if (n == "DeviceRGB" || n == "RGB") return Device(Family::kDeviceRGB);
      if (n == "DeviceCMYK" || n == "CMYK") return Device(Family::kDeviceCMYK);
      if (n == "Pattern") return Device(Family::kPattern);
      QPDFObjectHandle named =
          resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
      // The entry is resolved without resources, so a named space can't point to another resource
      // name, and a loop of names ends here.
      if (named.isDictionary() && named.hasKey(cs.getName()))
        return ColorSpaceOf(named.getKey(cs.getName()), QPDFObjectHandle(), depth + 1);
      Skip("ColorSpace " + n);
      return nullptr;
    }
    const bool indirect = cs.isIndirect();
    // Only indirect objects have a number to be found by; direct ones are built anew on each use.
    if (indirect) {
      auto it = fSpaces.find(cs.getObjGen());
      if (it != fSpaces.end()) return it->second;
      fSpaces[cs.getObjGen()] = nullptr;  // a space that names itself ends here
    }
    SpacePtr made;
    if (cs.isArray() && cs.getArrayNItems() >= 1 && cs.getArrayItem(0).isName()) {
      const std::string family = NameOf(cs.getArrayItem(0));
      const int n = cs.getArrayNItems();
      // Filled step by step, but handed out only once made points to it, so a half-read space is
      // dropped.
      auto s = std::make_shared<ColorSpace>();
      if (family == "CalGray" || family == "CalRGB" || family == "Lab") {
        s->family = family == "CalGray"  ? Family::kCalGray
                    : family == "CalRGB" ? Family::kCalRGB
                                         : Family::kLab;
        s->components = family == "CalGray" ? 1 : 3;
        QPDFObjectHandle d = n > 1 ? cs.getArrayItem(1) : QPDFObjectHandle();
        std::vector<double> wp = Numbers(d.isDictionary() ? d.getKey("/WhitePoint") : QPDFObjectHandle());
        // Copied only at the exact length, because the target is a fixed array; otherwise the
        // default white point stays.
        if (wp.size() == 3) std::copy(wp.begin(), wp.end(), s->whitePoint);
        std::vector<double> range = Numbers(d.isDictionary() ? d.getKey("/Range") : QPDFObjectHandle());
        if (family == "Lab" && range.size() == 4) std::copy(range.begin(), range.end(), s->range);
        made = s;
      } else if (family == "ICCBased" && n > 1 && cs.getArrayItem(1).isStream()) {
        QPDFObjectHandle stream = cs.getArrayItem(1);
        QPDFObjectHandle d = stream.getDict();
        const int32 comps = int32(NumberOf(d.getKey("/N"), 0));
        // ICC-based spaces are taken with 1, 3 or 4 components only; any other count leaves made
        // empty.
        if (comps == 1 || comps == 3 || comps == 4) {
          s->family = Family::kICCBased;
          s->components = comps;
          s->base = d.hasKey("/Alternate")
                        ? ColorSpaceOf(d.getKey("/Alternate"), QPDFObjectHandle(), depth + 1)
                        : nullptr;
          // The base must match the component count, as consumers fall back on it. With 4
          // components and a DeviceRGB alternate, DeviceCMYK is used instead.
          if (!s->base || s->base->components != comps)
            s->base = Device(comps == 1   ? Family::kDeviceGray
                             : comps == 3 ? Family::kDeviceRGB
                                          : Family::kDeviceCMYK);
          std::vector<uint8> profile;
          bool capped = false;
          // The profile is read only for its description. If it is too large or unreadable, the
          // space still works without one.
          if (ReadStream(stream, kMaxSmallStreamBytes, qpdf_dl_specialized, &profile, &capped) && !capped) {
            std::string why;
            if (auto icc = ReadIccProfile(profile, &why)) s->iccDescription = icc->description;
          }
          made = s;
        }
      } else if (family == "Indexed" || family == "I") {
        if (n >= 4) {
          SpacePtr base = ColorSpaceOf(cs.getArrayItem(1), resources, depth + 1);
          const double hival = NumberOf(cs.getArrayItem(2), -1);
          // The base has to be a space with direct colour values, which rules out Indexed and
          // Pattern, and an index has to fit one byte.
          if (base && base->family != Family::kIndexed && base->family != Family::kPattern && hival >= 0 &&
              hival <= 255) {
            s->family = Family::kIndexed;
            s->components = 1;
            s->base = base;
            // This is the highest index and not the count: 3 over an RGB base means 4 entries of 3
            // bytes, 12 in all.
            s->hival = int32(hival);
            QPDFObjectHandle lookup = cs.getArrayItem(3);
            if (lookup.isString()) {
              const std::string t = lookup.getStringValue();
              s->lookup.assign(t.begin(), t.end());
            } else if (lookup.isStream()) {
              bool capped = false;
              // The result isn't checked, because a failed or partial read just leaves more of the
              // table to be padded.
              ReadStream(lookup, kMaxSmallStreamBytes, qpdf_dl_specialized, &s->lookup, &capped);
            }
            // A short table is padded with zeros, so every index stays inside it.
            s->lookup.resize(size_t(s->hival + 1) * size_t(base->components), 0);
            made = s;
          }
        }
      } else if (family == "Separation" && n >= 4 && cs.getArrayItem(1).isName()) {
        s->family = Family::kSeparation;
        s->components = 1;
        s->colorants = {NameOf(cs.getArrayItem(1))};
        s->base = ColorSpaceOf(cs.getArrayItem(2), resources, depth + 1);
        // The tint function is evaluated once at full ink to get the alternate colour of the solid
        // spot. The space stays usable if the function can't be read or returns the wrong number
        // of values.
        if (FunctionPtr tint = FunctionOf(cs.getArrayItem(3))) {
          std::vector<double> full;
          if (tint->Eval({1.0}, &full) && s->base && full.size() == size_t(s->base->components))
            s->alternateAtFull = full;
        }
        // Without a readable alternate the space is refused.
        if (s->base) made = s;
      } else if (family == "DeviceN" && n >= 4 && cs.getArrayItem(1).isArray()) {
        QPDFObjectHandle names = cs.getArrayItem(1);
        const int count = names.getArrayNItems();
        // Colorant counts outside 1 to 32 are refused rather than cut, since the components must
        // match the colour values given in the content.
        if (count >= 1 && count <= 32) {
          s->family = Family::kDeviceN;
          s->components = count;
          for (int i = 0; i < count; ++i) s->colorants.push_back(NameOf(names.getArrayItem(i)));
          s->base = ColorSpaceOf(cs.getArrayItem(2), resources, depth + 1);
          if (s->base) made = s;
        }
      } else if (family == "Pattern") {
        s->family = Family::kPattern;
        // The space beneath gives the colour of uncoloured patterns, so its component count is
        // passed on. Without one the count is 0.
        s->base = n > 1 ? ColorSpaceOf(cs.getArrayItem(1), resources, depth + 1) : nullptr;
        s->components = s->base ? s->base->components : 0;
        made = s;
      } else if (family == "DeviceGray" || family == "DeviceRGB" || family == "DeviceCMYK") {
        // A device space may also be wrapped in an array, such as [/DeviceRGB], and then its name
        // is resolved like a plain one.
        made = ColorSpaceOf(cs.getArrayItem(0), resources, depth + 1);
      }
    }
    if (!made)
      Skip("ColorSpace " +
           (cs.isArray() && cs.getArrayNItems() > 0 ? NameOf(cs.getArrayItem(0)) : std::string("?")));
    // Replaces the placeholder. A failure is stored as null, so later uses of the object return at
    // once and are not reported again.
    if (indirect) fSpaces[cs.getObjGen()] = made;
    return made;
  } catch (const std::exception&) {
    Skip("ColorSpace (damaged)");
    return nullptr;
  }
}

// Builds a function of type 0, 2, 3 or 4, with the same store by object number and the same limits
// as for colour spaces. The placeholder makes a stitching function that contains itself fail
// instead of recursing.
FunctionPtr ResourceReader::FunctionOf(QPDFObjectHandle f, int depth) {
  if (depth > kMaxDepth || ++fVisits > kMaxVisits) return nullptr;
  try {
    const bool indirect = f.isIndirect();
    if (indirect) {
      auto it = fFunctions.find(f.getObjGen());
      if (it != fFunctions.end()) return it->second;
      fFunctions[f.getObjGen()] = nullptr;
    }
    QPDFObjectHandle d = DictOf(f);
    if (!d.isDictionary()) return nullptr;
    const int32 type = int32(NumberOf(d.getKey("/FunctionType"), -1));
    std::vector<double> domain = Numbers(d.getKey("/Domain"), 16), range = Numbers(d.getKey("/Range"), 64);
    // Domains come in pairs and at least one input is needed; the Eval methods index the pairs
    // without checking.
    if (domain.size() < 2 || domain.size() % 2) return nullptr;
    FunctionPtr made;
    if (type == 2) {
      auto fn = std::make_shared<ExponentialFunction>();
      fn->domain = domain, fn->range = range;
      // The defaults 0 and 1 make a plain function of one output.
      fn->c0 = d.hasKey("/C0") ? Numbers(d.getKey("/C0")) : std::vector<double>{0};
      fn->c1 = d.hasKey("/C1") ? Numbers(d.getKey("/C1")) : std::vector<double>{1};
      fn->n = NumberOf(d.getKey("/N"), 1);
      // Eval walks both lists by one index, so unequal lengths are refused.
      if (fn->c0.size() == fn->c1.size() && !fn->c0.empty()) {
        fn->outputs = int32(fn->c0.size());
        made = fn;
      }
    } else if (type == 3) {
      auto fn = std::make_shared<StitchingFunction>();
      fn->domain = domain, fn->range = range;
      fn->bounds = Numbers(d.getKey("/Bounds"));
      fn->encode = Numbers(d.getKey("/Encode"), 128);
      QPDFObjectHandle parts = d.getKey("/Functions");
      // A single part that can't be built spoils the whole function, because its interval would
      // have no values.
      bool ok = parts.isArray() && parts.getArrayNItems() >= 1 && parts.getArrayNItems() <= 64;
      for (int i = 0; ok && i < parts.getArrayNItems(); ++i) {
        FunctionPtr p = FunctionOf(parts.getArrayItem(i), depth + 1);
        ok = bool(p);
        if (p) fn->parts.push_back(p);
      }
      // Bounds are the inner borders only: three parts need two bounds.
      if (ok && fn->bounds.size() + 1 == fn->parts.size()) {
        fn->outputs = fn->parts[0]->outputs;
        made = fn;
      }
    } else if (type == 0 && f.isStream()) {
      auto fn = std::make_shared<SampledFunction>();
      fn->domain = domain, fn->range = range;
      fn->inputs = int32(domain.size() / 2);
      // Sampled functions take their output count from the range, so one without a range ends with
      // 0 outputs and is refused below.
      fn->outputs = int32(range.size() / 2);
      for (double v : Numbers(d.getKey("/Size"), 8)) fn->size.push_back(int32(v));
      fn->bits = int32(NumberOf(d.getKey("/BitsPerSample"), 8));
      fn->encode = Numbers(d.getKey("/Encode"));
      fn->decode = Numbers(d.getKey("/Decode"));
      uint64 samples = 1;
      // Sample depends on these checks: it needs one size per input, and a sample width it can
      // read bit by bit.
      bool ok = fn->outputs >= 1 && fn->size.size() == size_t(fn->inputs) && fn->inputs <= 4 &&
                (fn->bits == 1 || fn->bits == 2 || fn->bits == 4 || fn->bits == 8 || fn->bits == 16 ||
                 fn->bits == 32);
      for (int32 sz : fn->size) {
        ok = ok && sz >= 1 && sz <= 65536;
        samples *= uint64(std::max(sz, 1));
      }
      bool capped = false;
      // The size is worked out before anything is read: 256 samples of 4 outputs at 8 bits need
      // 1024 bytes. A stream cut by the cap is refused as well.
      ok = ok && samples * uint64(fn->outputs) * uint64(fn->bits) / 8 <= kMaxSmallStreamBytes &&
           ReadStream(f, kMaxSmallStreamBytes, qpdf_dl_specialized, &fn->data, &capped) && !capped;
      if (ok) made = fn;
    } else if (type == 4 && f.isStream()) {
      auto fn = std::make_shared<CalculatorFunction>();
      fn->domain = domain, fn->range = range;
      fn->inputs = int32(domain.size() / 2);
      fn->outputs = int32(range.size() / 2);
      std::vector<uint8> code;
      bool capped = false;
      if (fn->outputs >= 1 && ReadStream(f, kMaxSmallStreamBytes, qpdf_dl_specialized, &code, &capped) &&
          !capped) {
        Lexer lex(code.data(), code.size());
        // ParseCalculator expects the outer brace to be consumed already, so it is taken here.
        Object open = lex.Next();
        if (open.IsKeyword("{") && ParseCalculator(lex, &fn->program, 0)) made = fn;
      }
    }
    if (!made) Skip("Function type " + std::to_string(type));
    if (indirect) fFunctions[f.getObjGen()] = made;
    return made;
  } catch (const std::exception&) {
    Skip("Function (damaged)");
    return nullptr;
  }
}

// Reads a shading and, for axial and radial ones, evaluates the colours along the domain in
// advance. Types 1 to 7 are accepted, but only types 2 and 3 get stops.
ShadingPtr ResourceReader::ShadingOf(QPDFObjectHandle sh, QPDFObjectHandle resources) {
  if (++fVisits > kMaxVisits) return nullptr;
  try {
    const bool indirect = sh.isIndirect();
    if (indirect) {
      auto it = fShadings.find(sh.getObjGen());
      if (it != fShadings.end()) return it->second;
      fShadings[sh.getObjGen()] = nullptr;
    }
    QPDFObjectHandle d = DictOf(sh);
    ShadingPtr made;
    if (d.isDictionary()) {
      auto s = std::make_shared<Shading>();
      s->type = int32(NumberOf(d.getKey("/ShadingType"), 0));
      s->space = ColorSpaceOf(d.getKey("/ColorSpace"), resources);
      s->coords = Numbers(d.getKey("/Coords"), 6);
      std::vector<double> domain = Numbers(d.getKey("/Domain"), 2);
      // Without exactly two numbers the default domain of the Shading stays.
      if (domain.size() == 2) s->domain[0] = domain[0], s->domain[1] = domain[1];
      QPDFObjectHandle extend = d.getKey("/Extend");
      if (extend.isArray() && extend.getArrayNItems() == 2) {
        s->extend[0] = extend.getArrayItem(0).isBool() && extend.getArrayItem(0).getBoolValue();
        s->extend[1] = extend.getArrayItem(1).isBool() && extend.getArrayItem(1).getBoolValue();
      }
      const bool typeKnown = s->type >= 1 && s->type <= 7;
      // An axial shading needs two points, 4 numbers; a radial one needs two circles, 6 numbers.
      const bool coordsFit =
          (s->type != 2 || s->coords.size() == 4) && (s->type != 3 || s->coords.size() == 6);
      if (s->space && s->space->family != Family::kPattern && typeKnown && coordsFit) {
        if (s->type == 2 || s->type == 3) {
          // The colour along the domain: one function of all components, or one per component.
          QPDFObjectHandle fh = d.getKey("/Function");
          std::vector<FunctionPtr> fns;
          if (fh.isArray()) {
            for (int i = 0; i < std::min(fh.getArrayNItems(), 32); ++i)
              fns.push_back(FunctionOf(fh.getArrayItem(i)));
          } else {
            fns.push_back(FunctionOf(fh));
          }
          // One unusable function leaves the stops empty, since its component would have no value.
          const bool usable =
              std::all_of(fns.begin(), fns.end(), [](const FunctionPtr& f) { return bool(f); });
          for (int k = 0; usable && k < kShadingStops; ++k) {
            // The 17 stops lie 1/16 apart with both ends included. For a domain of 0 to 2, k = 4
            // gives position 0.25 and t = 0.5.
            const double pos = double(k) / (kShadingStops - 1);
            const double t = s->domain[0] + pos * (s->domain[1] - s->domain[0]);
            Shading::Stop stop;
            stop.position = pos;
            for (const FunctionPtr& f : fns) {
              std::vector<double> v;
              // Leaving early makes the list of values too short, and the count check after the
              // loop then catches it.
              if (!f->Eval({t}, &v)) break;
              stop.values.insert(stop.values.end(), v.begin(), v.end());
            }
            // Each stop needs one value per component. A mismatch discards all stops, so they are
            // either complete or empty, while the shading itself is still returned.
            if (stop.values.size() != size_t(s->space->components)) {
              s->stops.clear();
              break;
            }
            s->stops.push_back(std::move(stop));
          }
        }
        made = s;
      }
    }
    if (!made) Skip("Shading");
    if (indirect) fShadings[sh.getObjGen()] = made;
    return made;
  } catch (const std::exception&) {
    Skip("Shading (damaged)");
    return nullptr;
  }
}

// Gathers widths, encoding and embedding of a font. No placeholder is stored as for the other
// resources, because nothing here recurses: Type 3 glyph procedures and resources are kept as
// handles and not interpreted.
FontRuntimePtr ResourceReader::FontOf(QPDFObjectHandle font) {
  if (++fVisits > kMaxVisits) return nullptr;
  try {
    if (!font.isDictionary()) return nullptr;
    const bool indirect = font.isIndirect();
    if (indirect) {
      auto it = fFonts.find(font.getObjGen());
      if (it != fFonts.end()) return it->second;
    }
    auto rt = std::make_shared<FontRuntime>();
    auto info = std::make_shared<FontInfo>();
    info->subtype = NameOf(font.getKey("/Subtype"));
    std::string name = NameOf(font.getKey("/BaseFont"));
    if (SubsetTag(name)) {
      info->subsetTag = name.substr(0, 6);
      name = name.substr(7);
    }
    info->baseName = name;
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (encoding.isName()) info->encoding = NameOf(encoding);
    if (info->subtype == "Type0") {
      // Two bytes per code is the rule for composite fonts; NextCode prefers the code-space ranges
      // when an embedded CMap supplies them.
      info->codeBytes = 2;
      QPDFObjectHandle desc = font.getKey("/DescendantFonts");
      QPDFObjectHandle cid =
          desc.isArray() && desc.getArrayNItems() > 0 ? desc.getArrayItem(0) : QPDFObjectHandle();
      if (cid.isDictionary()) {
        info->descendantSubtype = NameOf(cid.getKey("/Subtype"));
        descriptor = cid.getKey("/FontDescriptor");
        // 1000 is the default the PDF format gives for CID widths.
        rt->defaultCidWidth = NumberOf(cid.getKey("/DW"), 1000);
        // /W: "c [w1 w2 ...]" or "c1 c2 w".
        QPDFObjectHandle w = cid.getKey("/W");
        const int n = w.isArray() ? std::min(w.getArrayNItems(), 1 << 16) : 0;
        // The two forms advance by different amounts. "10 [500 600]" sets 10 to 500 and 11 to 600
        // and uses two entries; "20 22 750" sets 20, 21 and 22 to 750 and uses three.
        for (int i = 0; i + 1 < n && rt->cidWidths.size() < (1u << 16);) {
          const double first = NumberOf(w.getArrayItem(i), -1);
          QPDFObjectHandle next = w.getArrayItem(i + 1);
          // With a bad first code the grouping can no longer be trusted, so reading stops and the
          // widths found so far stay.
          if (first < 0) break;
          if (next.isArray()) {
            for (int k = 0; k < std::min(next.getArrayNItems(), 1 << 16); ++k)
              rt->cidWidths[uint32(first) + uint32(k)] = NumberOf(next.getArrayItem(k), 0);
            i += 2;
          } else if (i + 2 < n) {
            const double last = NumberOf(next, -1), width = NumberOf(w.getArrayItem(i + 2), 0);
            // At most 65536 codes per range, so a huge last code can't run the loop for long.
            for (double c = first; c <= last && c - first < 65536; ++c) rt->cidWidths[uint32(c)] = width;
            i += 3;
          } else {
            break;
          }
        }
      }
      if (encoding.isStream()) {
        std::vector<uint8> cmap;
        bool capped = false;
        // A CMap cut by the cap is still searched for the ranges in the part that was read.
        if (ReadStream(encoding, kMaxSmallStreamBytes, qpdf_dl_specialized, &cmap, &capped))
          rt->codespace = CodespaceOf(cmap);
      }
    } else {
      // Simple fonts give one width per code, counted from firstChar; WidthOf subtracts it again.
      rt->firstChar = int32(NumberOf(font.getKey("/FirstChar"), 0));
      QPDFObjectHandle widths = font.getKey("/Widths");
      const int n = widths.isArray() ? std::min(widths.getArrayNItems(), 65536) : 0;
      for (int i = 0; i < n; ++i) rt->widths.push_back(NumberOf(widths.getArrayItem(i), 0));
    }
    // Stands after the branches because a composite font has taken the descriptor of its
    // descendant by now.
    if (descriptor.isDictionary()) rt->missingWidth = NumberOf(descriptor.getKey("/MissingWidth"), 0);
    if (info->subtype == "Type3") {
      info->embedded = true;  // its glyphs are content of the file itself
      info->fontMatrix = MatrixOf(font.getKey("/FontMatrix"));
      rt->resources = font.getKey("/Resources");
      QPDFObjectHandle procs = font.getKey("/CharProcs");
      // Codes to glyph names through the /Differences of the encoding.
      QPDFObjectHandle diffs = encoding.isDictionary() ? encoding.getKey("/Differences") : QPDFObjectHandle();
      uint32 code = 0;
      const int n = diffs.isArray() ? std::min(diffs.getArrayNItems(), 1024) : 0;
      for (int i = 0; i < n; ++i) {
        QPDFObjectHandle e = diffs.getArrayItem(i);
        if (e.isNumber()) {
          // A number sets the code for the names that follow: [65 /A /B 97 /a] assigns 65, 66 and
          // 97.
          code = uint32(std::clamp(NumberOf(e, 0), 0.0, 255.0));
        } else if (e.isName()) {
          // Names that run past 255 are ignored, as the codes of a Type 3 font are single bytes.
          if (procs.isDictionary() && procs.hasKey(e.getName()) && code <= 255)
            rt->charProcs[code] = procs.getKey(e.getName());
          // Moves on even if the glyph has no procedure; otherwise the names after it would slip
          // to wrong codes.
          ++code;
        }
      }
    } else {
      info->embedded = HasFontFile(descriptor);
    }
    rt->info = info;
    // Stored only when complete. A font that threw is not remembered, so its next use tries again
    // and reports it again.
    if (indirect) fFonts[font.getObjGen()] = rt;
    return rt;
  } catch (const std::exception&) {
    Skip("Font (damaged)");
    return nullptr;
  }
}

}  // namespace pdf
}  // namespace hostplaced
