// Encoding, checking and decoding the database file, and writing it safely.
#include "DataBaseFile.h"

#include <boost/crc.hpp>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "FileStream.h"
#include "kernel/Kernel.h"

namespace hostdb {

namespace {

uint32 Crc32(const uint8* data, size_t size) {
  boost::crc_32_type crc;
  crc.process_bytes(data, size);
  return crc.checksum();
}

std::string Hex(uint32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Which implementation IDs may carry bytes for a class: its persistent implementations.
class ClassFacts {
 public:
  ClassFacts() {
    for (const auto& info : hostkernel::ListImplementations())
      if (info.persistent) fPersistent.insert(info.id.Get());
  }
  bool IsDefined(ClassID cls) { return hostkernel::IsClassDefined(cls); }
  bool HasPersistent(ClassID cls, ImplementationID impl) {
    auto it = fByClass.find(cls.Get());
    if (it == fByClass.end()) {
      std::unordered_set<uint32> ids;
      for (const auto& e : hostkernel::GetClassInterfaces(cls))
        if (fPersistent.contains(e.impl.Get())) ids.insert(e.impl.Get());
      it = fByClass.emplace(cls.Get(), std::move(ids)).first;
    }
    return it->second.contains(impl.Get());
  }

 private:
  std::unordered_set<uint32> fPersistent;
  std::unordered_map<uint32, std::unordered_set<uint32>> fByClass;
};

DBStatus Corrupt(const std::string& source, const std::string& message) {
  return DBStatus::Failure(kCorruptDataError, source + ": " + message);
}

// Failure of the stream, or of a check made at the stream's current position.
DBStatus StreamFailure(const std::string& source, const IQRStream& s) { return Corrupt(source, s.GetFailureMessage()); }

}  // namespace

std::vector<uint8> EncodeDataBase(const StoredDataBase& db) {
  MemoryWriteStream body;
  uint32 root = db.root.Get(), rootClass = db.rootClass.Get(), next = db.nextUID;
  uint32 count = uint32(db.objects.size());
  body.XferInt32(root);
  body.XferInt32(rootClass);
  body.XferInt32(next);
  body.XferInt32(count);
  for (const StoredObject& o : db.objects) {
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

DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredDataBase* out) {
  MemoryReadStream header(bytes.data(), bytes.size());
  uint8 magic[sizeof kDataBaseMagic] = {};
  header.XferBytes(magic, sizeof magic);
  if (!header.IsOk())
    return Corrupt(source, "offset 0: expected 8 bytes of database file magic, " + std::to_string(bytes.size()) +
                               " left (not a database file)");
  if (std::memcmp(magic, kDataBaseMagic, sizeof magic) != 0)
    return Corrupt(source, "offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)");
  uint32 version = 0;
  int64 length = 0;
  uint32 crc = 0;
  header.XferInt32(version);
  if (header.IsOk() && version != kDataBaseVersion)
    return Corrupt(source, "offset 8: expected format version " + std::to_string(kDataBaseVersion) + ", found " +
                               std::to_string(version));
  header.XferInt64(length);
  header.XferInt32(crc);
  if (!header.IsOk()) return StreamFailure(source, header);

  const size_t left = header.GetRemaining();
  if (length < 0 || uint64(length) > left)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize) + ": expected " +
                               std::to_string(uint64(length)) + " bytes of body, " + std::to_string(left) +
                               " left (the file is truncated)");
  if (uint64(length) < left)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize + size_t(length)) +
                               ": expected the end of the file, found " + std::to_string(left - size_t(length)) +
                               " more bytes");
  const uint8* body = bytes.data() + kDataBaseHeaderSize;
  const uint32 actual = Crc32(body, size_t(length));
  if (actual != crc)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize) + ": expected body checksum " + Hex(crc) +
                               ", found " + Hex(actual) + " (the file is corrupt)");

  MemoryReadStream s(body, size_t(length));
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

  ClassFacts facts;
  bool rootSeen = false;
  uint32 previous = 0;
  db.objects.reserve(size_t(count));
  for (int32 i = 0; i < count; ++i) {
    StoredObject o;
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
      const size_t imageOffset = kDataBaseHeaderSize + s.GetPosition();
      std::vector<uint8> image(static_cast<size_t>(size));
      s.XferBytes(image.data(), image.size());
      if (!s.IsOk()) return StreamFailure(source, s);
      o.images.emplace_back(ImplementationID(impl), std::move(image));
      o.imageOffsets.push_back(imageOffset);
    }
    db.objects.push_back(std::move(o));
  }
  if (s.GetRemaining() != 0)
    return Corrupt(source, "offset " + std::to_string(kDataBaseHeaderSize + s.GetPosition()) +
                               ": expected the end of the objects, found " + std::to_string(s.GetRemaining()) +
                               " more bytes");
  if (!rootSeen) return Corrupt(source, "offset 24: the root UID " + std::to_string(root) + " has no object");
  *out = std::move(db);
  return {};
}

DBStatus WriteDataBaseFile(const std::filesystem::path& file, const StoredDataBase& db) {
  const std::vector<uint8> bytes = EncodeDataBase(db);
  AtomicFile out(file);
  if (!out.Open(false) || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
    return DBStatus::Failure(kFileWriteError, out.Error());
  return {};
}

DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredDataBase* out) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return DBStatus::Failure(kFileNotFoundError, file.string() + ": no such file");
  std::vector<uint8> bytes;
  std::string error;
  if (!ReadWholeFile(file, bytes, error)) return DBStatus::Failure(kFileReadError, error);
  return DecodeDataBase(bytes, file.string(), out);
}

}  // namespace hostdb
