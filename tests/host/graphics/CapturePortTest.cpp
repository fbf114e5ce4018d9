// Recording ports: graphics appended under the innermost open group, a surplus end closing nothing,
// drawing areas with a matrix, and a recording step failed on purpose raising its error.
#include "graphics/CapturePort.h"

#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "graphics/RecordingOutline.h"
#include "host/QGMClient.h"

namespace {

using namespace qgm;

// Drives a CapturePort over a root group and checks the tree it leaves, either as the text lines
// of Outline or through the root's children. Each test makes its own root and port, so no
// recording carries over. The fixture adds nothing to GraphicsTest, whose destructor compares the
// count of live objects, so a reference left behind also fails the test.
class CapturePortTest : public gfxtest::GraphicsTest {};

Ref<Graphic> Fill() {
  Graphic::LeafParts p;
  p.path = Path::MakeRect(QRRect(0, 0, 1, 1), 0, {});
  p.colorPaint = Paint::MakeConstant(ColorSpace::MakeDevice(kQGMFamilyGray, false), {0});
  return Graphic::MakeLeaf(std::move(p));
}

TEST_F(CapturePortTest, GraphicsGoUnderTheInnermostGroupAndTheRootNeverCloses) {
  Ref<Graphic> root = Graphic::MakeGroup();
  Ref<CapturePort> port = CapturePort::Make(root);
  ASSERT_TRUE(port);
  port->AppendLeaf(Fill());
  Graphic::GroupParts parts;
  parts.alpha = 0.5f;
  parts.blendMode = kQGMBlendMultiply;
  port->BeginGroup(parts);
  port->AddMetadata(kQGMMetadataMarker, "PreflightShape", Dictionary::Make());
  port->AppendLeaf(Fill());
  port->AddMetadata(kQGMMetadataMarker, "PreflightShape", nullptr);
  EXPECT_TRUE(port->EndGroup());
  // Just the root is open by now, so this end answers false, and the fill after it still lands in
  // the root, unindented in the outline.
  EXPECT_FALSE(port->EndGroup());
  port->AppendLeaf(Fill());
  EXPECT_EQ(port->MarkCount(), 3u);
  EXPECT_EQ(Outline(*root), (std::vector<std::string>{"fill Gray(0)", "group alpha 0.5 multiply",
                                                      "  begin PreflightShape []", "  fill Gray(0)",
                                                      "  end PreflightShape", "fill Gray(0)"}));
}

TEST_F(CapturePortTest, InsideADrawingAreaGraphicsAreRecordedUnderItsMatrix) {
  Ref<Graphic> root = Graphic::MakeGroup();
  Ref<CapturePort> port = CapturePort::Make(root);
  int32 started = 0;
  // The matrix ends up on a group that wraps what the area draws, hence child 0 with a matrix.a of
  // 2; the fill drawn after EndDrawing is a bare leaf again.
  port->StartDrawingArea(QGMMatrix{2, 0, 0, 2, 5, 5}, &started);
  EXPECT_EQ(started, 1);
  port->DrawGraphic(Fill());
  port->EndDrawing();
  port->DrawGraphic(Fill());
  ASSERT_EQ(root->Children().size(), 2u);
  EXPECT_EQ(root->Children()[0]->Type(), kQGMGraphicGroup);
  EXPECT_EQ(root->Children()[0]->Group().matrix.a, 2);
  EXPECT_EQ(root->Children()[1]->Type(), kQGMGraphicLeaf);
}

TEST_F(CapturePortTest, ARecordingStepFailedOnPurposeRaisesItsErrorOnItsNthCall) {
  Ref<Graphic> root = Graphic::MakeGroup();
  Ref<CapturePort> port = CapturePort::Make(root);
  // Call 1 records, call 2 throws and adds nothing, call 3 records again. The failed call is still
  // counted, which gives 3 calls but 2 children.
  ASSERT_TRUE(ZIBTesting::FailProcedure("QGMCapture.AppendLeaf", 2, kZIBErrNoMemory));
  port->AppendLeaf(Fill());
  try {
    port->AppendLeaf(Fill());
    FAIL() << "the second append should fail";
  } catch (const ZIBError& e) {
    EXPECT_EQ(e.Code(), kZIBErrNoMemory);
    EXPECT_STREQ(e.Table(), "QGMCapture.AppendLeaf");
  }
  port->AppendLeaf(Fill());
  EXPECT_EQ(ZIBTesting::CallCount("QGMCapture.AppendLeaf"), 3);
  EXPECT_EQ(root->Children().size(), 2u);
  EXPECT_FALSE(ZIBTesting::FailProcedure("QGMNoSuch.Procedure", 1));
  // The root must be a group; a leaf gives a null port.
  EXPECT_FALSE(CapturePort::Make(Fill()));
}

}  // namespace
