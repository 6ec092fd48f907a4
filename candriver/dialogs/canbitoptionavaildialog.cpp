/*
 * Finds the CAN bit-timing options that fit a bitrate and clock, lists them, and writes the chosen
 * one back into the caller's references. For each quanta count from 4 to 25, exactPrescaler checks
 * whether the clock divides into a whole prescaler between 1 and 1024. Every quanta count that
 * fits adds the segment options RBitOption gives for it. tryCalBitOption rebuilds the table
 * whenever the rate is confirmed, and accept copies back the rate and the chosen row's segments.
 */
#include <bexwall/canbitoptionavaildialog.h>

#include <quillon/msgbox.h>

#include <QHeaderView>

#include <cmath>

namespace NS_CANDriver {

namespace {

constexpr int kFirstQuanta = 4;
constexpr int kLastQuanta = 25;
constexpr double kMaxPrescaler = 1024.0;
// A prescaler this little above a whole number still counts as that number.
constexpr double kTolerance = 0.0001;

// clock / rate / quanta, halves up.
unsigned int roundedPrescaler(unsigned int clock, double rate, int quanta)
{
    return unsigned(std::floor(double(clock) / rate / quanta + 0.5));
}

} // namespace

unsigned int TCANBitOptionAvailDialog::exactPrescaler(double bitrate, unsigned int clock, int quanta)
{
    // A rate of 0 would make every prescaler infinite.
    if (!(bitrate > 0.0) || !std::isfinite(bitrate) || clock == 0 || quanta <= 0)
        return 0;
    // In this order, so that rates such as 83.333 kbit/s land on the same
    // side of the tolerance as they always have.
    const double prescaler = ((1000000.0 / bitrate) / quanta) * clock / 1000000.0;
    // The prescaler works out to clock / (bitrate * quanta). At 500000 bit/s, an 8000000 clock and
    // 16 quanta it is exactly 1.0 and is accepted; with 10 quanta it is 1.6 and is refused.
    if (!std::isfinite(prescaler))
        return 0;
    const double whole = std::trunc(prescaler);
    // Only values at or just above a whole number pass. A value just below one, such as 1.99999,
    // truncates to 1 with a fraction near 1 and is refused.
    if (prescaler - whole < kTolerance && whole > 0.0 && whole <= kMaxPrescaler)
        return unsigned(whole);
    return 0;
}

QList<unsigned int> TCANBitOptionAvailDialog::getAvailOption(double bitrate, unsigned int clock)
{
    QList<unsigned int> options;
    for (int quanta = kFirstQuanta; quanta <= kLastQuanta; ++quanta)
        if (exactPrescaler(bitrate, clock, quanta) != 0)
            options += RBitOption::getOptionByBitDivAvailable(quanta);
    return options;
}

TCANBitOptionAvailDialog::TCANBitOptionAvailDialog(unsigned int& bitrate, RBitOption& option, unsigned int clock,
                                                   QWidget* parent)
    : TFlessDialog(parent)
    , m_bitrate(bitrate)
    , m_option(option)
    , m_clock(clock)
{
    setupUi(this);
    setWindowTitle(tr("CANBitOptionAvail"));
    m_pTWBitOption->setColumnCount(5);
    m_pTWBitOption->setHeaderLabels({tr("Tseg1"), tr("Tseg2"), tr("sjw"), tr("BRP"), tr("sampling point")});
    // The bitrate is held in bit/s and shown in kbit/s.
    m_pSBBaudrate->setValue(m_bitrate / 1000.0);
    connect(m_pTWBitOption, &QTreeWidget::itemDoubleClicked, this, &TCANBitOptionAvailDialog::accept);
    connect(m_pBNCalBitOption, &QPushButton::clicked, this, &TCANBitOptionAvailDialog::tryCalBitOption);
    connect(m_pSBBaudrate, &QDoubleSpinBox::editingFinished, this, &TCANBitOptionAvailDialog::tryCalBitOption);
    connect(m_pBNApply, &QPushButton::clicked, this, &TCANBitOptionAvailDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TCANBitOptionAvailDialog::reject);
    tryCalBitOption();
}

void TCANBitOptionAvailDialog::tryCalBitOption()
{
    m_pTWBitOption->clear();
    const double rate = m_pSBBaudrate->value() * 1000.0;
    // The shown rate in whole bit/s: 1.001 K is 1001, not 1000.999...
    const double wholeRate = std::round(rate);
    QList<QTreeWidgetItem*> rows;
    for (unsigned int const packed : getAvailOption(rate, m_clock)) {
        RBitOption option;
        RBitOption::retvCANBitOption(packed, option);
        // Quanta are tseg1 + tseg2 + 1. For example, tseg1 12 and tseg2 3 give 16 quanta, and a
        // sampling point of 13/16 = 81.25 %.
        const int quanta = option.tseg1 + option.tseg2 + 1;
        const double sampling = double(option.tseg1 + 1) / quanta * 100.0;
        // The BRP column is recomputed with rounding from the whole rate, not taken from the exact
        // check.
        rows << new QTreeWidgetItem(QStringList{QString::number(option.tseg1), QString::number(option.tseg2),
                                                QString::number(option.sjw),
                                                QString::number(roundedPrescaler(m_clock, wholeRate, quanta)),
                                                QStringLiteral("%1 %").arg(sampling, 5, 'f', 2)});
    }
    m_pTWBitOption->addTopLevelItems(rows);
    m_pTWBitOption->header()->resizeSections(QHeaderView::ResizeToContents);
    // Nothing is left selected, so accept refuses until the user picks a row.
    m_pTWBitOption->setCurrentItem(nullptr);
}

bool TCANBitOptionAvailDialog::retvCurrent()
{
    QTreeWidgetItem const* row = m_pTWBitOption->currentItem();
    if (!row)
        return false;
    // The rate is stored rounded to whole bit/s, so 1.001 kbit/s becomes 1001.
    m_bitrate = unsigned(std::lround(m_pSBBaudrate->value() * 1000.0));
    // The segments are read back from the row's text; the BRP column is not stored.
    m_option.tseg1 = quint8(row->text(0).toUInt());
    m_option.tseg2 = quint8(row->text(1).toUInt());
    m_option.sjw = quint8(row->text(2).toUInt());
    return true;
}

void TCANBitOptionAvailDialog::accept()
{
    if (retvCurrent()) {
        TFlessDialog::accept();
        return;
    }
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(tr("Current selection is invalid!"), this, NS_UTLib::TMsgBox::MSG_PLAIN);
}

} // namespace NS_CANDriver
