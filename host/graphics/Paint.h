// Paints of the graphics manager: constant colours, images, patterns, axial and radial shadings,
// EPS containers and paints of other types kept without parameters. Host-internal.
#pragma once

#include <vector>

#include "graphics/ColorSpace.h"
#include "graphics/Image.h"
#include "graphics/Object.h"

namespace qgm {

class Graphic;
class DisplayList;

class Paint final : public Object {
 public:
  static constexpr Kind kKind = Kind::kPaint;

  struct Stop {
    float position = 0;
    std::vector<float> values;
  };

  // Nil unless there is one value per colour component of the space (each finite).
  static Ref<Paint> MakeConstant(Ref<ColorSpace> space, std::vector<float> values);
  static Ref<Paint> MakeImage(Ref<Image> image, const QGMMatrix& imageMatrix, bool decode = false);
  // `group` is a Graphic of the group type.
  static Ref<Paint> MakePattern(Ref<Graphic> group, const QGMMatrix& patternMatrix);
  static Ref<Paint> MakePattern(Ref<DisplayList> list, const QGMMatrix& patternMatrix);
  // Nil without stops, for positions outside 0..1 or decreasing, or stops of the wrong width.
  static Ref<Paint> MakeAxial(Ref<ColorSpace> space, const float coords[4], std::vector<Stop> stops,
                              bool extendStart, bool extendEnd);
  static Ref<Paint> MakeRadial(Ref<ColorSpace> space, const float coords[6], std::vector<Stop> stops,
                               bool extendStart, bool extendEnd);
  static Ref<Paint> MakeEPS(Ref<EPSContainer> container);
  // Types kept without parameters: 2, 4, 7 to 13 and 15 and up; nil for the types that have their
  // own constructors.
  static Ref<Paint> MakeOther(int32 type, Ref<ColorSpace> space);

  int32 Type() const { return fType; }
  ColorSpace* Space() const { return fSpace.get(); }
  const std::vector<float>& Values() const { return fValues; }
  Image* GetImage() const { return fImage.get(); }
  const QGMMatrix& ImageMatrix() const { return fMatrix; }
  bool Decode() const { return fDecode; }
  Graphic* PatternGroup() const { return fGroup.get(); }
  DisplayList* PatternList() const { return fList.get(); }
  const QGMMatrix& PatternMatrix() const { return fMatrix; }
  const float* Coords() const { return fCoords; }
  const std::vector<Stop>& Stops() const { return fStops; }
  bool ExtendStart() const { return fExtendStart; }
  bool ExtendEnd() const { return fExtendEnd; }
  EPSContainer* Container() const { return fEPS.get(); }

  // The shading's colour at parameter t (0 at the start, 1 at the end): the stops interpolated
  // linearly; one stop gives its colour everywhere. `out` gets one value per colour component.
  void ShadingColor(double t, std::vector<float>& out) const;

 private:
  Paint();
  ~Paint() override;
  static Ref<Paint> MakeShading(int32 type, Ref<ColorSpace> space, const float* coords, int32 ncoords,
                                std::vector<Stop> stops, bool extendStart, bool extendEnd);
  void GiveUpOwned(std::vector<const Object*>& out) override;

  int32 fType = kQGMPaintConstant;
  Ref<ColorSpace> fSpace;
  std::vector<float> fValues;
  Ref<Image> fImage;
  QGMMatrix fMatrix;
  bool fDecode = false;
  Ref<Graphic> fGroup;
  Ref<DisplayList> fList;
  float fCoords[6] = {0, 0, 0, 0, 0, 0};
  std::vector<Stop> fStops;
  bool fExtendStart = false, fExtendEnd = false;
  Ref<EPSContainer> fEPS;
};

}  // namespace qgm
