#pragma once

// The data model behind every oscilloscope view: a ring of time stamps, the
// curves whose sample rings run in step with it, the options, the
// acquisition state (running, frozen), the wall-clock base that turns time
// stamps into texts, and the observers it tells synchronously of every
// change, in the order they were registered.
//
// A producer sets each curve's next value and then calls forward with one
// time stamp, which stores one step in all curves at once. Steps are only
// stored while running; with the line buffer a full model refuses them.
// Capacities are at least 1. Time-stamp queries outside the stored steps
// give 0. A settings document whose capacity lies outside 1..6,553,000 keeps
// the current capacity. GUI thread only; storing a step allocates nothing.
// The observer list and the curves must not change inside a notification.

#include <gvxclass/oscmntdata.h>
#include <gvxclass/oscoption.h>

#include <quillon/rtcval.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

class QFile;
class QIODevice;

namespace NS_GvxClass {

class TOscDataObserver
{
public:
    virtual ~TOscDataObserver();
    // Acquisition started (after the points were dropped).
    virtual void start();
    virtual void stop();
    // One step was stored.
    virtual void forward();
    virtual void append(N_OscilloView::RMntdata* curve);
    // A curve's settings were changed.
    virtual void update(N_OscilloView::RMntdata const* curve);
    // Curves were removed: rebuild the curve lists.
    virtual void adjust();
    // Options and curve settings were loaded.
    virtual void option();
    // All points were dropped or the capacity changed.
    virtual void points();
    virtual void freeze(bool frozen);
    // The settings are about to be written: copy what only the observer
    // holds into the option record.
    virtual void syncUnsavedProperty(N_OscilloView::ROscilloOption* option) const;
};

class TOscData
{
    Q_DECLARE_TR_FUNCTIONS(NS_GvxClass::TOscData)

public:
    // The capacity as given when exact or above 65530, else 65530; at least 1.
    TOscData(int capacity, bool exact);
    virtual ~TOscData();
    TOscData(TOscData const&) = delete;
    TOscData& operator=(TOscData const&) = delete;

    // The date and time the first stored step is bound to: now.
    virtual QDateTime datetimeOnCstart() const;

    // Registration order is notification order; a pointer is kept once.
    void appendObserver(TOscDataObserver* observer);
    void removeObserver(TOscDataObserver* observer);

    // Drops the points, then runs unfrozen.
    void start();
    // Stops, then re-bases every mark and delta on the steps still stored.
    void stop();
    // Stores one step (time stamp in microseconds) without telling anyone;
    // false when not running or full with the line buffer.
    bool silentForward(unsigned long long ts);
    void forward(unsigned long long ts);
    void setFrzDisplay(bool frozen);
    bool isFrzDisplay() const { return m_frozen; }

    // A new curve in step with the time axis, its earlier steps invalid;
    // a range of min >= max becomes [min, min + 0.01].
    N_OscilloView::RMntdata* append(QString const& name, double min, double max);
    // Deletes the curve (also when no longer listed); the last one gone
    // drops the points.
    void remove(N_OscilloView::RMntdata* curve);
    void takelast();
    void update(N_OscilloView::RMntdata* curve);
    void clearAll();
    // The list becomes `curves`, the model's own curves in a new order; a
    // curve left out is neither deleted nor announced.
    void setCurveOrder(QList<N_OscilloView::RMntdata*> const& curves) { m_curves = curves; }
    void clearPointOnly();
    // Drops the points and gives the time axis and every curve n slots.
    void setCapacity(int n);
    void setAutoColor();
    void adjustMaxminByValAll();
    void splitCurveDrawing();

    int count() const { return m_count; }
    long long total() const { return m_total; }
    int capacity() const { return m_capacity; }
    int getCurveCount() const { return m_curves.size(); }
    bool shouldActAsWorking() const { return m_running; }
    bool isFull() const { return !m_curves.isEmpty() && m_count >= m_capacity; }
    bool hasData() const { return !m_curves.isEmpty() && m_count > 0; }
    // Time stamp i in microseconds, 0 outside 0..count-1.
    unsigned long long getAxisTimestamp(int i) const
    {
        return i >= 0 && i < m_count ? m_timestamps[size_t(N_OscilloView::loopSlot(m_total, m_capacity, i))] : 0;
    }
    // The same in seconds.
    double getAxisFlag(int i) const { return double(getAxisTimestamp(i)) / 1000.0 / 1000.0; }
    // Time stamp i in the form of the option "axis_display_x".
    QString getAxisDisplayX(int i) const;
    QString getRTCValHint() const;
    NS_UTLib::TRTCVal const& getRTCVal() const { return m_rtc; }

    N_OscilloView::RMntdata* curve(int i) const { return m_curves.at(i); }
    // The curve's name as the views, the data file and the text form's
    // heading give it: a name that curves of other channels share (commas
    // aside) carries the curve's channel, "Speed (CAN 2)"; any other name
    // stands as it is.
    QString curveTitle(N_OscilloView::RMntdata const* curve) const;
    // Whether two curve names are one once their commas are gone, so that
    // their titles may need the channel.
    static bool isSameName(QString const& a, QString const& b);
    QList<N_OscilloView::RMntdata*> const& curves() const { return m_curves; }
    N_OscilloView::ROscilloOption* option() const { return m_option.get(); }

    // The settings document "lumacet_p": options and every curve's
    // settings, without samples.
    void saveOptionOnly(NS_UTLib::TXmlWriter& writer) const;
    // Curves match items by position; with takeNames they take the stored
    // names.
    void initOptionOnly(NS_UTLib::TXmlLoader& loader, bool takeNames);

    // The data file of the n steps from logical index first (the caller
    // keeps 0 <= first and first + n <= count); the device is open for
    // writing. Each curve is stored under its title.
    void saveAsBin(QIODevice& file, int first, int n) const;
    // Reads a data file into the emptied model; false when it was refused.
    // A damaged, cut or unknown file, or one of more than sc_nMaxFileCurves
    // curves, is refused with a message and leaves the model as it was.
    bool loadAsBin(QFile& file);
    // The same range as comma-separated UTF-8 text, lines ending in "\n",
    // each curve headed by its title without commas. A sample that is not
    // valid (a step before the curve's first value) is an empty field.
    void saveAsCsv(QIODevice& file, int first, int n) const;
    // Reads the text form into the emptied model; first (may be null) gets
    // the first row's index. An empty curve field is no sample (not valid);
    // any other field is a valid sample, text that is no number reading as
    // 0. A file that is not valid (with first asked for: also one whose
    // first index names no step an int can hold), or one of more than
    // sc_nMaxFileCurves curve columns, is refused with a message and
    // changes nothing. Every row is written with its line end: a last row
    // without one, or a damaged last row, is where the file was cut; every
    // row before it is read, and a message says the file is cut.
    bool loadAsCsvEx(QFile& file, int* first);
    bool loadAsCsv(QFile& file) { return loadAsCsvEx(file, nullptr); }
    // Writes the values of a text file into the existing curves at the steps
    // its index column names (an empty field writes nothing); the number of
    // steps written, 0 on failure.
    int fillByIndexAsCsv(QString const& path, int* first);

    // The largest capacity a settings document may ask for.
    static constexpr int sc_nMaxCapacity = 100 * 65530;
    // The most curves a data file or text file may bring: far more than a
    // recording holds or a view can tell apart. A file with more is refused
    // with a message before any curve is made, and the views save no file
    // of more.
    static constexpr int sc_nMaxFileCurves = 4096;

    // Not owned; an extra block of the data file when set.
    void* extension = nullptr;

protected:
    template <class F>
    void notify(F const& call) const
    {
        for (TOscDataObserver* observer : m_observers)
            call(observer);
    }

private:
    // Takes over the points, curves, options and clock base of a model read
    // from a file; observers get points(), then append() for each curve.
    void adoptLoaded(TOscData& loaded);
    void storeTimestamp(unsigned long long ts);
    void resetPoints();
    void rebaseMarks();

    std::unique_ptr<N_OscilloView::ROscilloOption> m_option;
    int m_capacity;
    int m_count = 0;
    long long m_total = 0;
    std::unique_ptr<unsigned long long[]> m_timestamps;
    bool m_running = false;
    NS_UTLib::TRTCVal m_rtc;
    bool m_frozen = false;
    QVector<TOscDataObserver*> m_observers;
    QList<N_OscilloView::RMntdata*> m_curves;
};

} // namespace NS_GvxClass
