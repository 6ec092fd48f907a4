#pragma once

// Decompression of qCompress output that comes from outside (files, peers).

#include <QByteArray>

namespace NS_UTLib {

// Unpacks `packed` (a 4-byte big-endian length, then a zlib stream, as
// qCompress writes it) into `out`. Unlike qUncompress it never allocates what
// a damaged header claims: a claim beyond what deflate can expand the input
// to is refused at once, and the output buffer grows only with the data the
// stream really produces. The stream must produce exactly the claimed length
// and end with the input. False on any fault; `out` is then empty.
bool boundedUncompress(QByteArray const& packed, QByteArray* out);

} // namespace NS_UTLib
