// Report text: UTF-8 of the host's UTF-16 text, CR LF after every line, no byte-order mark, a
// conversion failure that writes nothing of its line, and a file that cannot be created.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ReportTestSession.h"
#include "host/CAlert.h"
#include "host/MemoryStream.h"
#include "reports/ReportText.h"

namespace {

using namespace reports;
using reportstest::ReportTest;

std::string Bytes(const MemoryWriteStream& s) {
  return std::string(s.GetBytes().begin(), s.GetBytes().end());
}

QRString Units(std::u16string u) { return QRString(std::move(u)); }

TEST(ReportTextTest, CodePointsBecomeTheirUtf8Bytes) {
  // One row per form of UTF-8: one to four bytes, a pair of surrogates read as one code point.
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    std::string bytes;
    Utf16ToUtf8(c.in.data(), c.in.data() + c.in.size(), &bytes);
    EXPECT_EQ(bytes, c.out);
  }
}

TEST(ReportTextTest, AnUnpairedSurrogateThrowsItsMessageAndAppendsNothing) {
  struct Case {
    std::u16string in;
    const char* message;
  } cases[] = {
      {u"a\xDC00", kLowSurrogateMessage},
      {u"a\xD800", kHighSurrogateMessage},
      {u"a\xD800\r", kHighSurrogateMessage},
      {u"a\xD800x", kHighSurrogateMessage},
  };
  for (const Case& c : cases) {
    std::string bytes = "kept";
    try {
      Utf16ToUtf8(c.in.data(), c.in.data() + c.in.size(), &bytes);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(bytes, "kept");
  }
}

TEST(ReportTextTest, EveryLineEndsWithCrLfAndALineThatCannotBeConvertedWritesNothing) {
  MemoryWriteStream s;
  ReportLineWriter w(&s);
  QRString line("abc");
  w.WriteLine(&line);
  EXPECT_TRUE(line.IsEmpty()) << "the line string is emptied for reuse";
  w.WriteBlank();
  w.WriteReportLine(Units(u"\u00E9"));
  EXPECT_EQ(Bytes(s), "abc\r\n\r\n\xC3\xA9\r\n");
  EXPECT_THROW(w.WriteReportLine(Units(u"x\xDC00")), std::runtime_error);
  w.BeginBlock();
  w.WriteReportLine(QRString("one"));
  EXPECT_THROW(w.WriteReportLine(Units(u"\xD800")), std::runtime_error);
  EXPECT_EQ(Bytes(s), "abc\r\n\r\n\xC3\xA9\r\n") << "nothing of the bad line or of its block";
}

TEST(ReportTextTest, ABlockGoesOutInOneWrite) {
  MemoryWriteStream s;
  ReportLineWriter w(&s);
  w.BeginBlock();
  w.WriteReportLine(QRString("a"));
  w.WriteBlank();
  EXPECT_TRUE(s.GetBytes().empty());
  w.EndBlock();
  EXPECT_EQ(Bytes(s), "a\r\n\r\n");
}

TEST(ReportTextTest, AWriteFailureIsRememberedAndTheFinishAnswersFalse) {
  // A stream that failed once (a full disk) keeps failing; the writer goes on but answers false.
  MemoryWriteStream s;
  ReportLineWriter w(&s);
  w.WriteReportLine(QRString("kept"));
  EXPECT_FALSE(w.Failed());
  s.SetFailure(StreamState::kIOError, "no space left");
  w.WriteReportLine(QRString("lost"));
  EXPECT_TRUE(w.Failed());
  EXPECT_FALSE(w.Finish());
}

TEST(ReportTextTest, NumbersPastFourGiBPrintWhole) {
  Line l;
  l.Num(0).Lit(" ").Num(uint64(5) << 30).Lit(" ").Num(~uint64(0));
  EXPECT_EQ(l.Get().GetUTF8String(), "0 5368709120 18446744073709551615");
}

class ReportStreamTest : public ReportTest {};

TEST_F(ReportStreamTest, AFileThatCannotBeCreatedAlertsOnlyWhenAsked) {
  // The folder of the file does not exist: no stream, and the alert only when asked for.
  const QLFile file(TempFolder() / "no-such-folder" / "r.txt");
  AlertRecorder::Clear();
  EXPECT_EQ(CreateReportStream(file, kFalse), nullptr);
  EXPECT_TRUE(AlertRecorder::GetRecords().empty());
  EXPECT_EQ(CreateReportStream(file, kTrue), nullptr);
  ASSERT_EQ(AlertRecorder::GetRecords().size(), 1u);
  EXPECT_EQ(AlertRecorder::GetRecords()[0].kind, CAlert::Kind::kError);
  EXPECT_EQ(AlertRecorder::GetRecords()[0].text, "Could not create the report file.");
}

TEST_F(ReportStreamTest, AFileAppearsOnlyWhenFinishedWhole) {
  // Released without finishing (a conversion failure), the stream leaves no file; finished, the file
  // holds exactly the lines.
  const QLFile file(TempFolder() / "r.txt");
  {
    InterfacePtr<IQRStream> s(CreateReportStream(file, kFalse));
    ASSERT_TRUE(s);
    ReportLineWriter w(s.get());
    w.WriteReportLine(QRString("partial"));
  }
  EXPECT_FALSE(std::filesystem::exists(file.GetPath()));
  InterfacePtr<IQRStream> s(CreateReportStream(file, kFalse));
  ReportLineWriter w(s.get());
  w.WriteReportLine(QRString("abc"));
  EXPECT_TRUE(w.Finish());
  EXPECT_EQ(reportstest::ReadBytes(file.GetPath()), "abc\r\n");
}

}  // namespace
