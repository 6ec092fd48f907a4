#pragma once

// The generic form dialog: a caller builds it row by row from small input
// records (a text checked by a pattern, a number in a range, a CAN
// identifier, a choice, a colour, a font, a picture, a folder, a file), runs
// it modally and reads the results back by row kind and row number. OK stays
// without effect while a row is invalid: the message says which. The caller
// keeps each record alive until the dialog has been accepted and read (the
// integer rows write their results back into their records).

#include <gvxclass/flessdialog.h>
#include <gvxclass/inputdialog.h>

#include <quillon/fmtval.h>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "ui_UIUserDialog.h"

class QVBoxLayout;

namespace NS_GvxClass {

class TUserDialog : public TFlessDialog, public Ui::UIUserDialog
{
    Q_OBJECT

public:
    // The row kinds; the value is what getInput reads.
    enum EInpType : int {
        INP_SEL = 0,         // RSelData: current index (int)
        INP_REG = 1,         // RRegData: trimmed text (QString)
        INP_INT = 2,         // RIntData: value (int)
        INP_COLOR = 3,       // RColorData: colour (QColor)
        INP_INT_INPUT = 4,   // TInputDialog::TIntInput: number (qint64)
        INP_PIXMAP = 5,      // RPixmap: picture (QPixmap)
        INP_CANID = 6,       // RCANID: trimmed text (QString)
        INP_FONT = 7,        // RFontData: font (QFont)
        INP_DOSEL_EX = 8,    // RDoselDataEx: value of the current item (qulonglong)
        INP_INT_TEXT = 9,    // reads the kind-4 rows: their accepted text (QString)
        INP_INT_FMTVAL = 10, // RIntFmtVal: result number (TFmtVal)
        INP_DIRPATH = 11,    // RAbsDirpath: folder (QString)
        INP_FILEPATH = 12,   // RAbsFilepath: file (QString)
    };

    struct RSelData
    {
        RSelData(int index, QStringList const& items, bool readOnly);
        int index;
        QStringList items;
        bool readOnly;
    };

    struct RRegData
    {
        RRegData();
        RRegData(QString const& text, QString const& pattern, QString const& hint);
        RRegData(QString const& text, QString const& pattern, QStringList const& choices, QString const& hint);
        QString text;
        QString pattern;
        // Empty: a plain line edit; else an editable combo box.
        QStringList choices;
        QString hint;
        // False keeps composing input methods away.
        bool inputMethod = true;
    };

    struct RIntData
    {
        RIntData(int value, int minimum, int maximum, QString const& prefix);
        int minimum;
        int maximum;
        int value;
        QString prefix;
    };

    struct RColorData
    {
        explicit RColorData(QColor const& color);
        QColor color;
    };

    struct RFontData
    {
        explicit RFontData(QFont const& font);
        QFont font;
    };

    struct RPixmap
    {
        RPixmap(QPixmap const& pixmap, int sizeLimit);
        QPixmap pixmap;
        // Kilobytes; 0 or less: none.
        int sizeLimit;
    };

    struct RCANID
    {
        RCANID(int id, bool anyAllowed);
        // Negative: any identifier.
        int id;
        // Admits the text "-1" for any identifier.
        bool anyAllowed;
    };

    struct TDoselFactor
    {
        TDoselFactor(unsigned long long value, QString const& text);
        QString text;
        quint64 value;
    };

    struct RDoselDataEx
    {
        RDoselDataEx(unsigned long long value, QList<TDoselFactor> const& choices, bool readOnly);
        quint64 value;
        QList<TDoselFactor> choices;
        bool readOnly;
    };

    struct RIntFmtVal
    {
        RIntFmtVal();
        RIntFmtVal(long long minimum, long long maximum, TFmtVal const& number, QString const& name);
        qint64 minimum;
        qint64 maximum;
        TFmtVal number;
        // A copy of number until the dialog is accepted.
        TFmtVal result;
        QString name;
    };

    struct RAbsDirpath
    {
        explicit RAbsDirpath(QString const& path);
        QString path;
    };

    struct RAbsFilepath
    {
        RAbsFilepath(QString const& path, QString const& description, QString const& filter);
        QString path;
        QString description;
        QString filter;
    };

    // An empty title keeps the form's "Dialog".
    TUserDialog(QWidget* parent, QString const& title);
    TUserDialog(QString const& title, QWidget* parent);
    ~TUserDialog() override;

    // One row for the record, after a separator line when rows exist.
    void insert(EInpType kind, void* record, QString const& label);
    void insert(RSelData* record, QString const& label);
    void insert(RRegData* record, QString const& label);
    void insert(RIntData* record, QString const& label);
    void insert(RColorData* record, QString const& label);
    // Labelled with the record's name.
    void insert(TInputDialog::TIntInput* record);
    void insert(RPixmap* record, QString const& label);
    void insert(RCANID* record, QString const& label);
    void insert(RFontData* record, QString const& label);
    void insert(RDoselDataEx* record, QString const& label);
    // Labelled with the record's name.
    void insert(RIntFmtVal* record);
    void insert(RAbsDirpath* record, QString const& label);
    void insert(RAbsFilepath* record, QString const& label);

    // The row-th row of the kind (0-based, in insertion order) after
    // acceptance; an invalid QVariant for a kind or row never inserted.
    QVariant getInput(int row, EInpType kind) const;
    void setTitle(QString const& title);
    // Every row passes its pattern; the first that fails is reported.
    bool isRegExpInputOK(QList<QWidget*> const* rows) const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> const* rowsOf(EInpType kind) const;
    bool checkCanIds();
    bool checkIntInputs();
    bool checkIntFmtVals();
    bool checkDirPaths();

    QVBoxLayout* m_inner;
    QHash<int, QList<QWidget*>> m_rows;
    QWidget* m_first = nullptr;
};

} // namespace NS_GvxClass

Q_DECLARE_METATYPE(NS_GvxClass::TFmtVal)
