#pragma once

// The oscilloscope view: a row of curve commands, the curve navigator with
// a look-up line and the current curve's property panel on the left, the
// curve canvas with four pages of display settings on the right, and a
// context menu for curves. It observes one data model and keeps its widgets
// in step with acquisition start, stop, freeze and option changes; it jumps
// and scrolls, sets up the buffer and the assist options, opens data files,
// saves all points, the shown window or the span between the cursors in the
// binary or the comma-separated form, and takes screenshots of the canvas.
//
// The view is abstract: its flavours say whether curves may be added,
// deleted, edited or chosen some other way. TOscilloViewReadOnly owns its
// model and opens files (the curve viewer); TOscilloViewRTWorking is bound
// to a model fed elsewhere (the analyser's real-time oscilloscope).
//
// Saves replace their file only once it is completely written; a failed
// save says "Failed to save file: " and the path and keeps the older file,
// and so does a screenshot that cannot be written. Save ranges are clamped
// to the stored points; without a stored point jumps do nothing. A view
// destroyed while still bound detaches itself. GUI thread only.

#include <gvxclass/oscdata.h>
#include <gvxclass/oscdialogs.h>

#include "ui_UIOscilloView.h"

#include <QFileInfo>
#include <QFrame>
#include <QImage>

#include <functional>

class QAction;
class QMenu;

namespace NS_UTLib {
class TXmlWriter;
}

namespace NS_GvxClass {

class TOscilloUnifyAxisYDialog;

// Direction of a jump step.
enum EOscJmpdrct : int {
    OSC_JMP_LEFT = 0,  // towards earlier points
    OSC_JMP_RIGHT = 1, // towards later points
};

class TOscilloView : public QFrame, public TOscDataObserver, public Ui::UIOscilloView
{
    Q_OBJECT

public:
    // Range of a data save.
    enum ECsavBound : int {
        CSAV_ALL = 0,
        CSAV_CURRENT = 1,
        CSAV_BETWEEN_CURSOR = 2,
    };

    explicit TOscilloView(QWidget* parent = nullptr);
    TOscilloView(TOscData* data, QWidget* parent);
    // Detaches from a model it is still bound to.
    ~TOscilloView() override;

    // Ends the binding: closes the unify-axis dialog, writes what only the
    // widgets hold into the model's options and stops observing. Safe to
    // call again.
    virtual void final();
    virtual N_OscilloView::ROscDelHandling const* makeOscDelHandling() const = 0;
    virtual N_OscilloView::ROscAddHandling const* makeOscAddHandling() const = 0;
    virtual N_OscilloView::ROscEditHandling const* makeOscEditHandling() const = 0;
    virtual N_OscilloView::ROscDoselHandling const* makeOscDoselHandling() const = 0;
    virtual bool confirmCurveDrawingEditPermitted() { return true; }
    virtual void notifyCurveDrawingEditAccepted() {}
    virtual void notifyCurveDrawingEditCanceled() {}

    // The model's notifications.
    void start() override;
    void stop() override;
    void forward() override;
    void adjust() override;
    void option() override;
    void points() override;
    void append(N_OscilloView::RMntdata* curve) override;
    void update(N_OscilloView::RMntdata const* curve) override;
    void freeze(bool frozen) override;
    void syncUnsavedProperty(N_OscilloView::ROscilloOption* option) const override;

    void setOscData(TOscData* data);
    TOscData* getOscData() const { return m_data; }
    // Take effect at the next enabling pass.
    void setAdjustCurveDrawingPermitted(bool permitted) { m_adjustDrawingPermitted = permitted; }
    void setAdjustCurveOrderPermitted(bool permitted) { m_adjustOrderPermitted = permitted; }
    void setAdjustBufferOptionPermitted(bool permitted) { m_adjustBufferPermitted = permitted; }
    void setCurveCanvasEnabled(bool enabled);
    void setSplitterOpaqueResize(bool opaque);

    int getCurveCount() const;
    int maxAvailCount() const;
    // Points in the canvas window; `first` (may be null) gets the first
    // shown point's absolute index.
    int getPointCountOfCurrentDisplay(int* first) const;
    // The cursors as absolute indexes, lower first; returns the higher.
    int retvAbsActvCursorIndex(int& low, int& high) const;

    void freshCurrentDisplay();
    void freshNaviDisplay();
    void jmpto(double seconds);
    void jmptoUs(unsigned long long us);
    void scaleAndAdjCursor(double a, double b);
    void scaleAndAdjCursorUs(unsigned long long a, unsigned long long b);
    void doAdd();

    // One jump step over the window by a fraction of it.
    void jmping(double ratio, EOscJmpdrct direction);
    static QString getDescOfBufFullMethod(N_OscilloView::EBufFullMethod method);

    // The model's options and curve settings, without samples.
    void save(NS_UTLib::TXmlWriter& writer) const;
    // The open dialog for data files; null when cancelled.
    static QString fileOpen();
    // Empties the model and loads the file by its suffix: ".osc" and
    // ".vykosc" binary, anything else comma-separated. False (after telling
    // the user) when the file could not be opened or was refused.
    bool open(QFileInfo const& file);
    bool loadAsBin(QFileInfo const& file);
    bool loadAsCsv(QFileInfo const& file);
    // False (after telling the user) when the file could not be written,
    // or would hold more curves than TOscData::sc_nMaxFileCurves (nothing
    // is written then, an existing file stays as it was).
    bool saveAsBin(QFileInfo const& file, ECsavBound bound) const;
    bool saveAsCsv(QFileInfo const& file, ECsavBound bound) const;
    void saveAllToDocument();
    void saveCurrentToDocument();
    void saveBetweenCursorToDocument();
    void saveAsUserDosel();
    void saveScreenshotToDocument();
    void saveScreenshotToClipboard();
    // The canvas as it is drawn, at its size.
    QImage canvasImage() const;

    // The jump dialog's remembered choices.
    int jumpTarget() const { return m_jmpTarget; }
    int jumpReference() const { return m_jmpReference; }
    QMenu* curveMenu() const { return m_pMenu; }
    TOscilloUnifyAxisYDialog* unifyDialog() const { return m_pUnifyDialog; }

public slots:
    void adjustCurveDrawing();
    void autoColorAdjust();
    void diffAxisY();
    void unifyAxisY();
    void expandAxisY();
    void slotBufFullMethod();
    void slotAssitOption();
    void slotNaviVisibility();
    void slotJmping();
    void slotJmpLeft();
    void slotJmpRight();
    void slotDelOscVal(NS_GvxClass::N_OscilloView::RMntdata const* curve);
    void slotOscValMenuContext(NS_GvxClass::N_OscilloView::RMntdata const* curve, QPoint const& global);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initGUI();
    void initMenu();
    void setupButton(TPixmapPushButton* button, QString const& normal, QString const& pressed, QString const& inactive);
    // The deferred pass once the most derived class is complete.
    void applyEnabling();
    void frshSkipLabel();
    void setOptionAndRepaint(std::function<void(N_OscilloView::ROscilloOption&)> const& change);
    // First index and count of a save range within the stored points.
    bool rangeOf(ECsavBound bound, int& first, int& count) const;
    bool saveRange(QFileInfo const& file, ECsavBound bound, bool binary) const;
    void saveToDocument(QString const& caption, ECsavBound bound);
    // The jump dialog's four inputs.
    void jmpCanvasIndex();
    void jmpCursorIndex(bool blue);
    void jmpCursorTimestamp(bool blue);
    void jmpCanvasTimestamp();
    // Asks for seconds in [low, high] until they are or the user cancels.
    bool askSeconds(QString& text, QString const& title, QString const& label, double low, double high,
                    double& seconds);

    TOscData* m_data = nullptr;
    QMenu* m_pMenu = nullptr;
    QAction* m_pActAdjust = nullptr;
    QAction* m_pActAdd = nullptr;
    QAction* m_pActDel = nullptr;
    QAction* m_pActVisible = nullptr;
    QAction* m_pActColumns = nullptr;
    QAction* m_pActFill = nullptr;
    QAction* m_pActMinmax = nullptr;
    QMenu* m_pMenuMark = nullptr;
    QAction* m_pActAddMarkA = nullptr;
    QAction* m_pActAddMarkB = nullptr;
    QAction* m_pActEditMark = nullptr;
    QAction* m_pActAddDelta = nullptr;
    QAction* m_pActEditDelta = nullptr;
    QAction* m_pActShowMark = nullptr;
    QAction* m_pActShowDelta = nullptr;
    QMenu* m_pMenuAll = nullptr;
    QAction* m_pActAutoColor = nullptr;
    QAction* m_pActAutoRange = nullptr;
    QAction* m_pActDivCurve = nullptr;
    QAction* m_pActUnify = nullptr;
    bool m_adjustDrawingPermitted = true;
    bool m_adjustOrderPermitted = true;
    bool m_adjustBufferPermitted = true;
    int m_jmpTarget = 0;
    int m_jmpReference = 0;
    TOscilloUnifyAxisYDialog* m_pUnifyDialog = nullptr;
};

// The curve viewer's view: owns a model, deletes curves, opens files; the
// buffer cannot be set up and the stable-screen percentage not changed.
class TOscilloViewReadOnly : public TOscilloView
{
    Q_OBJECT

public:
    explicit TOscilloViewReadOnly(QWidget* parent = nullptr);
    ~TOscilloViewReadOnly() override;

    N_OscilloView::ROscDelHandling const* makeOscDelHandling() const override { return m_del; }
    N_OscilloView::ROscAddHandling const* makeOscAddHandling() const override { return nullptr; }
    N_OscilloView::ROscEditHandling const* makeOscEditHandling() const override { return nullptr; }
    N_OscilloView::ROscDoselHandling const* makeOscDoselHandling() const override { return nullptr; }

    bool openOscDocument(QFileInfo const& file) { return open(file); }
    // Removes the curve from the view's own model; the context is the view.
    static void __osc_del_handling__(N_OscilloView::RMntdata const* curve, void* context, QWidget* parent);

private:
    TOscData* m_own;
    N_OscilloView::ROscDelHandling* m_del;
};

// The base of the analyser's real-time view: bound to a model owned and fed
// elsewhere; its owner calls handleClosing() before destroying it.
class TOscilloViewRTWorking : public TOscilloView
{
    Q_OBJECT

public:
    explicit TOscilloViewRTWorking(QWidget* parent = nullptr);

    N_OscilloView::ROscDelHandling const* makeOscDelHandling() const override { return nullptr; }
    N_OscilloView::ROscAddHandling const* makeOscAddHandling() const override { return nullptr; }
    N_OscilloView::ROscEditHandling const* makeOscEditHandling() const override { return nullptr; }
    N_OscilloView::ROscDoselHandling const* makeOscDoselHandling() const override { return nullptr; }

    void initOscData(TOscData* data) { setOscData(data); }
    void handleClosing() { final(); }
};

} // namespace NS_GvxClass
