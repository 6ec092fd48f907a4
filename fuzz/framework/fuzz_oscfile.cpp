// Feeds arbitrary bytes as an oscilloscope data file: the reader must
// neither crash nor allocate more than the bytes can hold, must bring no
// more curves than a file may, and must either refuse the file leaving the
// model empty or read a model whose curves run in step with its time axis.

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
    model.loadAsBin(*file);
    if (qint64(model.count()) * 4 > qint64(size))
        __builtin_trap();
    if (model.getCurveCount() > NS_GvxClass::TOscData::sc_nMaxFileCurves)
        __builtin_trap();
    for (NS_GvxClass::N_OscilloView::RMntdata const* curve : model.curves())
        if (curve->count() != model.count() || curve->capacity() != model.capacity())
            __builtin_trap();
    return 0;
}
