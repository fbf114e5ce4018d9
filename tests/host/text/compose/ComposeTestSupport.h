// Stories, frames and a font resolver over the DejaVu files for the composer tests, and the
// invariants every composition must keep.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "text/compose/Composer.h"

namespace composetest {

inline const std::filesystem::path kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline const std::filesystem::path kDejaVuSans = kDejaVuFolder / "DejaVuSans.ttf";

// "DejaVu Sans" (Regular, Bold) and "DejaVu Serif" by path; any other font is missing.
inline hosttext::FontResolver DejaVuResolver() {
  return [](std::string_view family, std::string_view style) -> std::optional<hosttext::FontFace> {
    const bool regular = style.empty() || style == "Regular";
    if (family == "DejaVu Sans" && regular) return hosttext::FontFace{kDejaVuSans, 0};
    if (family == "DejaVu Sans" && style == "Bold") return hosttext::FontFace{kDejaVuFolder / "DejaVuSans-Bold.ttf", 0};
    if (family == "DejaVu Serif" && regular) return hosttext::FontFace{kDejaVuFolder / "DejaVuSerif.ttf", 0};
    return std::nullopt;
  };
}

inline hosttext::CharacterAttributes Sans(double size = 12.0, uint32 index = 0) {
  hosttext::CharacterAttributes a;
  a.fontFamily = "DejaVu Sans";
  a.pointSize = size;
  a.language = "en_US";
  a.attributeIndex = index;
  return a;
}

// A story with one character run and one paragraph run over all of its text.
inline hosttext::StoryInput Story(std::u16string text, hosttext::CharacterAttributes characters = Sans(),
                                  hosttext::ParagraphAttributes paragraph = {}) {
  hosttext::StoryInput story;
  story.text = std::move(text);
  const auto length = static_cast<hosttext::TextIndex>(story.text.size());
  if (length > 0) {
    story.characterRuns.push_back({0, length, std::move(characters)});
    story.paragraphRuns.push_back({0, length, std::move(paragraph)});
  }
  return story;
}

inline hosttext::FrameSpec Frame(double width, double height, int32 columns = 1, double gutter = 12.0) {
  hosttext::FrameSpec frame;
  frame.width = width;
  frame.height = height;
  frame.columnCount = columns;
  frame.gutter = gutter;
  return frame;
}

// Words of varied length, `count` of them, with a paragraph end after every `perParagraph`.
inline std::u16string Words(int count, int perParagraph = 60) {
  static const char16_t* const kWords[] = {u"the", u"composer", u"sets", u"lines", u"of", u"text", u"into",
                                           u"columns", u"and", u"frames", u"with", u"glyphs", u"shaped",
                                           u"from", u"real", u"fonts", u"a", u"threaded", u"story", u"flows"};
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    text += kWords[(i * 7 + i / 3) % 20];
    text += (i + 1) % perParagraph == 0 ? u'\r' : u' ';
  }
  return text;
}

// The width a line of a parcel may take: its column's less the indents of its paragraph (and the
// first line's indent), or a sub-column's in a split paragraph. Bullets are left out: a line after
// a bullet is narrower still.
inline double AvailableWidth(const hosttext::Parcel& parcel, const hosttext::StoryInput& story, const hosttext::Line& line) {
  hosttext::TextIndex start = line.start;
  while (start > story.composeStart && story.text[size_t(start - 1)] != u'\r') --start;
  hosttext::ParagraphAttributes a;
  for (const hosttext::ParagraphRun& run : story.paragraphRuns) {
    if (start >= run.start && start < run.start + run.length) a = run.attributes;
  }
  const double column = parcel.bounds.right - parcel.bounds.left - a.leftIndent - a.rightIndent;
  if (a.columnSpan.kind == hosttext::ColumnSpanKind::kSplit && story.columnSpansAllowed) {
    const int32 n = a.columnSpan.splitCount;
    return (column - (n - 1) * a.columnSpan.splitGutter) / n;
  }
  return column - (line.start == start ? a.firstLineIndent : 0.0);
}

// What every composition must keep: parcels follow each other through the composed text without
// gaps, lines cover their parcel and runs their line exactly, glyph advances add up to the runs'
// widths, lines lie inside their parcel, and a line wider than its column holds one grapheme.
inline void ExpectInvariants(const hosttext::Composition& c, const hosttext::StoryInput& story) {
  using hosttext::TextIndex;
  TextIndex next = c.composedStart;
  for (size_t p = 0; p < c.parcels.size(); ++p) {
    const hosttext::Parcel& parcel = c.parcels[p];
    SCOPED_TRACE("parcel " + std::to_string(p));
    EXPECT_EQ(parcel.textStart, next);
    EXPECT_GE(parcel.textLength, 0);
    EXPECT_FALSE(parcel.outOfDate);
    TextIndex lineNext = parcel.textStart;
    for (size_t l = 0; l < parcel.lines.size(); ++l) {
      const hosttext::Line& line = parcel.lines[l];
      SCOPED_TRACE("line " + std::to_string(l));
      EXPECT_EQ(line.start, lineNext);
      EXPECT_LE(line.baseline + line.descent, parcel.bounds.bottom + 1e-6);
      EXPECT_GE(line.baseline - line.ascent, parcel.bounds.top - 1e-6);
      EXPECT_GE(line.x, parcel.bounds.left - 1e-6);
      TextIndex runNext = line.start;
      for (const hosttext::Run& run : line.runs) {
        EXPECT_EQ(run.start, runNext);
        EXPECT_GT(run.length, 0);
        runNext = run.start + run.length;
        double advances = 0.0;
        for (const hosttext::Glyph& g : run.glyphs) {
          advances += g.advance;
          EXPECT_GE(g.cluster, 0);
          EXPECT_LT(g.cluster, run.length);
        }
        // A tab advances without a glyph; every other advance is a glyph's.
        const bool hasTab = story.text.substr(size_t(run.start), size_t(run.length)).find(u'\t') != std::u16string::npos;
        if (run.kind == hosttext::RunKind::kText && !run.glyphs.empty() && !hasTab) {
          EXPECT_NEAR(advances, run.width, 1e-3);
        }
      }
      if (!line.runs.empty() || line.length > 0) {
        EXPECT_EQ(runNext, line.start + line.length);
      }
      if (!line.table) {
        const double available = AvailableWidth(parcel, story, line);
        if (line.width > available + 1e-6) {
          // A lone grapheme or object: one cluster of glyphs, or one object and no glyphs.
          std::set<TextIndex> clusters;
          int objects = 0;
          for (const hosttext::Run& run : line.runs) {
            if (run.kind == hosttext::RunKind::kInlineObject) ++objects;
            for (const hosttext::Glyph& g : run.glyphs) clusters.insert(run.start + g.cluster);
          }
          EXPECT_EQ(clusters.size() + size_t(objects), 1u) << "line of width " << line.width << " in " << available;
        } else {
          EXPECT_LE(line.x + line.width, parcel.bounds.right + 1e-6);
        }
      }
      lineNext = line.start + line.length;
    }
    EXPECT_EQ(lineNext, parcel.textStart + parcel.textLength);
    next = parcel.textStart + parcel.textLength;
  }
  if (c.oversetStart) {
    EXPECT_EQ(*c.oversetStart, next);
  } else {
    EXPECT_EQ(next, c.composedEnd);
  }
}

}  // namespace composetest
