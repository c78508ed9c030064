#!/usr/bin/env python3
"""Writes seed corpora for fuzz_tmx_map and fuzz_bmfont.

The seeds are made here rather than copied from anywhere: small Tiled-style
maps in every supported encoding, with and without an external tileset, and
BMFont descriptions with glyphs and kerning pairs.
    python3 fuzz/make_map_font_seeds.py [folder]     (default: build-fuzz/corpus)
then for example
    build-fuzz/fuzz/fuzz_tmx_map -max_total_time=60 -close_fd_mask=2 build-fuzz/corpus/tmx_map
"""
import base64
import gzip
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build-fuzz", "corpus")


def write(kind, name, data):
    folder = os.path.join(ROOT, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def tile_data(gids, compression):
    raw = b"".join(struct.pack("<I", g) for g in gids)
    if compression == "zlib":
        raw = zlib.compress(raw)
    elif compression == "gzip":
        raw = gzip.compress(raw, mtime=0)
    return base64.b64encode(raw).decode()


def tmx(width, height, layers, external=False, objects=True):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
           f'width="{width}" height="{height}" tilewidth="16" tileheight="16" infinite="0" '
           'nextlayerid="9" nextobjectid="9">',
           ' <properties>', '  <property name="Music" value="2"/>', ' </properties>',
           ' <tileset firstgid="1" name="cave" tilewidth="16" tileheight="16" tilecount="64" columns="8">',
           '  <image source="cave.png" width="128" height="128"/>',
           '  <tile id="3">', '   <properties>', '    <property name="Collidable" value="True"/>',
           '   </properties>', '  </tile>', ' </tileset>']
    if external:
        out.append(' <tileset firstgid="65" source="t.tsx"/>')
    for i, (name, compression, gids) in enumerate(layers):
        attrs = f' compression="{compression}"' if compression else ""
        out += [f' <layer id="{i + 1}" name="{name}" width="{width}" height="{height}" opacity="0.5">',
                '  <properties>', '   <property name="cc_vertexz" value="-1"/>', '  </properties>',
                f'  <data encoding="base64"{attrs}>', "   " + tile_data(gids, compression), "  </data>",
                " </layer>"]
    if objects:
        out += [' <objectgroup id="8" name="Abstract">',
                '  <object id="1" name="Start" type="Player" x="16" y="32" width="16" height="16">',
                '   <properties>', '    <property name="x" value="7"/>', '   </properties>', '  </object>',
                '  <object id="2" name="Shape" x="0" y="16">', '   <polygon points="0,0 16,0 16,-8"/>',
                '  </object>', ' </objectgroup>']
    out.append("</map>")
    return "\n".join(out) + "\n"


TSX = ('<?xml version="1.0" encoding="UTF-8"?>\n'
       '<tileset version="1.10" tiledversion="1.10.2" name="items" tilewidth="16" tileheight="16" '
       'tilecount="16" columns="4">\n <image source="items.png" width="64" height="64"/>\n'
       ' <tile id="1">\n  <properties>\n   <property name="Collectable" value="Key"/>\n  </properties>\n'
       ' </tile>\n</tileset>\n')


def main():
    cells = [((i * 7) % 65) | (0x80000000 if i % 11 == 0 else 0) for i in range(4 * 3)]
    for compression in ("", "zlib", "gzip"):
        write("tmx_map", f"plain_{compression or 'none'}.tmx", tmx(4, 3, [("Floor", compression, cells)]))
    write("tmx_map", "four_layers.tmx",
          tmx(4, 3, [(n, c, cells) for n, c in (("Floor", "zlib"), ("LowerObjects", "gzip"),
                                                ("Objects", ""), ("Meta", "zlib"))]))
    ext = [g if g == 0 else 65 + (g % 16) for g in cells]
    write("tmx_map", "external.tmx", tmx(4, 3, [("Objects", "zlib", ext)], external=True) + "\n----TSX----\n" + TSX)
    write("tmx_map", "tiny.tmx", tmx(1, 1, [("Floor", "", [1])], objects=False))

    font = ["info face=\"Murk\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
            "padding=0,0,0,0 spacing=1,1",
            "common lineHeight=10 base=8 scaleW=128 scaleH=64 pages=1 packed=0",
            "page id=0 file=\"murk.png\"",
            "chars count=4"]
    for i, c in enumerate("AVa "):
        font.append(f"char id={ord(c)}   x={i * 9}     y=0     width=8     height=9     xoffset=0     "
                    f"yoffset=1     xadvance=8     page=0  chnl=15")
    font += ["kernings count=1", "kerning first=65  second=86  amount=-1"]
    write("bmfont", "font.fnt", "\r\n".join(font) + "\r\n")
    write("bmfont", "minimal.fnt",
          "common lineHeight=1\npage id=0 file=\"p.png\"\nchar id=0 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 "
          "xadvance=0\n")


if __name__ == "__main__":
    main()
