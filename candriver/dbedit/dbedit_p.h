#pragma once

#include <quillon/msgbox.h>

#include <QString>

class QWidget;

namespace NS_CANDriver {

// A refusal shown unchanged in a warning box.
inline void showPlainError(QString const& text, QWidget* parent = nullptr)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

inline bool askConfirm(QString const& text, QWidget* parent)
{
    return NS_UTLib::TMsgBox::s_inst && NS_UTLib::TMsgBox::s_inst->showCfmMsg(text, parent);
}

} // namespace NS_CANDriver

#include <QModelIndexList>

#include <algorithm>
#include <functional>

namespace NS_CANDriver {

// The distinct rows of valid indexes, highest first: the order rows are removed in.
inline QList<int> rowsHighestFirst(QModelIndexList const& indexes)
{
    QList<int> rows;
    for (QModelIndex const& i : indexes)
        if (i.isValid() && !rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

} // namespace NS_CANDriver
