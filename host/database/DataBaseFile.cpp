// Encoding, checking and decoding the database file, reading it through the host's file reader and
// writing it safely.
#include "DataBaseFile.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <cstdio>
#include <cstring>
#include <set>

#include "FileStream.h"
#include "host/FileReader.h"

namespace hostdb {

namespace {

// The encoder and the decoder both call this, so the two sums stay comparable; another CRC variant
// here would make every existing file fail its check. The bytes of "123456789" give 0xCBF43926.
uint32 Crc32(const uint8* data, size_t size) {
  boost::crc_32_type crc;
  crc.process_bytes(data, size);
  return crc.checksum();
}

// Pads to eight digits, so 255 becomes 0x000000FF; that is ten characters and a terminator, which
// fit in the buffer.
std::string Hex(uint32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

DBStatus Corrupt(const std::string& source, const std::string& message) {
  return DBStatus::Failure(kCorruptDataError, source + ": " + message);
}

// Failure of the stream, or of a check made at the stream's current position.
DBStatus StreamFailure(const std::string& source, const IQRStream& s) { return Corrupt(source, s.GetFailureMessage()); }

}  // namespace

// Builds the body first, because the header in front of it carries the body's length and checksum.
// Nothing is sorted or checked here: the objects must already stand by increasing UID below the
// next UID, or DecodeDataBase refuses the result.
std::vector<uint8> EncodeDataBase(const StoredDataBase& db) {
  MemoryWriteStream body;
  uint32 root = db.root.Get(), rootClass = db.rootClass.Get(), next = db.nextUID;
  uint32 count = uint32(db.objects.size());
  body.XferInt32(root);
  body.XferInt32(rootClass);
  body.XferInt32(next);
  body.XferInt32(count);
  for (const StoredObject& o : db.objects) {
    // The Xfer calls are given named variables rather than the results of Get() and size(). An
    // object with one image of 5 bytes takes 12 + 8 + 5 = 25 bytes.
    uint32 uid = o.uid.Get(), cls = o.cls.Get(), n = uint32(o.images.size());
    body.XferInt32(uid);
    body.XferInt32(cls);
    body.XferInt32(n);
    for (const auto& [impl, bytes] : o.images) {
      uint32 id = impl.Get(), length = uint32(bytes.size());
      body.XferInt32(id);
      body.XferInt32(length);
      body.XferBytes(const_cast<uint8*>(bytes.data()), bytes.size());
    }
  }
  const std::vector<uint8>& b = body.GetBytes();

  // Magic 8, version 4, length 8 and checksum 4 bytes add up to kDataBaseHeaderSize, 24. The
  // checksum covers the body alone, so the header fields are guarded only by their own checks.
  MemoryWriteStream file;
  file.XferBytes(const_cast<uint8*>(kDataBaseMagic), sizeof kDataBaseMagic);
  uint32 version = kDataBaseVersion;
  int64 length = int64(b.size());
  uint32 crc = Crc32(b.data(), b.size());
  file.XferInt32(version);
  file.XferInt64(length);
  file.XferInt32(crc);
  std::vector<uint8> out = file.TakeBytes();
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Fills `out` only once every field has been read. The body length is passed on unjudged;
// CheckBodyLength compares it with the bytes that are there.
DBStatus DecodeDataBaseHeader(const uint8* bytes, size_t size, const std::string& source, DataBaseHeader* out) {
  // Capped at the header size, so the result is the same for a header alone and for a whole file.
  MemoryReadStream header(bytes, std::min(size, kDataBaseHeaderSize));
  uint8 magic[sizeof kDataBaseMagic] = {};
  header.XferBytes(magic, sizeof magic);
  if (!header.IsOk())
    return Corrupt(source, "offset 0: expected 8 bytes of database file magic, " + std::to_string(size) +
                               " left (not a database file)");
  if (std::memcmp(magic, kDataBaseMagic, sizeof magic) != 0)
    return Corrupt(source, "offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)");
  uint32 version = 0;
  int64 length = 0;
  uint32 crc = 0;
  header.XferInt32(version);
  // Tested before the remaining fields are read, so that another version is reported as such. A
  // file that ends inside the version skips this test and is refused as a stream failure below.
  if (header.IsOk() && version != kDataBaseVersion)
    return Corrupt(source, "offset 8: expected format version " + std::to_string(kDataBaseVersion) + ", found " +
                               std::to_string(version));
  header.XferInt64(length);
  header.XferInt32(crc);
  if (!header.IsOk()) return StreamFailure(source, header);
  // A negative length turns into a huge unsigned one (-1 becomes 2^64 - 1), which CheckBodyLength
  // then refuses as longer than the file.
  out->bodyLength = uint64(length);
  out->bodyCrc = crc;
  return {};
}

namespace {

// The body must fill the file exactly: `left` is what follows the header.
DBStatus CheckBodyLength(const DataBaseHeader& header, uint64 left, const std::string& source) {
  // With 76 bytes after the header, a stated length of 80 is refused as truncated, and one of 70
  // is refused at offset 24 + 70 = 94 with 6 bytes too many.
  if (header.bodyLength > left)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize) + ": expected " +
                               std::to_string(header.bodyLength) + " bytes of body, " + std::to_string(left) +
                               " left (the file is truncated)");
  if (header.bodyLength < left)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize + header.bodyLength) +
                               ": expected the end of the file, found " + std::to_string(left - header.bodyLength) +
                               " more bytes");
  return {};
}

}  // namespace

// Works from the outside in: header, length, checksum, then the objects one by one. The first
// fault ends it, and `out` is left untouched unless everything passed.
DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredClassFacts& facts,
                        StoredDataBase* out) {
  DataBaseHeader header;
  if (DBStatus s = DecodeDataBaseHeader(bytes.data(), bytes.size(), source, &header); !s.ok()) return s;
  // The subtraction cannot wrap: a header that decoded means at least 24 bytes are there.
  if (DBStatus s = CheckBodyLength(header, bytes.size() - kDataBaseHeaderSize, source); !s.ok()) return s;
  const size_t length = size_t(header.bodyLength);
  const uint32 crc = header.bodyCrc;
  const uint8* body = bytes.data() + kDataBaseHeaderSize;
  const uint32 actual = Crc32(body, length);
  if (actual != crc)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize) + ": expected body checksum " + Hex(crc) +
                               ", found " + Hex(actual) + " (the file is corrupt)");

  MemoryReadStream s(body, length);
  // The stream counts from the start of the body; the base makes its messages give offsets in the
  // file, like those composed here.
  s.SetMessageOffsetBase(kDataBaseHeaderSize);
  StoredDataBase db;
  uint32 root = 0, rootClass = 0;
  s.XferInt32(root);
  s.XferInt32(rootClass);
  s.XferInt32(db.nextUID);
  if (!s.IsOk()) return StreamFailure(source, s);
  db.root = UID(root);
  db.rootClass = ClassID(rootClass);
  if (!db.root.IsValid()) return Corrupt(source, "offset 24: expected a root UID, found 0");
  if (db.nextUID <= root)
    return Corrupt(source, "offset 32: expected a next UID above the root UID " + std::to_string(root) + ", found " +
                               std::to_string(db.nextUID));
  int32 count = 0;
  // Each object takes at least 12 bytes: UID, class, implementation count.
  if (!s.XferCount(count, 12, "objects")) return StreamFailure(source, s);

  bool rootSeen = false;
  // Starting at 0 also refuses UID 0 for the first object. As each UID must exceed the one before,
  // duplicates are refused too: 1, 2, 2 stops at the third object.
  uint32 previous = 0;
  // Relies on the count having been held against the bytes left, at 12 an object; an unchecked
  // count could ask for any amount of memory.
  db.objects.reserve(size_t(count));
  for (int32 i = 0; i < count; ++i) {
    StoredObject o;
    // Taken before the fields are read, so that a message points at the start of the object's
    // record and not past it.
    const size_t at = kDataBaseHeaderSize + s.GetPosition();
    uint32 uid = 0, cls = 0;
    s.XferInt32(uid);
    s.XferInt32(cls);
    if (!s.IsOk()) return StreamFailure(source, s);
    const std::string where = "offset " + std::to_string(at) + ": ";
    if (uid <= previous)
      return Corrupt(source, where + "expected a UID above " + std::to_string(previous) + ", found " + std::to_string(uid));
    if (uid >= db.nextUID)
      return Corrupt(source, where + "expected a UID below the next UID " + std::to_string(db.nextUID) + ", found " +
                                 std::to_string(uid));
    previous = uid;
    o.uid = UID(uid);
    o.cls = ClassID(cls);
    // A class unknown to `facts` refuses the whole file; no object is skipped.
    if (!facts.IsDefined(o.cls))
      return Corrupt(source, where + "UID " + std::to_string(uid) + " is of class " + std::to_string(cls) +
                                 ", which is not defined");
    if (o.uid == db.root) {
      rootSeen = true;
      if (o.cls != db.rootClass)
        return Corrupt(source, where + "expected the root UID " + std::to_string(root) + " to be of class " +
                                   std::to_string(rootClass) + ", found class " + std::to_string(cls));
    }
    int32 impls = 0;
    // Each image takes at least 8 bytes: implementation ID and byte count.
    if (!s.XferCount(impls, 8, "implementation images")) return StreamFailure(source, s);
    // Made anew for each object: an implementation may occur once in each object, but not twice in
    // one.
    std::set<uint32> seen;
    for (int32 k = 0; k < impls; ++k) {
      const std::string implWhere = "offset " + std::to_string(kDataBaseHeaderSize + s.GetPosition()) + ": ";
      uint32 impl = 0;
      s.XferInt32(impl);
      if (!s.IsOk()) return StreamFailure(source, s);
      if (!facts.HasPersistent(o.cls, ImplementationID(impl)))
        return Corrupt(source, implWhere + "implementation " + std::to_string(impl) +
                                   " is not a persistent implementation of class " + std::to_string(cls) +
                                   " (UID " + std::to_string(uid) + ")");
      if (!seen.insert(impl).second)
        return Corrupt(source, implWhere + "implementation " + std::to_string(impl) + " appears twice in UID " +
                                   std::to_string(uid));
      int32 size = 0;
      if (!s.XferCount(size, 1, "image bytes")) return StreamFailure(source, s);
      // Taken after the byte count, so it names the first byte of the image itself.
      const size_t imageOffset = kDataBaseHeaderSize + s.GetPosition();
      std::vector<uint8> image(static_cast<size_t>(size));
      s.XferBytes(image.data(), image.size());
      if (!s.IsOk()) return StreamFailure(source, s);
      o.images.emplace_back(ImplementationID(impl), std::move(image));
      // Kept in step with `images`: the offset at index k belongs to the image at index k.
      o.imageOffsets.push_back(imageOffset);
    }
    db.objects.push_back(std::move(o));
  }
  // The length check only matched the body to the file; this one catches bytes inside the body
  // that the object count does not account for.
  if (s.GetRemaining() != 0)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize + s.GetPosition()) +
                               ": expected the end of the objects, found " + std::to_string(s.GetRemaining()) +
                               " more bytes");
  // Can be told only after the last object, since the root may have any UID. The offset is that of
  // the root UID field, the first in the body.
  if (!rootSeen) return Corrupt(source, "offset 24: the root UID " + std::to_string(root) + " has no object");
  *out = std::move(db);
  return {};
}

// The whole image is encoded in memory before the file is opened. The conditions stop at the first
// failure, so Commit is not reached after a failed Open or Write.
DBStatus WriteDataBaseFile(const std::filesystem::path& file, const StoredDataBase& db) {
  const std::vector<uint8> bytes = EncodeDataBase(db);
  AtomicFile out(file);
  if (!out.Open(false) || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
    return DBStatus::Failure(kFileWriteError, out.Error());
  return {};
}

namespace {

// A missing file keeps its own code because OpenSessionDataBase depends on it: only then does it
// start a fresh workspace that will be saved to that path. Any other fault must not look like a
// missing file.
DBStatus ReadFailure(const FileReader::Failure& f) {
  return DBStatus::Failure(f.fault == FileReader::Fault::kMissing ? kFileNotFoundError : kFileReadError, f.message);
}

}  // namespace

DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredClassFacts& classes, StoredDataBase* out) {
  const std::string source = FileReader::EscapeForDisplay(file.string());
  // The header first: a file of another kind is refused before the rest of it is read.
  std::vector<uint8> head;
  if (FileReader::Failure f = FileReader::ReadHead(file, head, kDataBaseHeaderSize)) return ReadFailure(f);
  DataBaseHeader header;
  // Passes the number of bytes really read, so a file shorter than a header is refused by the
  // decoder. This header serves for nothing else.
  if (DBStatus s = DecodeDataBaseHeader(head.data(), head.size(), source, &header); !s.ok()) return s;
  // The header is not held against the file's size: another process may save a new file in its
  // place between the two reads. What is read whole is checked whole.
  std::vector<uint8> bytes;
  if (FileReader::Failure f = FileReader::ReadWhole(file, bytes, FileReader::kMaxWorkspaceBytes)) return ReadFailure(f);
  // Decodes the header again from the second read, so length, checksum and body all come from the
  // same bytes.
  return DecodeDataBase(bytes, source, classes, out);
}

}  // namespace hostdb
