/*
 * Moves strings, string lists and optional values through a stream, one function serving both
 * reading and writing. A count or presence byte goes first, and on reading it is checked before
 * anything depends on it. Content is read into a local that replaces the caller's value once the
 * stream is still ok, so a failed read leaves that value as it was.
 */
#include "link/LinkStream.h"

namespace hostlink {

namespace {
constexpr uint32 kMaxStringBytes = 1u << 20;
constexpr uint32 kMaxListEntries = 1u << 16;

template <class T, class Fn>
void XferOpt(IQRStream* s, std::optional<T>& v, Fn xfer) {
  uint8 present = v.has_value() ? 1 : 0;
  s->XferByte(present);
  if (!s->IsOk()) return;
  if (present > 1) {
    s->SetFailure(StreamState::kCorrupt, "a presence flag (0 or 1)");
    return;
  }
  if (s->IsReading()) {
    // An absent value is a successful read too: it clears whatever v held before.
    if (!present) {
      v.reset();
      return;
    }
    T value{};
    xfer(value);
    if (s->IsOk()) v = value;
    return;
  }
  if (present) xfer(*v);
}
}  // namespace

void XferString(IQRStream* s, std::string& text) {
  uint32 count = uint32(text.size());
  s->XferInt32(count);
  if (!s->IsOk()) return;
  if (s->IsReading()) {
    if (count > kMaxStringBytes) {
      s->SetFailure(StreamState::kCorrupt, "a text of at most 1 MiB");
      return;
    }
    // The count is at most 1048576 here, so a corrupt length cannot ask for gigabytes.
    std::string read(count, '\0');
    if (count) s->XferBytes(read.data(), count);
    if (s->IsOk()) text = std::move(read);
    return;
  }
  if (count) s->XferBytes(text.data(), count);
}

void XferStrings(IQRStream* s, std::vector<std::string>& list) {
  uint32 count = uint32(list.size());
  s->XferInt32(count);
  if (!s->IsOk()) return;
  if (s->IsReading()) {
    if (count > kMaxListEntries) {
      s->SetFailure(StreamState::kCorrupt, "a list of at most 65536 names");
      return;
    }
    std::vector<std::string> read(count);
    // Once one entry fails, the remaining turns stop at their own IsOk check and the partial list
    // is dropped.
    for (auto& t : read) XferString(s, t);
    if (s->IsOk()) list = std::move(read);
    return;
  }
  for (auto& t : list) XferString(s, t);
}

void XferOptional(IQRStream* s, std::optional<int32>& v) {
  XferOpt(s, v, [s](int32& x) { s->XferInt32(x); });
}
void XferOptional(IQRStream* s, std::optional<int64>& v) {
  XferOpt(s, v, [s](int64& x) { s->XferInt64(x); });
}
void XferOptional(IQRStream* s, std::optional<double>& v) {
  XferOpt(s, v, [s](double& x) { s->XferReal(x); });
}
void XferOptional(IQRStream* s, std::optional<std::string>& v) {
  XferOpt(s, v, [s](std::string& x) { XferString(s, x); });
}

}  // namespace hostlink
