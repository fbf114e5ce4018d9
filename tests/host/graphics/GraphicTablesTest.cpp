// The procedure tables as a client reaches them through the binder: a recording made, walked and
// read back through the glue, counted handles released, wrong kinds refused, and a procedure failed
// on purpose raising a ZIBError the caller catches with nothing leaked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "host/QGMClient.h"

namespace {

using qgmclient::Call;
using qgmclient::GraphicsRef;
using qgmclient::New;

class GraphicTablesTest : public gfxtest::GraphicsTest {};

// Records a CMYK square and a marker pair into a new group, as a client would.
GraphicsRef Record() {
  GraphicsRef group = New(&QGMNewGraphicGroupProcs::NewGroup);
  GraphicsRef capture = New(&QGMNewGraphixCapturePortProcs::NewCapturePort, group.get());
  GraphicsRef port = New(&QGMNewGStateToGraphixPortProcs::NewGStatePort, capture.get());
  GraphicsRef cmyk = New(&QGMNewColorSpaceProcs::NewBase, 0, 0, 1, 0, 0, 0);
  const float black[4] = {0, 0, 0, 1};
  GraphicsRef paint = New(&QGMNewPaintProcs::NewConstant, cmyk.get(), black, 4);
  const uint8 ops[] = {kQGMMoveTo, kQGMLineTo, kQGMLineTo, kQGMLineTo, kQGMClosePath};
  const float pts[] = {0, 0, 10, 0, 10, 10, 0, 10};
  GraphicsRef path = New(&QGMNewPathProcs::NewPath, 5u, ops, 4u, pts, 0u, 1.0f);
  GraphicsRef dict = New(&QGMNewDictionaryProcs::NewDictionary);
  Call(&QGMGraphixPortProcs::AddMetadata, port.get(), kQGMMetadataMarker, "PreflightShape", dict.get());
  const QGMMatrix identity;
  GraphicsRef leaf = New(&QGMNewGraphicProcs::NewLeaf, path.get(), &identity, paint.get(), &identity,
                         static_cast<ZIBRef>(nullptr), &identity, 1.0f, 1);
  Call(&QGMGraphixPortProcs::DrawGraphic, port.get(), leaf.get());
  Call(&QGMGraphixPortProcs::AddMetadata, port.get(), kQGMMetadataMarker, "PreflightShape",
       static_cast<ZIBRef>(nullptr));
  return group;
}

int32 Collect(int32 kind, ZIBRef graphic, ZIBRef, void* client) {
  auto* out = static_cast<std::vector<std::string>*>(client);
  std::string line = std::to_string(kind);
  if (kind == kQGMGraphicMetadata) {
    const char* name = nullptr;
    ZIBRef dict = nullptr;
    Call(&QGMGraphicProcs::GetMetadataDict, graphic, &name, &dict);
    line += std::string(" ") + name + (dict ? " begin" : " end");
  } else if (kind == kQGMGraphicLeaf) {
    ZIBRef paint = nullptr;
    QGMMatrix m;
    Call(&QGMGraphicProcs::GetColorServer, graphic, &paint, &m);
    const float* values = nullptr;
    int32 count = 0;
    Call(&QGMPaintProcs::GetConstantValues, paint, &values, &count);
    int32 overprint = 0;
    float alpha = 0.25f;
    int32 blend = kQGMBlendLeft;
    Call(&QGMGraphicProcs::GetOverPrint, graphic, &overprint);
    Call(&QGMGraphicProcs::GetAlpha, graphic, &alpha);
    Call(&QGMGraphicProcs::GetBlendingMode, graphic, &blend);
    line += " k" + std::to_string(values[3]).substr(0, 3) + " op" + std::to_string(overprint) + " a" +
            std::to_string(alpha).substr(0, 3) + (blend == kQGMBlendLeft ? " left" : " set");
  }
  out->push_back(line);
  return out->size() == 1 ? kQGMIterDescend : kQGMIterSkip;
}

TEST_F(GraphicTablesTest, ARecordingMadeThroughTheTablesIsWalkedAndReadBackThroughThem) {
  GraphicsRef group = Record();
  GraphicsRef iterator = New(&QGMNewGraphicIteratorProcs::NewIterator);
  std::vector<std::string> lines;
  Call(&QGMGraphicGroupProcs::IterateGraphics, group.get(), iterator.get(), &Collect, static_cast<void*>(&lines));
  // The leaf sets alpha and overprint; it leaves its blending mode, so the caller's default stands.
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2 PreflightShape begin", "0 k1.0 op1 a1.0 left",
                                             "2 PreflightShape end"}));
  int32 count = 0;
  Call(&ZIBContainerProcs::GetRefCount, group.get(), &count);
  EXPECT_EQ(count, 1);
}

TEST_F(GraphicTablesTest, WrongKindsAndNilArgumentsAreRefusedWithTheirCodes) {
  GraphicsRef cmyk = New(&QGMNewColorSpaceProcs::NewBase, 0, 0, 1, 0, 0, 0);
  int32 type = -1;
  try {
    Call(&QGMPathProcs::GetPathType, cmyk.get(), &type);
    FAIL();
  } catch (const ZIBError& e) {
    EXPECT_EQ(e.Code(), kZIBErrWrongType);
    EXPECT_STREQ(e.Table(), QGMPathProcs::kName);
  }
  EXPECT_EQ(type, -1);
  EXPECT_EQ(ZIBGetLastError(), kZIBErrWrongType);
  const auto& paths = qgmclient::Procs<QGMPathProcs>();
  EXPECT_EQ(paths.GetPathType(nullptr, &type), kZIBErrNilArgument);
  const float one[1] = {0};
  ZIBRef out = nullptr;
  EXPECT_EQ(qgmclient::Procs<QGMNewPaintProcs>().NewConstant(cmyk.get(), one, 1, &out), kZIBErrRange);
  EXPECT_EQ(out, nullptr);
}

TEST_F(GraphicTablesTest, AProcedureFailedOnItsNthCallRaisesAndEveryHolderReleases) {
  // The second NewConstant of the recording is the leaf's paint; fail the first instead, then the
  // leaf: each time the error reaches the caller and nothing made so far outlives it (the fixture
  // counts the live objects).
  for (const char* procedure : {"QGMNewPaint.NewConstant", "QGMNewGraphic.NewLeaf", "QGMGraphixPort.DrawGraphic"}) {
    ZIBTesting::ClearFailures();
    ASSERT_TRUE(ZIBTesting::FailProcedure(procedure, 1, kZIBErrInjected)) << procedure;
    bool raised = false;
    try {
      Record();
    } catch (const ZIBError& e) {
      raised = true;
      EXPECT_EQ(e.Code(), kZIBErrInjected) << procedure;
    }
    EXPECT_TRUE(raised) << procedure;
  }
  ZIBTesting::ClearFailures();
  EXPECT_NO_THROW(Record());
}

TEST_F(GraphicTablesTest, ATableTheBinderLacksRaisesNoInterface) {
  ZIBTesting::HideProcedure(QGMPaintProcs::kName);
  try {
    qgmclient::Procs<QGMPaintProcs>();
    FAIL();
  } catch (const ZIBError& e) {
    EXPECT_EQ(e.Code(), kZIBErrNoInterface);
  }
}

}  // namespace
