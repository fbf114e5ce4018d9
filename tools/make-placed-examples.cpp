// Makes the placed files of examples/placed/ with the libraries a designer's tools use, so the
// host's readers meet real files:
//   spot-layers.pdf    two pages; a spot colour, an embedded TrueType font (DejaVu Sans, subset
//                      name), a font that is not embedded (Helvetica), a transparency group with a
//                      soft-edged 50% fill, two layers of which "Notes" is off by default (qpdf)
//   plate-cmyk.tif     CMYK, 8 bits, 120 x 80 pixels, 300 ppi, the host's default CMYK profile
//                      embedded (libtiff, lcms2)
//   photo-72ppi.jpg    RGB, 96 x 64 pixels, 72 ppi, no profile (libjpeg)
//   logo-opi.eps       an EPS with a bounding box, a custom colour, OPI comments naming a
//                      high-resolution image and a TIFF preview in a DOS EPS header
// Build and run once from the project root (the build never runs it):
//   g++ -std=c++20 -Ihost -Ihost/include -Itests tools/make-placed-examples.cpp \
//     host/placed/WorkingProfiles.cpp -o /tmp/make-placed-examples $(pkg-config --cflags --libs \
//     libpng libjpeg libtiff-4 lcms2 libqpdf) -DTIFF_DISABLE_DEPRECATED -DPOINTERHOLDER_TRANSITION=4
//   /tmp/make-placed-examples examples/placed
#include <cstdio>
#include <jpeglib.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "placed/WorkingProfiles.h"

namespace fs = std::filesystem;

namespace {

// Used for the font and for the preview TIFF, so the stream is binary and zero bytes are kept. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void MakePdf(const fs::path& out) {
  QPDF pdf;
  pdf.emptyPDF();
  // Parses PDF syntax into an indirect object, so both pages can refer to one copy. The handles
  // share the object they point to, which is why keys can still be added after this call.
  auto ind = [&](const std::string& s) { return pdf.makeIndirectObject(QPDFObjectHandle::parse(s)); };
  const std::string ttf = ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QPDFObjectHandle fontFile = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, ttf));
  // /Length1 is the size of the font program before any compression. The writer works out the
  // stream's own /Length but not this key.
  fontFile.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(long(ttf.size())));
  // Six capitals and a plus sign are how PDF marks a subset font. Only the name says so here, as
  // the whole font file goes in; /BaseFont below must carry the same name.
  QPDFObjectHandle descriptor = ind(
      "<< /Type /FontDescriptor /FontName /QLKAAA+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
      "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >>");
  descriptor.replaceKey("/FontFile2", fontFile);
  QPDFObjectHandle embedded = ind(
      "<< /Type /Font /Subtype /TrueType /BaseFont /QLKAAA+DejaVuSans /FirstChar 32 /LastChar 126 "
      "/Encoding /WinAnsiEncoding >>");
  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  // One width for each code from /FirstChar to /LastChar: 126 - 32 + 1 = 95 entries. Change the
  // range and this loop together.
  for (int c = 32; c <= 126; ++c) widths.appendItem(QPDFObjectHandle::newInteger(600));
  embedded.replaceKey("/Widths", widths);
  embedded.replaceKey("/FontDescriptor", descriptor);
  // With no font descriptor there is no place for a font program, which is what makes this font
  // count as not embedded.
  QPDFObjectHandle helvetica = ind("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // The layers must be indirect objects: /OCGs, /Order, /OFF and the pages' /Properties all have
  // to point to the same two objects for a viewer to connect content with its layer.
  QPDFObjectHandle artwork = ind("<< /Type /OCG /Name (Artwork) >>");
  QPDFObjectHandle notes = ind("<< /Type /OCG /Name (Notes) >>");
  QPDFObjectHandle ocp = QPDFObjectHandle::parse("<< /D << /Order [] /OFF [] >> >>");
  ocp.replaceKey("/OCGs", QPDFObjectHandle::newArray({artwork, notes}));
  // getKey returns a handle to the array inside ocp, so appending changes ocp itself. Layers are
  // on unless /OFF lists them, so "Artwork" needs no entry of its own.
  ocp.getKey("/D").getKey("/Order").appendItem(artwork);
  ocp.getKey("/D").getKey("/Order").appendItem(notes);
  ocp.getKey("/D").getKey("/OFF").appendItem(notes);
  pdf.getRoot().replaceKey("/OCProperties", ocp);

  // #20 is a space in a PDF name. The function runs linearly from C0 to C1 as the tint goes from 0
  // to 1, so a tint of 0.5 gives CMYK 0 0.3 0.5 0.
  QPDFObjectHandle spot = QPDFObjectHandle::parse(
      "[/Separation /Spot#20Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
      "/C1 [0 0.6 1 0] /N 1 >>]");
  // A transparency group drawn at 50% with a multiply blend.
  QPDFObjectHandle group = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "0 0 1 0 k 20 20 80 80 re f\n"));
  group.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  group.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  group.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 120 120]"));
  group.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceCMYK >>"));
  for (int page = 0; page < 2; ++page) {
    // The resource dictionary is built anew for each page, while the fonts, the group and the
    // layers in it are shared references. Its keys must match the names used in the content stream
    // below.
    QPDFObjectHandle res = QPDFObjectHandle::parse("<< /ExtGState << /Half << /ca 0.5 /BM /Multiply >> >> >>");
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", embedded);
    fonts.replaceKey("/F2", helvetica);
    res.replaceKey("/Font", fonts);
    QPDFObjectHandle cs = QPDFObjectHandle::newDictionary();
    cs.replaceKey("/CS0", spot);
    res.replaceKey("/ColorSpace", cs);
    QPDFObjectHandle xo = QPDFObjectHandle::newDictionary();
    xo.replaceKey("/G0", group);
    res.replaceKey("/XObject", xo);
    QPDFObjectHandle props = QPDFObjectHandle::newDictionary();
    props.replaceKey("/OC0", artwork);
    props.replaceKey("/OC1", notes);
    res.replaceKey("/Properties", props);
    // q and Q confine the 50% multiply state to the group. The spot colour is set before q, so it
    // also paints the text that follows. The "Embedded" line stands between the two marked
    // sections and so shows whichever layers are on.
    const std::string content =
        "/OC /OC0 BDC\n/CS0 cs 1 scn 10 10 180 60 re f\nq /Half gs /G0 Do Q\nEMC\n"
        "BT /F1 14 Tf 20 120 Td (Embedded DejaVu Sans) Tj ET\n"
        "/OC /OC1 BDC\nBT /F2 10 Tf 20 100 Td (Note: Helvetica, not embedded) Tj ET\nEMC\n";
    QPDFObjectHandle contents = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content));
    QPDFObjectHandle p = ind("<< /Type /Page /MediaBox [0 0 200 150] /TrimBox [5 5 195 145] >>");
    p.replaceKey("/Resources", res);
    p.replaceKey("/Contents", contents);
    pdf.addPage(p, false);
  }
  QPDFWriter w(pdf, out.c_str());
  w.write();
}

void MakeTiff(const fs::path& out) {
  const std::vector<uint8_t>& icc = hostplaced::DefaultCmykProfileBytes();
  TIFF* t = TIFFOpen(out.c_str(), "w");
  const uint32_t w = 120, h = 80;
  // The tags come before the first scanline, since libtiff fixes the layout of the image data once
  // writing starts.
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // TIFFSetField is variadic and reads this count as 32 bits, so the cast is needed: a size_t
  // would not be converted.
  TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
  std::vector<uint8_t> row(w * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Dividing by w - 1 lets the ramp reach both ends: x = 0 gives 0, x = 60 gives 128 and x =
      // 119 gives 255. Magenta does the same down the page.
      row[x * 4 + 0] = uint8_t(255 * x / (w - 1));
      row[x * 4 + 1] = uint8_t(255 * y / (h - 1));
      row[x * 4 + 2] = 40;
      // Squares of 10 pixels: x = 10, y = 0 gives 1 % 2, so 30; x = 10, y = 10 gives 2 % 2, so 0.
      row[x * 4 + 3] = uint8_t((x / 10 + y / 10) % 2 ? 30 : 0);
    }
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
}

void MakeJpeg(const fs::path& out) {
  FILE* f = std::fopen(out.c_str(), "wb");
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = 96;
  c.image_height = 64;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  // Unit 1 means dots per inch. The density is set after jpeg_set_defaults because that call
  // resets it.
  c.density_unit = 1;
  c.X_density = c.Y_density = 72;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(96 * 3);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own. Red runs
  // from 200 to 105 and green from 60 to 186, so neither wraps.
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < 96; ++x) {
      row[x * 3] = uint8_t(200 - x), row[x * 3 + 1] = uint8_t(60 + c.next_scanline * 2), row[x * 3 + 2] = 90;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing writes out what is still buffered, so it has to come before fclose.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// Makes a small grey TIFF and returns its bytes, going through a temporary file because TIFFOpen
// works on paths.
std::string TiffPreview() {
  const fs::path tmp = fs::temp_directory_path() / "quill-eps-preview.tif";
  TIFF* t = TIFFOpen(tmp.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40u);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 20u);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row(40);
  for (uint32_t y = 0; y < 20; ++y) {
    // Diagonal stripes four pixels wide: in row 0 pixels 0 to 3 are dark and 4 to 7 light, and
    // each row shifts the pattern one pixel to the left.
    for (int x = 0; x < 40; ++x) row[x] = uint8_t((x + int(y)) % 8 < 4 ? 40 : 220);
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  // libtiff completes the file on closing, so the bytes can only be read back after this.
  TIFFClose(t);
  std::string bytes = ReadAll(tmp);
  fs::remove(tmp);
  return bytes;
}

void MakeEps(const fs::path& out) {
  // The OPI lines are PostScript comments: they name the high-resolution image, but nothing here
  // draws it or needs it to exist.
  const std::string ps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: tools/make-placed-examples\n%%Title: logo-opi\n"
      "%%BoundingBox: 0 0 200 100\n%%HiResBoundingBox: 0 0 200 100\n%%DocumentNeededResources: font Helvetica\n"
      "%%DocumentProcessColors: Cyan Magenta Black\n%%DocumentCustomColors: (Spot Orange)\n"
      "%%CMYKCustomColor: 0 0.6 1 0 (Spot Orange)\n%%EndComments\n"
      "%%BeginOPI: 1.3\n%ALDImageFileName: (hires/logo-full.tif)\n%ALDImageDimensions: 2000 1000\n"
      "%%EndOPI\n0 0 0 1 setcmykcolor /Helvetica findfont 24 scalefont setfont 20 40 moveto (LOGO) show\n"
      "showpage\n%%EOF\n";
  const std::string tiff = TiffPreview();
  // Puts the low byte first whatever the machine's own byte order: 30 becomes 1E 00 00 00.
  auto le32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string file = "\xc5\xd0\xd3\xc6";
  // The header takes 4 + 6 * 4 + 2 = 30 bytes, so the PostScript starts at 30. The pairs are
  // offset and length of the PostScript, of a metafile (none, so zeros) and of the TIFF. With 700
  // bytes of PostScript the TIFF would start at 730. The closing FF FF means that no checksum is
  // given.
  file += le32(30) + le32(uint32_t(ps.size())) + le32(0) + le32(0) + le32(uint32_t(30 + ps.size())) +
          le32(uint32_t(tiff.size())) + "\xff\xff";
  file += ps + tiff;
  // The unnamed stream is closed at the end of this statement, so main can ask for the file's size
  // afterwards.
  std::ofstream(out, std::ios::binary) << file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-placed-examples FOLDER\n";
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  MakePdf(dir / "spot-layers.pdf");
  MakeTiff(dir / "plate-cmyk.tif");
  MakeJpeg(dir / "photo-72ppi.jpg");
  MakeEps(dir / "logo-opi.eps");
  // file_size throws if a file is missing, so the listing also shows that all four were created.
  for (const char* n : {"spot-layers.pdf", "plate-cmyk.tif", "photo-72ppi.jpg", "logo-opi.eps"})
    std::cout << n << " " << fs::file_size(dir / n) << " bytes\n";
}
