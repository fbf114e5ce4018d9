// Outlines of recordings, walked without recursion.
#include "graphics/RecordingOutline.h"

#include <cstdio>

#include "graphics/Text.h"

namespace qgm {
namespace {

// Four significant digits are printed, so 0.1f widened to double still reads 0.1, while 123456
// becomes 1.235e+05. Output of this form fits well within 32 characters.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

std::string Values(const std::vector<float>& v) {
  std::string s;
  // Number gives at least one character, so s is empty just before the first value and no space
  // leads the list: 0, 0, 0, 1 becomes "0 0 0 1".
  for (float f : v) s += (s.empty() ? "" : " ") + Number(f);
  return s;
}

// Indexed directly by the blend mode number, so the order carries meaning: entry 1 is multiply.
// The limit of 16 in BlendName has to match the number of entries.
const char* kBlendNames[] = {"normal",     "multiply",  "screen",     "overlay", "softLight",  "hardLight",
                             "colorDodge", "colorBurn", "darken",     "lighten", "difference", "exclusion",
                             "hue",        "saturation", "color",     "luminosity"};

std::string BlendName(int32 mode) {
  return mode >= 0 && mode < 16 ? kBlendNames[mode] : "blend " + std::to_string(mode);
}

}  // namespace

// Calls itself for the base of an indexed space and for the source space of an unnamed component,
// so a "+alpha" can also appear inside a longer description.
std::string DescribeSpace(const ColorSpace* s) {
  if (!s) return "none";
  std::string d;
  switch (s->Family()) {
    case kQGMFamilyGray:
      d = "Gray";
      break;
    case kQGMFamilyRGB:
      d = "RGB";
      break;
    case kQGMFamilyCMYK:
      d = "CMYK";
      break;
    case kQGMFamilyLab:
      d = "Lab";
      break;
    case kQGMFamilySeparation:
      // A nil name cannot be appended to a std::string, hence the question mark.
      d = std::string("Separation ") + (s->Colorant(0) ? s->Colorant(0) : "?");
      break;
    case kQGMFamilyDeviceN: {
      d = s->NChannelList() ? "NChannel(" : "DeviceN(";
      for (int32 c = 0; c < s->NumColorComponents(); ++c) {
        const char* name = s->Colorant(c);
        std::string part = name ? name : "";
        // A component without a name is written as its source space and plate, such as CMYK.2.
        // Since p and plate start as nil and -1, a lookup that sets neither reads none.-1.
        if (!name) {
          const ColorSpace* p = nullptr;
          int32 plate = -1;
          s->NChannelDef(c, &p, &plate);
          part = DescribeSpace(p) + "." + std::to_string(plate);
        }
        d += (c ? "," : "") + part;
      }
      d += ")";
      break;
    }
    case kQGMFamilyIndexed:
      d = "Indexed " + DescribeSpace(s->Base()) + " " + std::to_string(s->IndexedEntries());
      break;
    default:
      d = "Other";
      break;
  }
  if (s->HasAlpha()) d += "+alpha";
  return d;
}

std::string DescribePaint(const Paint* p) {
  if (!p) return "no paint";
  switch (p->Type()) {
    case kQGMPaintConstant:
      return DescribeSpace(p->Space()) + "(" + Values(p->Values()) + ")";
    case kQGMPaintImage: {
      const Image* img = p->GetImage();
      return "image " + DescribeSpace(p->Space()) + " " + std::to_string(img->GetBounds().Width()) + "x" +
             std::to_string(img->GetBounds().Height()) + "x" + std::to_string(img->BitsPerComponent());
    }
    case kQGMPaintPattern:
      return "pattern";
    case kQGMPaintAxialShading:
    case kQGMPaintRadialShading:
      return std::string(p->Type() == kQGMPaintAxialShading ? "axial " : "radial ") + DescribeSpace(p->Space()) +
             " " + std::to_string(p->Stops().size()) + " stops";
    case kQGMPaintEPS:
      return "eps";
    default:
      return "paint " + std::to_string(p->Type());
  }
}

// Each turn of the loop either pops a finished group or adds exactly one line, so the result
// cannot grow past maxLines, and a limit of 0 gives an empty list.
std::vector<std::string> Outline(const Graphic& group, const OutlineOptions& options) {
  std::vector<std::string> lines;
  struct Open {
    const Graphic* group;
    size_t next;
  };
  std::vector<Open> stack{{&group, 0}};
  while (!stack.empty() && lines.size() < options.maxLines) {
    Open& top = stack.back();
    if (top.next >= top.group->Children().size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before the child is handled, so that the parent resumes at the next
    // sibling once a nested group is popped.
    const Graphic& g = *top.group->Children()[top.next++];
    // The stack includes the outer group, which has no line of its own: its direct children get no
    // indent, and with three groups open the indent is 4 spaces.
    std::string line(2 * (stack.size() - 1), ' ');
    switch (g.Type()) {
      case kQGMGraphicGroup: {
        const Graphic::GroupParts& p = g.Group();
        line += "group";
        if (p.clip) line += " clip";
        if (p.alpha != 1) line += " alpha " + Number(p.alpha);
        if (p.blendMode != kQGMBlendNormal) line += " " + BlendName(p.blendMode);
        if (p.knockout) line += " knockout";
        if (p.isolated) line += " isolated";
        if (p.blendSpace) line += " in " + DescribeSpace(p.blendSpace.get());
        lines.push_back(line);
        // This may reallocate the stack and leave top dangling, so top must not be used after it;
        // g refers to the graphic and stays valid. The continue skips the push at the end of the
        // loop, which would list the group twice.
        stack.push_back({&g, 0});
        continue;
      }
      case kQGMGraphicMetadata: {
        line += (g.MetadataDict() ? "begin " : "end ") + g.MetadataName();
        if (g.MetadataDict() && options.markerKeys) {
          line += " [";
          for (int32 i = 0; i < g.MetadataDict()->Count(); ++i)
            line += (i ? "," : "") + g.MetadataDict()->NthKey(i)->Text();
          line += "]";
        }
        break;
      }
      // Types other than groups and metadata are read through Leaf(), so a new type without leaf
      // parts needs a case of its own.
      default: {
        const Graphic::LeafParts& l = g.Leaf();
        if (!l.path) line += "leaf";
        else if (l.path->Type() == kQGMPathText) {
          // The cast is unchecked and relies on text paths holding a Text, as NewTextPath ensures
          // by resolving its handle to that type.
          const auto* t = static_cast<const Text*>(l.path->Text());
          line += "text " + std::to_string(t ? t->Glyphs().size() : 0) + " glyphs";
        } else if (l.path->IsStroke()) line += "stroke " + Number(l.path->GetStyle().lineWidth);
        else line += "fill";
        line += " " + DescribePaint(l.colorPaint.get());
        if (l.overprint) line += " overprint";
        if (l.hasAlpha && l.alpha != 1) line += " alpha " + Number(l.alpha);
        if (l.hasBlendMode && l.blendMode != kQGMBlendNormal) line += " " + BlendName(l.blendMode);
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace qgm
