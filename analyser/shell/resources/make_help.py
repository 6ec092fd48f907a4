#!/usr/bin/env python3
"""Writes the analyser's help document as a PDF of A4 pages from a plain
text file: a line starting with "# " is a heading, an empty line a gap,
every other line body text."""

import sys

PAGE_W, PAGE_H = 595, 842
MARGIN, TOP = 56, 786


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def pages_of(lines):
    pages, ops, y = [], [], TOP
    for raw in lines:
        line = raw.rstrip("\n")
        if line.startswith("# "):
            font, size, text, step = "F2", 16, line[2:], 26
        elif not line.strip():
            font, size, text, step = None, 0, "", 8
        else:
            font, size, text, step = "F1", 11, line, 15
        if y - step < MARGIN:
            pages.append(ops)
            ops, y = [], TOP
        y -= step
        if font:
            ops.append("BT /%s %d Tf %d %d Td (%s) Tj ET" % (font, size, MARGIN, y, escape(text)))
    pages.append(ops)
    return pages


def pdf(pages):
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        None,  # the page tree, once the pages are numbered
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
    ]
    kids = []
    for ops in pages:
        stream = "\n".join(ops).encode("latin-1")
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream.decode("latin-1")))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 3 0 R "
                       "/F2 4 0 R >> >> /Contents %d 0 R >>" % (PAGE_W, PAGE_H, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (number, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode("latin-1")
    for offset in offsets:
        out += ("%010d 00000 n \n" % offset).encode("latin-1")
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode(
        "latin-1")
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        document = pdf(pages_of(f.readlines()))
    with open(sys.argv[2], "wb") as f:
        f.write(document)
