// Numbers of the host's text: the classes of text objects, the attribute classes (each text
// attribute is a class of its own, so that attribute lists hold one boss per attribute), the
// strands a text model answers by ID, and the host's own interface IDs of its text objects. Numbers
// the plug-in's data names are used as given; the host's own choices lie in the block 70200 to 70499
// of every role.
#pragma once

#include "host/IDs.h"

// ---- Classes of text objects ----------------------------------------------------------------------
// kStoryBoss (3599) and kTextFrameBoss (3596) are in DocumentIDs.h.
constexpr ClassID kFootnoteBoss{591};
constexpr ClassID kInlineBoss{610};       // an item anchored in the text, standing in the line
constexpr ClassID kTableFrameBoss{46673};
// The classes of a composed run's adornments.
constexpr ClassID kKentenAdornmentBoss{689};
constexpr ClassID kRubyAdornmentBoss{692};
constexpr ClassID kBulletAdornmentBoss{8215};

constexpr ClassID kTextContentBoss{70200};   // the multi-column area inside a text frame
constexpr ClassID kTextColumnBoss{70201};    // one column of a text frame
constexpr ClassID kStoryThreadBoss{70202};   // a story thread, as a text model answers it
constexpr ClassID kWaxRunBoss{70203};        // a composed run, as a wax line answers it
constexpr ClassID kTextAttributeSetBoss{70204};  // the attributes at one text index
constexpr ClassID kParaStyleBoss{70205};
constexpr ClassID kCharStyleBoss{70206};
constexpr ClassID kObjectStyleBoss{70207};
constexpr ClassID kTableStyleBoss{70208};
constexpr ClassID kCellStyleBoss{70209};
constexpr ClassID kStyleGroupBoss{70210};
constexpr ClassID kNoteBoss{70211};
constexpr ClassID kTableModelBoss{70212};
constexpr ClassID kCellTextBoss{70213};      // the text of one table cell
constexpr ClassID kCellParcelBoss{70214};    // a cell as a table frame lays it out
constexpr ClassID kConditionBoss{70215};
constexpr ClassID kTextVariableBoss{70216};
constexpr ClassID kVariableInstanceBoss{70217};
constexpr ClassID kXRefSourceBoss{70218};
constexpr ClassID kXRefDestinationBoss{70219};
constexpr ClassID kTextMarkerBoss{70220};
constexpr ClassID kSelectionManagerBoss{70221};
constexpr ClassID kCaptionDataProviderBoss{70222};
constexpr ClassID kTextCommandBoss{70223};   // the undoable text edits (insert, delete, attributes, styles)
constexpr ClassID kTextFrameCommandBoss{70224};  // frame settings (columns, insets, size)
constexpr ClassID kStrandBoss{70226};        // a strand of a story, as a text model answers it
constexpr ClassID kFrameListBoss{70227};

// ---- Attribute classes ----------------------------------------------------------------------------
// Character attributes.
constexpr ClassID kTextAttrFillColor{6913};
constexpr ClassID kTextAttrFont{6914};          // family and style
constexpr ClassID kTextAttrPointSize{6915};
constexpr ClassID kTextAttrHorizontalScale{6916};
constexpr ClassID kTextAttrVerticalScale{6917};
constexpr ClassID kTextAttrBaselineShift{6918};
constexpr ClassID kTextAttrKerningMethod{6919};
constexpr ClassID kTextAttrTracking{6923};
constexpr ClassID kTextAttrFillTint{6924};
constexpr ClassID kTextAttrStrokeColor{6925};
constexpr ClassID kTextAttrStrokeTint{6926};
constexpr ClassID kTextAttrStrokeWeight{6927};
constexpr ClassID kTextAttrManualKerning{6931};
constexpr ClassID kTextAttrUnderline{6932};
constexpr ClassID kTextAttrStrikethrough{6933};
constexpr ClassID kTextAttrLanguage{6941};
constexpr ClassID kTextAttrOverprintStroke{6979};
constexpr ClassID kTextAttrOverprintFill{6980};
constexpr ClassID kTextAttrUnderlineGapOverprint{7055};
constexpr ClassID kTextAttrUnderlineOverprint{7058};
constexpr ClassID kTextAttrStrikeGapOverprint{7064};
constexpr ClassID kTextAttrStrikeOverprint{7067};
constexpr ClassID kTextAttrKenten{16910};
constexpr ClassID kTextAttrRuby{16913};
constexpr ClassID kTextAttrTsume{16925};
constexpr ClassID kTextAttrAkiBefore{16930};
constexpr ClassID kTextAttrAkiAfter{16931};
constexpr ClassID kTextAttrConditions{132884};  // the conditions applied to the text
// Paragraph attributes.
constexpr ClassID kParaAttrAlignment{7001};
constexpr ClassID kParaAttrRuleAboveOverprint{7002};
constexpr ClassID kParaAttrRuleBelowOverprint{7003};
constexpr ClassID kParaAttrRuleAbove{7004};
constexpr ClassID kParaAttrRuleBelow{7005};
constexpr ClassID kParaAttrLeftIndent{7006};
constexpr ClassID kParaAttrRightIndent{7007};
constexpr ClassID kParaAttrFirstLineIndent{7008};
constexpr ClassID kParaAttrSpaceBefore{7009};
constexpr ClassID kParaAttrSpaceAfter{7010};
constexpr ClassID kParaAttrLeading{7011};
constexpr ClassID kParaAttrMaxWordSpacing{7012};
constexpr ClassID kParaAttrMaxGlyphScale{7016};
constexpr ClassID kParaAttrColumnSpan{7017};
constexpr ClassID kParaAttrBullet{7018};
constexpr ClassID kParaAttrRuleAboveGapOverprint{7033};
constexpr ClassID kParaAttrRuleBelowGapOverprint{7037};
// Table, cell and object attributes (the attributes of table, cell and object styles).
constexpr ClassID kCellAttrInsets{70401};
constexpr ClassID kCellAttrFillColor{70402};
constexpr ClassID kCellAttrMinHeight{70403};
constexpr ClassID kTableAttrStrokeWeight{70411};
constexpr ClassID kTableAttrStrokeColor{70412};
constexpr ClassID kObjectAttrInsets{70421};
constexpr ClassID kObjectAttrColumns{70422};
constexpr ClassID kObjectAttrGutter{70423};

// ---- Strands: what a text model answers by ID (ITextModel::QueryStrand) ---------------------------
constexpr ClassID kOwnedItemStrand{520};
constexpr ClassID kCharAttrStrand{565};
constexpr ClassID kParaAttrStrand{566};
constexpr ClassID kSpellingStrand{11554};

// ---- Variable types -------------------------------------------------------------------------------
constexpr ClassID kCaptionMetadataVariableType{51904};
constexpr ClassID kCustomTextVariableType{70430};

// ---- Services -------------------------------------------------------------------------------------
// Providers of the data that caption variables show (ICaptionDataProvider, 35920).
constexpr ServiceID kCaptionDataProviderService{35845};
