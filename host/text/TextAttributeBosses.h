// Text attributes as bosses: one class per attribute class, each answering its value
// (ITextAttributeValue), its report (562) and, by type, IBoolAttribute (6914) or IAppliedConditions
// (6939); and the attribute set of one text index (kTextAttributeSetBoss) that answers kenten,
// ruby and font references. Host-internal.
#pragma once

#include "host/AttributeBossList.h"
#include "host/IDataBase.h"
#include "host/UID.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kAttributeStateIID{70279};
constexpr IID kAttributeSetStateIID{70280};

// A new attribute boss of `cls` holding `value` (a reference for the caller); nil for a class the
// table does not know or a value of the wrong type.
IQRUnknown* MakeAttributeBoss(ClassID cls, const AttrValue& value);
// The class and value of an attribute boss; false for anything else.
bool ReadAttributeBoss(const IQRUnknown* boss, ClassID* cls, AttrValue* value);

AttributeBossList ListOfSet(const AttrSet& set);
AttrSet SetOfList(const AttributeBossList& list);

// The attribute set of a story index (kTextAttributeSetBoss), answered as `iid`.
IQRUnknown* MakeAttributeSet(IDataBase* db, UID story, int32 index, const AttrSet& effective, IID iid);
// A font reference (107522) of kind 1 for a family and style of the document of `db`.
IQRUnknown* MakeFontReference(IDataBase* db, const FontValue& font, IID iid);
// True when the document's list of missing fonts (15874) holds the family and style.
bool IsDocumentFontMissing(IDataBase* db, const std::string& family, const std::string& style);
// The document's family boss of that name; kInvalidUID when it has none.
UID FontFamilyUID(IDataBase* db, const std::string& family);

}  // namespace hosttext
