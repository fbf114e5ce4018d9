// The persistent data of the document model's bosses. Each boss keeps its fields in one data
// implementation (streamed through ReadWrite, so undo restores them); the public interfaces are thin
// views over it. Host-internal: the plug-in reads documents through the interfaces only.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

namespace hostdoc {

// Private interfaces of the data implementations.
constexpr IID kDocDataIID{3630};
constexpr IID kWorkspaceDataIID{3631};
constexpr IID kSpreadDataIID{3632};
constexpr IID kPageDataIID{3633};
constexpr IID kSpreadLayerDataIID{3634};
constexpr IID kLayerDataIID{3635};
constexpr IID kItemDataIID{3636};
constexpr IID kSwatchDataIID{3637};
constexpr IID kInkDataIID{3638};

// Implementations of page items that the page-item-like bosses of other areas (the text content and
// columns of text frames) share.
constexpr ImplementationID kItemDataImpl{3706};
constexpr ImplementationID kItemHierarchyImpl{3744};
constexpr ImplementationID kItemTransformImpl{3746};

// ---- streaming helpers ----------------------------------------------------------------------------
// A list of UIDs that most objects leave empty, in one pointer: nothing is allocated while it is
// empty (a document has an item data block per page item, and only placed graphics list inks).
class SparseUIDs {
 public:
  SparseUIDs() = default;
  SparseUIDs(const SparseUIDs& o) : fList(o.fList ? std::make_unique<std::vector<UID>>(*o.fList) : nullptr) {}
  SparseUIDs(SparseUIDs&&) noexcept = default;
  SparseUIDs& operator=(const SparseUIDs& o) {
    if (this != &o) fList = o.fList ? std::make_unique<std::vector<UID>>(*o.fList) : nullptr;
    return *this;
  }
  SparseUIDs& operator=(SparseUIDs&&) noexcept = default;
  SparseUIDs& operator=(std::vector<UID> v) {
    fList = v.empty() ? nullptr : std::make_unique<std::vector<UID>>(std::move(v));
    return *this;
  }

  bool empty() const { return !fList || fList->empty(); }
  size_t size() const { return fList ? fList->size() : 0; }
  const UID* begin() const { return fList ? fList->data() : nullptr; }
  const UID* end() const { return fList ? fList->data() + fList->size() : nullptr; }
  void push_back(UID uid) {
    if (!fList) fList = std::make_unique<std::vector<UID>>();
    fList->push_back(uid);
  }
  void clear() { fList.reset(); }
  std::vector<UID> ToVector() const { return fList ? *fList : std::vector<UID>(); }
  friend bool operator==(const SparseUIDs& a, const SparseUIDs& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::unique_ptr<std::vector<UID>> fList;
};

void Xfer(IQRStream* s, std::string& v);
void Xfer(IQRStream* s, double& v);
void Xfer(IQRStream* s, int32& v);
void Xfer(IQRStream* s, bool& v);
void Xfer(IQRStream* s, UID& v);
void Xfer(IQRStream* s, std::vector<UID>& v);
void Xfer(IQRStream* s, SparseUIDs& v);
void Xfer(IQRStream* s, std::vector<std::string>& v);
void Xfer(IQRStream* s, QRRect& v);
void Xfer(IQRStream* s, QRMatrix& v);

// The base of the data implementations: `T` is the plain struct of fields, `kIID` the private IID.
// Read() is for looking; Edit() marks the implementation before-imaged (PreDirty) and returns the
// fields to change.
class IDataHolder : public IQRUnknown {};

template <class T>
class DataImpl : public CQRUnknown<IDataHolder> {
 public:
  using CQRUnknown::CQRUnknown;
  const T& Read() const { return fData; }
  T& Edit() {
    this->PreDirty();
    return fData;
  }
  // Filling a boss that is being built: no before-image is needed.
  T& Init() { return fData; }
  void ReadWrite(IQRStream* s, ImplementationID) { fData.ReadWrite(s); }

 private:
  T fData;
};

struct DocFields {
  std::string name;
  UID workspace;
  std::vector<UID> spreads, masters, layers, stories;
  // The ids the document's file gave its links (links and child links alike), by link UID.
  std::vector<UID> linkUIDs;
  std::vector<std::string> linkIds;
  void ReadWrite(IQRStream* s);
};

struct WorkspaceFields {
  double pageWidth = 612, pageHeight = 792;
  int32 orientation = 0;
  bool facingPages = false;
  double bleed[4] = {0, 0, 0, 0}, slug[4] = {0, 0, 0, 0};  // top, bottom, inside, outside
  int32 pageNaming = 0;
  int32 unitH = 0, unitV = 0, unitText = 0, unitStroke = 0;
  std::vector<UID> swatches, inks;
  int32 blendingSpace = 3;  // ITransparencyPrefs::BlendingSpace
  int32 spotColorMode = 1;  // ISpotColorPrefs::SpotColorMode
  void ReadWrite(IQRStream* s);
};

struct SpreadFields {
  std::vector<UID> pages;
  std::vector<UID> layers;  // spread layers, in document-layer order
  // Master spreads only.
  std::string masterName, masterPrefix;
  UID basedOn;
  void ReadWrite(IQRStream* s);
};

struct PageFields {
  UID spread;
  // The page's size in its own coordinates (0,0 at its top left) and page to spread coordinates.
  QRRect bounds;
  QRMatrix toSpread;
  bool ownSize = false;  // the size was set for this page, not taken from the document
  UID master;
  bool startsSection = false;
  std::string sectionPrefix;
  int32 sectionStart = 1, sectionStyle = 0;
  void ReadWrite(IQRStream* s);
};

struct SpreadLayerFields {
  UID spread, docLayer;
  std::vector<UID> items;
  void ReadWrite(IQRStream* s);
};

struct LayerFields {
  std::string name;
  bool visible = true, printable = true, locked = false;
  void ReadWrite(IQRStream* s);
};

// One per page item: the fields are ordered so that they pack without holes.
struct ItemFields {
  std::string name;
  std::vector<UID> children;
  SparseUIDs inks;  // placed graphics: the inks of the placed file
  QRRect bounds;
  QRMatrix transform;  // inner to parent
  double fillTint = 100, strokeTint = 100, strokeWeight = 1;
  double opacity = 100;
  int32 kind = 0;  // qdoc::ItemKind
  UID parent;      // the spread layer for a top-level item, else the group or frame
  UID fill, stroke;  // swatches
  UID story;
  int32 blendMode = 0;
  int32 interactive = 0;   // kButtonFlag ...
  int32 mediaKind = -1;    // IMediaContent::Kind
  bool overprintFill = false, overprintStroke = false, overprintGap = false;
  bool nonPrinting = false, hidden = false;
  bool knockout = false;  // groups: a knockout transparency group
  void ReadWrite(IQRStream* s);
};

// The interactive elements an item is (ItemFields::interactive).
constexpr int32 kButtonFlag = 1, kMultiStateFlag = 2, kFormFieldFlag = 4, kAnimatedFlag = 8,
                kLegacyMediaFlag = 16;

struct SwatchFields {
  std::string name;
  int32 model = 0;
  std::vector<double> values;
  bool spot = false;
  UID ink;
  int32 kind = 0;  // qdoc::SwatchKind
  // Mixed inks: the spot inks (kInkBoss) and their tints, besides the CMYK values.
  std::vector<UID> mixedInks;
  std::vector<double> mixedTints;
  // Gradients: qdoc::GradientType and the stops (colour swatches, positions 0-100, tints 0-100).
  int32 gradientType = 0;
  std::vector<UID> stopSwatches;
  std::vector<double> stopPositions, stopTints;
  void ReadWrite(IQRStream* s);
};

struct InkFields {
  std::string name;
  int32 kind = 1;
  void ReadWrite(IQRStream* s);
};

using DocData = DataImpl<DocFields>;
using WorkspaceData = DataImpl<WorkspaceFields>;
using SpreadData = DataImpl<SpreadFields>;
using PageData = DataImpl<PageFields>;
using SpreadLayerData = DataImpl<SpreadLayerFields>;
using LayerData = DataImpl<LayerFields>;
using ItemData = DataImpl<ItemFields>;
using SwatchData = DataImpl<SwatchFields>;
using InkData = DataImpl<InkFields>;

// The data implementation of the boss behind `obj`, or nil. No reference is kept: the pointer is
// good while the boss lives (a database keeps its bosses while it is open).
template <class D>
D* PeekData(const IQRUnknown* obj, IID iid) {
  if (!obj) return nullptr;
  IQRUnknown* q = obj->QueryInterface(iid);
  if (!q) return nullptr;
  q->Release();
  return static_cast<D*>(static_cast<IDataHolder*>(q));
}
template <class D>
D* PeekData(IDataBase* db, UID uid, IID iid) {
  if (!db || !uid.IsValid()) return nullptr;
  InterfacePtr<IQRUnknown> obj(static_cast<IQRUnknown*>(db->Instantiate(uid, iid)));
  return obj ? static_cast<D*>(static_cast<IDataHolder*>(obj.get())) : nullptr;
}

// Which class a page item of a given qdoc::ItemKind is.
ClassID ClassOfItemKind(int32 kind);
bool IsPlacedKind(int32 kind);

}  // namespace hostdoc
