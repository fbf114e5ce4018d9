// The database file: a small binary container of every object's class and implementation images.
//
//   offset 0   magic, 8 bytes: 'Q' 'L' 'D' 'B' 0x0D 0x0A 0x1A 0x0A
//   offset 8   format version, uint32 (1)
//   offset 12  body length, uint64
//   offset 20  CRC-32 of the body, uint32
//   offset 24  body:
//                root UID, root class, next UID to hand out, object count (uint32 each)
//                per object, by increasing UID: UID, class, implementation count (uint32 each),
//                  then per implementation: implementation ID, byte count (uint32 each), the bytes
//
// All numbers little-endian. The next UID travels with the file so that a reloaded database never
// hands out a UID that an undo record or another file might still name.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataBase.h"

namespace hostdb {

constexpr uint8 kDataBaseMagic[8] = {'Q', 'L', 'D', 'B', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32 kDataBaseVersion = 1;
constexpr size_t kDataBaseHeaderSize = 24;

struct StoredObject {
  UID uid;
  ClassID cls;
  std::vector<std::pair<ImplementationID, std::vector<uint8>>> images;
  // Where each image starts in the file it was read from (for messages); empty when not read.
  std::vector<size_t> imageOffsets;
};

struct StoredDataBase {
  UID root;
  ClassID rootClass;
  uint32 nextUID = 1;
  // By increasing UID.
  std::vector<StoredObject> objects;
};

// What the decoder asks about the classes a file names. The session's answers (SessionClassFacts)
// are the ones that count; a reader that runs without a session (the fuzz target) gives its own.
class StoredClassFacts {
 public:
  virtual ~StoredClassFacts() = default;
  virtual bool IsDefined(ClassID cls) = 0;
  // Whether `impl` is a persistent implementation of `cls`: only those carry bytes in a file.
  virtual bool HasPersistent(ClassID cls, ImplementationID impl) = 0;
};

// The running session's classes and implementations (SessionClassFacts.cpp).
std::unique_ptr<StoredClassFacts> SessionClassFacts();

struct DataBaseHeader {
  uint64 bodyLength = 0;
  uint32 bodyCrc = 0;
};

// The file image of `db`.
std::vector<uint8> EncodeDataBase(const StoredDataBase& db);
// Checks the fixed header at the start of `bytes` (which may be the header alone): magic, version,
// and that the length and checksum fields are there. `source` starts every message.
DBStatus DecodeDataBaseHeader(const uint8* bytes, size_t size, const std::string& source, DataBaseHeader* out);
// Checks and decodes a whole file image: header, lengths, checksum, UIDs, classes defined in the
// session, implementation IDs persistent in their class. `source` starts every message.
DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredClassFacts& classes,
                        StoredDataBase* out);
DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredDataBase* out);

// Writes through a temporary file beside `file`, synced, then renamed over it.
DBStatus WriteDataBaseFile(const std::filesystem::path& file, const StoredDataBase& db);
// Reads and decodes a database file of at most FileReader::kMaxWorkspaceBytes. Only a regular file is
// opened (a directory, FIFO or device is refused with the reason, never waited on), and its header is
// checked before the rest is read, so a file of another kind costs a few bytes. A missing file answers
// kFileNotFoundError, one that cannot be read kFileReadError, one that is refused kCorruptDataError.
DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredClassFacts& classes, StoredDataBase* out);
DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredDataBase* out);

}  // namespace hostdb
