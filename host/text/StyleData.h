// The persistent fields of styles, style groups and the text facts a document workspace keeps
// (its style roots, conditions, condition indicators and text variables), and resolving a style
// with the styles it is based on. Host-internal.
#pragma once

#include <string>
#include <vector>

#include "document/DocumentData.h"
#include "host/IDataBase.h"
#include "host/UID.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kStyleDataIID{70261};
constexpr IID kStyleGroupDataIID{70262};
constexpr IID kTextWorkspaceDataIID{70263};

// The five kinds of styles, in the order of the fields below.
enum class StyleKind : int32 { kParagraph = 0, kCharacter = 1, kObject = 2, kTable = 3, kCell = 4 };
constexpr int kStyleKindCount = 5;

ClassID StyleClassOf(StyleKind kind);
// The attribute scopes a style of `kind` may set: paragraph styles set paragraph and character
// attributes.
bool StyleKindAllows(StyleKind kind, AttrScope scope);
// The root style's name of each kind ("[No Paragraph Style]", "[None]", ...).
const char* RootStyleName(StyleKind kind);

struct StyleFields {
  int32 kind = 0;  // StyleKind
  std::string name;
  UID basedOn;  // kInvalidUID for a root style and for a style based on none
  UID group;    // the group node that lists it
  bool root = false;
  AttrSet attributes;
  void ReadWrite(IQRStream* s);
};

struct StyleGroupFields {
  int32 kind = 0;
  std::string name;
  UID parent;  // kInvalidUID for the root group of a kind
  std::vector<UID> children;
  void ReadWrite(IQRStream* s);
};

struct TextVariableFields {
  UID uid;
  std::string name;
  uint32 type = 0;      // a variable type class (kCaptionMetadataVariableType)
  uint32 provider = 0;  // the caption data provider's class
  std::string field;
  std::string text;     // custom variables: the text they show
};

struct TextWorkspaceFields {
  UID rootGroups[kStyleKindCount];
  UID rootStyles[kStyleKindCount];
  std::vector<UID> conditions;
  int32 indicatorMode = 2;  // IConditionPrefs::IndicatorMode
  std::vector<UID> variables;
  void ReadWrite(IQRStream* s);
};

struct ConditionFields {
  std::string name;
  bool visible = true;
  int32 indicator = 0;  // ICondition::Indicator
  void ReadWrite(IQRStream* s);
};

using StyleData = hostdoc::DataImpl<StyleFields>;
using StyleGroupData = hostdoc::DataImpl<StyleGroupFields>;
using TextWorkspaceData = hostdoc::DataImpl<TextWorkspaceFields>;
using ConditionData = hostdoc::DataImpl<ConditionFields>;
constexpr IID kConditionDataIID{70264};

// The text fields of the document's workspace; nil for a database that is no document.
TextWorkspaceData* WorkspaceTextData(IDataBase* db);

// The attributes `style` gives: its own over its parents', over the root of its kind. Parents are
// followed at most 64 deep (the loader refuses cycles; a damaged chain is cut there).
AttrSet ResolveStyle(IDataBase* db, UID style);
// The defaults of every attribute of the scope, from the table, overridden by the root paragraph
// style for paragraph and character attributes.
AttrSet DefaultAttributes(IDataBase* db);

}  // namespace hosttext
