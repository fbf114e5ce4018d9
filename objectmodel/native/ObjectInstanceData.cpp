// Packing and unpacking the instance-data blocks of preflight object identifiers.
#include "objectmodel/native/ObjectInstanceData.h"

#include <cstring>

#include "objectmodel/native/ObjectTypes.h"

namespace objectinstance {

namespace {

// Words go in and come out in the host's own byte order, as the host streams them.
template <size_t N>
struct Words {
  // N also identifies the layout when reading, as the block sizes here all differ: 1 word for a
  // UID, 2 for artwork, 6 for a table area, 7 for a text range, 9 for a wax run. A new layout of
  // an existing size could not be told apart by Take.
  uint32 w[N] = {};
};

// The identifier records its size in bytes, so 7 words become 28.
template <size_t N>
PreflightObjectID Make(ClassID type, uint32 document, const Words<N>& words) {
  return PreflightObjectID(type, document, uint32(N * 4), words.w);
}

// Tests the size only, not the object class, so a caller that needs a certain class must check it
// separately. The exact match also keeps the copy within the block.
template <size_t N>
std::optional<Words<N>> Take(const PreflightObjectID& id) {
  if (id.GetInstanceDataSize() != N * 4) return std::nullopt;
  Words<N> words;
  std::memcpy(words.w, id.GetInstanceData(), N * 4);
  return words;
}

// Writes the seven words that text ranges and wax runs both begin with. The order must stay the
// same as in GetRange, or fields would be swapped without any error.
void PutRange(uint32* w, const TextRangeBlock& b) {
  w[0] = b.story.Get();
  w[1] = b.threadOwner.Get();
  w[2] = b.threadKey;
  w[3] = b.parcelListHolder.Get();
  w[4] = b.parcelKey;
  w[5] = b.offsetInParcel;
  w[6] = b.length;
}

// The values are matched by position, so this also depends on the member order of TextRangeBlock.
TextRangeBlock GetRange(const uint32* w) {
  return TextRangeBlock{UID(w[0]), UID(w[1]), w[2], UID(w[3]), w[4], w[5], w[6]};
}

}  // namespace

PreflightObjectID MakeUIDObjectID(ClassID type, uint32 document, UID uid) {
  Words<1> words;
  words.w[0] = uid.Get();
  return Make(type, document, words);
}

// A block of another size gives the same result as a stored invalid UID.
UID ReadUID(const PreflightObjectID& id) {
  auto words = Take<1>(id);
  return words ? UID(words->w[0]) : kInvalidUID;
}

PreflightObjectID MakeTextRangeObjectID(ClassID type, uint32 document, const TextRangeBlock& block) {
  Words<7> words;
  PutRange(words.w, block);
  return Make(type, document, words);
}

// Does not accept a wax run, although it begins with the same words: its 36 bytes are not 28. Its
// range comes from ReadWaxRun.
std::optional<TextRangeBlock> ReadTextRange(const PreflightObjectID& id) {
  auto words = Take<7>(id);
  if (!words) return std::nullopt;
  return GetRange(words->w);
}

PreflightObjectID MakeWaxRunObjectID(uint32 document, const WaxRunBlock& block) {
  Words<9> words;
  PutRange(words.w, block.range);
  words.w[7] = block.runValue;
  words.w[8] = block.adornment.Get();
  // The adornment word also chooses the object class, so the two cannot disagree in identifiers
  // made here.
  return Make(block.adornment == kPlainWaxRunClass ? kOTWaxRun : kOTWaxRunAdornment, document, words);
}

std::optional<WaxRunBlock> ReadWaxRun(const PreflightObjectID& id) {
  auto words = Take<9>(id);
  if (!words) return std::nullopt;
  return WaxRunBlock{GetRange(words->w), words->w[7], ClassID(words->w[8])};
}

PreflightObjectID MakeTableAreaObjectID(uint32 document, const TableAreaBlock& block) {
  // A table area without a valid frame belongs to the table itself; both classes use the same six
  // words.
  return MakeTableAreaObjectID(block.frame.IsValid() ? kOTTableFrameArea : kOTTableArea, document, block);
}

PreflightObjectID MakeTableAreaObjectID(ClassID type, uint32 document, const TableAreaBlock& block) {
  Words<6> words;
  words.w[0] = block.frame.Get();
  words.w[1] = block.table.Get();
  words.w[2] = uint32(block.firstRow);
  words.w[3] = uint32(block.firstColumn);
  words.w[4] = uint32(block.endRow);
  words.w[5] = uint32(block.endColumn);
  return Make(type, document, words);
}

std::optional<TableAreaBlock> ReadTableArea(const PreflightObjectID& id) {
  auto words = Take<6>(id);
  if (!words) return std::nullopt;
  const uint32* w = words->w;
  // The casts restore signed values: -1 is stored as 0xFFFFFFFF and read back as -1.
  return TableAreaBlock{UID(w[0]), UID(w[1]), int32(w[2]), int32(w[3]), int32(w[4]), int32(w[5])};
}

PreflightObjectID MakeArtworkObjectID(ClassID type, uint32 document, const ArtworkBlock& block) {
  Words<2> words;
  words.w[0] = block.tree;
  words.w[1] = block.node;
  return Make(type, document, words);
}

std::optional<ArtworkBlock> ReadArtwork(const PreflightObjectID& id) {
  auto words = Take<2>(id);
  if (!words) return std::nullopt;
  return ArtworkBlock{words->w[0], words->w[1]};
}

}  // namespace objectinstance
