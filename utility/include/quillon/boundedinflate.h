#pragma once

// Decompression of qCompress output that comes from outside (files, peers).
// Every caller states the largest content it expects (a database, a firmware
// image): outside bytes never make the suite allocate more than that.

#include <quillon/quillon_global.h>

#include <QByteArray>

namespace NS_UTLib {

// Unpacks `packed` (a 4-byte big-endian length, then a zlib stream, as
// qCompress writes it) into `out`. Unlike qUncompress it never allocates what
// a damaged header claims: a claim beyond `maxOutput` or beyond what deflate
// can expand the input to is refused at once, and the output buffer grows
// only with the data the stream really produces, never past the claim. The
// stream must produce exactly the claimed length and end with the input.
// False on any fault; `out` is then empty.
QUILLON_EXPORT bool boundedUncompress(QByteArray const& packed, QByteArray* out, qint64 maxOutput);

} // namespace NS_UTLib
