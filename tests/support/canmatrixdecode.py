#!/usr/bin/python3
"""Decodes frames with canmatrix, the independent reference of the
physical-value tests and benchmarks.

Usage: canmatrixdecode.py DBC FRAMES [--time ROUNDS | --phys]
FRAMES holds one frame a line: the identifier word (bit 31 set for an
extended identifier) and the payload in hexadecimal. Prints a JSON list with
one object per frame: signal name -> [text] for a value-table text or
[number] for a physical value, the signals canmatrix decodes for that frame
(the switch and the signals it selects); with --phys, always [number], or
["nan"], ["inf"], ["-inf"] for what JSON has no number for, and null for a
frame canmatrix fails to decode (it read the message wrong). With
--time, prints instead the mean microseconds (CPU time) of one Frame.decode
over all frames, ROUNDS times each.
"""

import contextlib
import json
import logging
import math
import sys
import time

logging.disable(logging.WARNING)

from canmatrix import formats  # noqa: E402


def load(dbc, frames_path):
    # canmatrix prints what it cannot read of a file: not on the output.
    with contextlib.redirect_stdout(sys.stderr):
        db = formats.loadp_flat(dbc)
    by_word = {}
    for frame in db.frames:
        word = frame.arbitration_id.id | (0x80000000 if frame.arbitration_id.extended else 0)
        by_word[word] = frame
    frames = []
    with open(frames_path) as src:
        for line in src:
            word, payload = line.split()
            frames.append((by_word[int(word)], bytearray.fromhex(payload)))
    return frames


def main():
    frames = load(sys.argv[1], sys.argv[2])
    if len(sys.argv) > 4 and sys.argv[3] == "--time":
        rounds = int(sys.argv[4])
        start = time.process_time()
        for _ in range(rounds):
            for frame, payload in frames:
                frame.decode(payload)
        elapsed = time.process_time() - start
        print(json.dumps({"us_per_decode": elapsed * 1e6 / (rounds * len(frames))}))
        return
    phys = len(sys.argv) > 3 and sys.argv[3] == "--phys"
    out = []
    for frame, payload in frames:
        try:
            signals = frame.decode(payload)
        except ValueError:
            if not phys:
                raise
            out.append(None)
            continue
        decoded = {}
        for name, signal in signals.items():
            named = signal.named_value
            value = float(signal.phys_value)
            if phys:
                decoded[name] = [value if math.isfinite(value) else str(value)]
            else:
                decoded[name] = [named] if isinstance(named, str) else [value]
        out.append(decoded)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
