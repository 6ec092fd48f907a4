// Feeds arbitrary bytes as the comma-separated text form of oscilloscope
// data, with the first index asked for: the reader must neither crash nor
// overflow, must bring no more curves than a file may, and must either
// refuse the text leaving the model empty or read a model whose curves run
// in step with its time axis (a text cut inside its last row is read up to
// the cut).

#include "../utility/fuzz_quiet.h"

#include <gvxclass/oscdata.h>

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(reinterpret_cast<char const*>(data), qint64(size));
    file->flush();
    file->seek(0);
    NS_GvxClass::TOscData model(1, true);
    int first = 0;
    bool const read = model.loadAsCsvEx(*file, &first);
    if (!read && (model.getCurveCount() != 0 || model.count() != 0))
        __builtin_trap();
    if (model.getCurveCount() > NS_GvxClass::TOscData::sc_nMaxFileCurves)
        __builtin_trap();
    for (NS_GvxClass::N_OscilloView::RMntdata const* curve : model.curves())
        if (curve->count() != model.count() || curve->capacity() != model.capacity())
            __builtin_trap();
    return 0;
}
