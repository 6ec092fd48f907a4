#!/usr/bin/env python3
"""An independent reader of the analyser's project file (".vqz"), written
from the format description alone: struct for the big-endian fields,
xml.etree for the document. Prints one JSON object describing the file, or
writes a file itself with --write <path> (version 1, a small document with
the given sections, two blobs)."""

import json
import struct
import sys
import xml.etree.ElementTree as ET

NULL = 0xFFFFFFFF


def read(path):
    data = open(path, "rb").read()
    pos = 0

    def take(fmt):
        nonlocal pos
        size = struct.calcsize(fmt)
        if pos + size > len(data):
            raise ValueError("short file at %d" % pos)
        value = struct.unpack_from(fmt, data, pos)[0]
        pos += size
        return value

    def array():
        nonlocal pos
        length = take(">I")
        if length == NULL:
            return None
        if pos + length > len(data):
            raise ValueError("array past the end")
        value = data[pos:pos + length]
        pos += length
        return value

    version = take(">i")
    document = array()
    count = take(">i")
    blobs = [array() for _ in range(count)]
    root = ET.fromstring(document)
    return {
        "version": version,
        "declaration": document.split(b"\n", 1)[0].decode("utf-8"),
        "root": root.tag,
        "sections": [child.tag for child in root],
        "attributes": {child.tag: [dict(e.attrib) for e in child.iter()] for child in root},
        "blobs": [None if b is None else b.hex() for b in blobs],
        "trailing": len(data) - pos,
    }


def write(path, sections):
    body = "".join("<%s/>" % name for name in sections)
    document = ('<?xml version="1.0" encoding="utf-8" ?>\n<PYROOT>%s</PYROOT>' % body).encode("utf-8")
    blobs = [b"\x01\x02\x03", b""]
    out = struct.pack(">i", 1) + struct.pack(">I", len(document)) + document + struct.pack(">i", len(blobs))
    for blob in blobs:
        out += struct.pack(">I", len(blob)) + blob
    open(path, "wb").write(out)


if __name__ == "__main__":
    if sys.argv[1] == "--write":
        write(sys.argv[2], sys.argv[3:])
    else:
        print(json.dumps(read(sys.argv[1])))
