#!/usr/bin/python3
"""Makes tests/support/fonts/QuillGuardMono.ttf: a face whose embedding is restricted, for the font
usage rule's protected fonts.

It is DejaVu Sans Mono (fonts-dejavu-core) with two changes made in place: the OS/2 fsType says
"restricted licence embedding" (0x0002), and the family, full and PostScript names read "Quill Guard
Mono" and "QuillGuardMono" (the Bitstream Vera licence asks that a changed font carry another name;
its copyright and licence texts are kept as they are). The names have the lengths of the old ones, so
no table moves; fontconfig and FreeType do not check the table checksums.

Run once from the project root: tools/make-protected-font.py. The build never runs it.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
TARGET = os.path.join(ROOT, "tests", "support", "fonts", "QuillGuardMono.ttf")
RESTRICTED = 0x0002
RENAMES = {1: ("DejaVu Sans Mono", "Quill Guard Mono"), 3: ("DejaVu Sans Mono", "Quill Guard Mono"),
           4: ("DejaVu Sans Mono", "Quill Guard Mono"), 6: ("DejaVuSansMono", "QuillGuardMono")}


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        out[tag] = (offset, length)
    return out


def main():
    data = bytearray(open(SOURCE, "rb").read())
    found = tables(data)
    os2 = found[b"OS/2"][0]
    data[os2 + 8:os2 + 10] = struct.pack(">H", RESTRICTED)
    name = found[b"name"][0]
    _, count, storage = struct.unpack(">HHH", data[name:name + 6])
    renamed = 0
    for i in range(count):
        platform, _, _, name_id, length, offset = struct.unpack(">HHHHHH", data[name + 6 + 12 * i:name + 18 + 12 * i])
        if name_id not in RENAMES:
            continue
        old, new = RENAMES[name_id]
        encoding = "utf-16-be" if platform in (0, 3) else "latin-1"
        at = name + storage + offset
        if bytes(data[at:at + length]) not in (old.encode(encoding), new.encode(encoding)):
            sys.exit("%s: name %d is not %r" % (SOURCE, name_id, old))
        data[at:at + length] = new.encode(encoding)
        renamed += 1
    if renamed == 0:
        sys.exit("%s: no names to change" % SOURCE)
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    with open(TARGET, "wb") as out:
        out.write(data)
    print("%s: %d bytes, %d names" % (TARGET, len(data), renamed))


if __name__ == "__main__":
    main()
