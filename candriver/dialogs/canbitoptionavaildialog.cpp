#include <bexwall/canbitoptionavaildialog.h>

#include <bexwall/bitoption.h>

#include <cmath>

namespace NS_CANDriver {

namespace {

constexpr int kFirstQuanta = 4;
constexpr int kLastQuanta = 25;
constexpr double kMaxPrescaler = 1024.0;
// A prescaler this little above a whole number still counts as that number.
constexpr double kTolerance = 0.0001;

} // namespace

QList<unsigned int> TCANBitOptionAvailDialog::getAvailOption(double bitrate, unsigned int clock)
{
    QList<unsigned int> options;
    // A rate of 0 would make every prescaler infinite.
    if (!(bitrate > 0.0) || !std::isfinite(bitrate) || clock == 0)
        return options;
    for (int quanta = kFirstQuanta; quanta <= kLastQuanta; ++quanta) {
        // In this order, so that rates such as 83.333 kbit/s land on the
        // same side of the tolerance as they always have.
        const double prescaler = ((1000000.0 / bitrate) / quanta) * clock / 1000000.0;
        if (!std::isfinite(prescaler))
            continue;
        const double whole = std::trunc(prescaler);
        if (prescaler - whole < kTolerance && whole > 0.0 && whole <= kMaxPrescaler)
            options += RBitOption::getOptionByBitDivAvailable(quanta);
    }
    return options;
}

} // namespace NS_CANDriver
