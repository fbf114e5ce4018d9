#!/usr/bin/env python3
"""Writes tests/rules/builtin/fixtures/colour/inks.pdf: one page whose marks paint in the colour
spaces the colour rules tell apart, one filled square each, left to right:

  1 a separation of the colorant "All" (registration)
  2 a DeviceN space of process cyan and the spot "Gold"
  3 a DeviceN space of the spots "Gold" and "Silver"
  4 an indexed space over CMYK whose entries hold black only
  5 an indexed space over CMYK with a yellow entry
  6 a separation of the spot "Gold"

and examples/images/plate-gray.png, a gray plate of 120 x 80 pixels at 300 ppi, the size of
examples/placed/plate-cmyk.tif (black ink only, so
that the object example's clean copy gives the CMY plates rule nothing).
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "rules", "builtin", "fixtures", "colour", "inks.pdf")
GRAY_PLATE = os.path.join(HERE, "..", "examples", "images", "plate-gray.png")

# Tint transforms to CMYK: type 2 functions from one input, type 4 for two.
TINT1 = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [%s] /N 1 >>"
# Cyan from the first input, no other process ink: the alternate of the two DeviceN spaces.
CALCULATOR = b"{ 0 exch pop 0 0 }"
content = b"""/CS0 cs 1 sc 10 10 20 20 re f
/CS1 cs 0.5 0.5 scn 40 10 20 20 re f
/CS2 cs 0.5 0.5 scn 70 10 20 20 re f
/CS3 cs 1 sc 100 10 20 20 re f
/CS4 cs 1 sc 130 10 20 20 re f
/CS5 cs 1 sc 160 10 20 20 re f
"""
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 40] /Contents 4 0 R /Resources << /ColorSpace << "
    b"/CS0 [/Separation /All /DeviceCMYK 5 0 R] "
    b"/CS1 [/DeviceN [/Cyan /Gold] /DeviceCMYK 6 0 R] "
    b"/CS2 [/DeviceN [/Gold /Silver] /DeviceCMYK 6 0 R] "
    b"/CS3 [/Indexed /DeviceCMYK 1 <00000000000000FF>] "
    b"/CS4 [/Indexed /DeviceCMYK 1 <000000FF0000FF00>] "
    b"/CS5 [/Separation /Gold /DeviceCMYK 7 0 R] >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
    (TINT1 % "1 1 1 1").encode(),
    b"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length %d >>\nstream\n" % len(CALCULATOR)
    + CALCULATOR + b"\nendstream",
    (TINT1 % "0 0.3 1 0").encode(),
]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def make_gray_png(path, width, height, ppi):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        rows += bytes((x + y) * 255 // (width + height - 2) for x in range(width))
    ppm = round(ppi / 0.0254)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    data += png_chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1))
    data += png_chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def main():
    make_gray_png(GRAY_PLATE, 120, 80, 300)
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(sys.argv[1] if len(sys.argv) > 1 else OUT, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
