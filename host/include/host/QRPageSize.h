// A page size: the design width and height with the output scale factors of the page's transform.
#pragma once

#include <cmath>

#include "host/Types.h"

class QRPageSize {
 public:
  QRPageSize() = default;
  QRPageSize(QRReal width, QRReal height, QRReal xScale = 1.0, QRReal yScale = 1.0)
      : fWidth(width), fHeight(height), fXScale(xScale), fYScale(yScale) {}

  QRReal DesignWidth() const { return fWidth; }
  QRReal DesignHeight() const { return fHeight; }
  QRReal XScale() const { return fXScale; }
  QRReal YScale() const { return fYScale; }
  // The size as it prints: the design size under the scale factors.
  QRReal OutputWidth() const { return std::fabs(fWidth * fXScale); }
  QRReal OutputHeight() const { return std::fabs(fHeight * fYScale); }
  bool DesignIsTall() const { return fHeight > fWidth; }
  bool DesignIsWide() const { return fWidth > fHeight; }

  // Output sizes equal within 1e-4 points: sizes read back from a file or a transform differ in the
  // last digits only.
  friend bool operator==(const QRPageSize& a, const QRPageSize& b) {
    return std::fabs(a.OutputWidth() - b.OutputWidth()) < 1e-4 &&
           std::fabs(a.OutputHeight() - b.OutputHeight()) < 1e-4;
  }

 private:
  QRReal fWidth = 0, fHeight = 0, fXScale = 1.0, fYScale = 1.0;
};
