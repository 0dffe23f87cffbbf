#!/usr/bin/env python3
"""Icon images for the viewer's tests, drawn here so no picture is taken from elsewhere.

make_icons.py icons OUT    writes icon0.ico..icon4.ico and small0.ico..small49.ico into OUT
make_icons.py hostile DIR  writes damaged copies of DIR/five32.dll and DIR/sample.ico into
                           DIR/hostile
"""
import colorsys
import os
import struct
import sys
import zlib

# The colour of icon k: tests look for it in the middle of the icon.
COLOURS = [(200, 30, 30), (30, 160, 60), (40, 70, 200), (220, 190, 20), (140, 50, 160)]


def inside(x, y, side):
    """A disc that fills the square: pixels outside it are transparent."""
    c = (side - 1) / 2.0
    return (x - c) ** 2 + (y - c) ** 2 <= (side / 2.0) ** 2


def dib(side, bits, colour):
    """A BITMAPINFOHEADER image: colour rows then the 1-bit mask, both bottom-up."""
    palette = b""
    if bits <= 8:
        entries = [(0, 0, 0), colour] + [(0, 0, 0)] * ((1 << bits) - 2)
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in entries)
    stride = (side * bits + 31) // 32 * 4
    mask_stride = (side + 31) // 32 * 4
    rows = b""
    mask = b""
    for y in range(side - 1, -1, -1):
        row = bytearray(stride)
        mrow = bytearray(mask_stride)
        for x in range(side):
            on = inside(x, y, side)
            if not on:
                mrow[x // 8] |= 0x80 >> (x % 8)
            if bits == 32:
                r, g, b = colour
                row[x * 4:x * 4 + 4] = bytes((b, g, r, 255 if on else 0))
            elif bits == 24:
                r, g, b = colour if on else (0, 0, 0)
                row[x * 3:x * 3 + 3] = bytes((b, g, r))
            else:
                index = 1 if on else 0
                bit = x * bits
                row[bit // 8] |= index << (8 - bits - bit % 8)
        rows += bytes(row)
        mask += bytes(mrow)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, bits, 0,
                         len(rows) + len(mask), 0, 0, 0, 0)
    return header + palette + rows + mask


def png(side, colour):
    raw = b""
    for y in range(side):
        raw += b"\0"
        for x in range(side):
            r, g, b = colour
            raw += bytes((r, g, b, 255 if inside(x, y, side) else 0))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """images: (side, bits, data) triples."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for side, bits, data in images:
        colours = (1 << bits) if bits < 8 else 0
        out += struct.pack("<BBBBHHII", side % 256, side % 256, colours % 256, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
        body += data
    return out + body


def icons(out):
    c = COLOURS
    sets = [
        [(16, 8, dib(16, 8, c[0])), (32, 32, dib(32, 32, c[0])), (48, 24, dib(48, 24, c[0])),
         (256, 32, png(256, c[0]))],
        [(32, 32, dib(32, 32, c[1])), (16, 32, dib(16, 32, c[1]))],
        [(32, 4, dib(32, 4, c[2])), (16, 1, dib(16, 1, c[2]))],
        [(48, 24, dib(48, 24, c[3]))],
        [(256, 32, png(256, c[4]))],
    ]
    for k, images in enumerate(sets):
        with open(os.path.join(out, "icon%d.ico" % k), "wb") as f:
            f.write(ico(images))
    for i in range(50):
        r, g, b = colorsys.hsv_to_rgb(i / 50.0, 0.8, 0.9)
        colour = (int(r * 255), int(g * 255), int(b * 255))
        with open(os.path.join(out, "small%d.ico" % i), "wb") as f:
            f.write(ico([(32, 4, dib(32, 4, colour)), (16, 32, dib(16, 32, colour))]))


# --- damaged copies ---------------------------------------------------------------------

class Pe:
    """Just enough of a PE file to find the resource tree."""

    def __init__(self, data):
        self.data = bytearray(data)
        pe = self.u32(0x3C)
        self.pe = pe
        count = self.u16(pe + 6)
        optional_size = self.u16(pe + 20)
        optional = pe + 24
        magic = self.u16(optional)
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = self.u32(directories + 16)
        self.sections = []
        for i in range(count):
            s = optional + optional_size + 40 * i
            self.sections.append((s, self.u32(s + 12), self.u32(s + 8), self.u32(s + 16),
                                  self.u32(s + 20)))
        self.root = self.offset(self.resource_rva)

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def put16(self, at, value):
        struct.pack_into("<H", self.data, at, value)

    def put32(self, at, value):
        struct.pack_into("<I", self.data, at, value)

    def offset(self, rva):
        for _, address, vsize, rsize, raw in self.sections:
            if address <= rva < address + max(vsize, rsize):
                return raw + rva - address
        raise ValueError("address outside the sections")

    def resource_section(self):
        for s in self.sections:
            if s[1] <= self.resource_rva < s[1] + max(s[2], s[3]):
                return s
        raise ValueError("no resource section")

    def entries(self, directory):
        """(position of the entry, name field, offset field) of a directory."""
        at = self.root + directory
        count = self.u16(at + 12) + self.u16(at + 14)
        return [(at + 16 + 8 * i, self.u32(at + 16 + 8 * i), self.u32(at + 20 + 8 * i))
                for i in range(count)]

    def tree(self):
        """Yields (type id, name directory entry position, language directory, data entry
        position) for every resource."""
        for _, type_name, type_offset in self.entries(0):
            for name_at, _, name_offset in self.entries(type_offset & 0x7FFFFFFF):
                language = name_offset & 0x7FFFFFFF
                for _, _, data_offset in self.entries(language):
                    yield type_name, name_at, language, data_offset

    def data_of(self, data_entry):
        at = self.root + data_entry
        return self.offset(self.u32(at)), self.u32(at + 4)


def hostile(folder):
    target = os.path.join(folder, "hostile")
    with open(os.path.join(folder, "five32.dll"), "rb") as f:
        original = f.read()

    def write(name, mutate):
        pe = Pe(original)
        mutate(pe)
        with open(os.path.join(target, name), "wb") as f:
            f.write(bytes(pe.data))

    def each(kind, action):
        def mutate(pe):
            for type_name, name_at, language, data_entry in list(pe.tree()):
                if kind is None or type_name == kind:
                    action(pe, name_at, language, data_entry)
        return mutate

    write("lfanew-outside.dll", lambda pe: pe.put32(0x3C, 0xFFFFFF00))
    write("section-outside.dll", lambda pe: pe.put32(pe.resource_section()[0] + 20, 0x7FFFFF00))
    write("data-outside.dll", each(None, lambda pe, n, l, d: pe.put32(pe.root + d, 0x7FFFFFF0)))
    write("data-size-huge.dll", each(None, lambda pe, n, l, d: pe.put32(pe.root + d + 4,
                                                                        0xFFFFFFF0)))

    def subdirectories_outside(pe):
        for at, _, _ in pe.entries(0):
            pe.put32(at + 4, 0x80000000 | 0x7FFFFFF0)
    write("subdirectory-outside.dll", subdirectories_outside)
    # Every name entry leads back to the root, or a language directory to itself.
    write("loop-to-root.dll", each(None, lambda pe, n, l, d: pe.put32(n + 4, 0x80000000)))
    write("loop-to-itself.dll", each(None, lambda pe, n, l, d: pe.put32(pe.root + l + 20,
                                                                        0x80000000 | l)))

    def huge_root(pe):
        pe.put16(pe.root + 12, 0xFFFF)
        pe.put16(pe.root + 14, 0xFFFF)
    write("count-huge-root.dll", huge_root)

    def huge_group(pe, name_at, language, data_entry):
        at, _ = pe.data_of(data_entry)
        pe.put16(at + 4, 0xFFFF)
    write("count-huge-group.dll", each(14, huge_group))

    def missing_images(pe, name_at, language, data_entry):
        at, size = pe.data_of(data_entry)
        for i in range(pe.u16(at + 4)):
            pe.put16(at + 6 + 14 * i + 12, 0xFFFF)
    write("group-without-images.dll", each(14, missing_images))

    def lying_images(pe, name_at, language, data_entry):
        at, size = pe.data_of(data_entry)
        if pe.data[at:at + 4] == b"\x89PNG":
            pe.put32(at + 16, 0x7FFFFFFF)
            pe.put32(at + 20, 0x7FFFFFFF)
        else:
            pe.put32(at + 4, 0x7FFFFFFF)
            pe.put32(at + 8, 0x7FFFFFFE)
    write("image-size-huge.dll", each(3, lying_images))

    with open(os.path.join(folder, "sample.ico"), "rb") as f:
        icon = f.read()

    def write_ico(name, mutate):
        data = bytearray(icon)
        mutate(data)
        with open(os.path.join(target, name), "wb") as f:
            f.write(bytes(data))

    count = struct.unpack_from("<H", icon, 4)[0]
    write_ico("count-huge.ico", lambda d: struct.pack_into("<H", d, 4, 0xFFFF))
    write_ico("cursor.ico", lambda d: struct.pack_into("<H", d, 2, 2))

    def entries(field, value):
        def mutate(d):
            for i in range(count):
                struct.pack_into("<I", d, 6 + 16 * i + field, value)
        return mutate
    write_ico("offset-outside.ico", entries(12, 0x7FFFFFF0))
    write_ico("size-huge.ico", entries(8, 0xFFFFFFF0))
    write_ico("offset-into-directory.ico", entries(12, 2))


if __name__ == "__main__":
    if sys.argv[1] == "icons":
        icons(sys.argv[2])
    else:
        hostile(sys.argv[2])
