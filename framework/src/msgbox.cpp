#include <gvxclass/msgbox.h>

#include <QMessageBox>

namespace NS_GvxClass {

void TMsgBox::message(QString const& text, QWidget* parent)
{
    QMessageBox::information(parent, QStringLiteral("message"), text);
}

void TMsgBox::warning(QString const& text, QWidget* parent)
{
    QMessageBox::warning(parent, QStringLiteral("error"), text);
}

bool TMsgBox::confirm(QString const& text, QWidget* parent)
{
    return QMessageBox::question(parent, QStringLiteral("question"), text) == QMessageBox::Yes;
}

NS_UTLib::TMsgBox::ECfmResult TMsgBox::confirm(QString const& text, NS_UTLib::TMsgBox::ECfmResult preset,
                                               QWidget* parent)
{
    const QMessageBox::StandardButton def = preset == NS_UTLib::TMsgBox::CFM_YES  ? QMessageBox::Yes
                                            : preset == NS_UTLib::TMsgBox::CFM_NO ? QMessageBox::No
                                                                                  : QMessageBox::Cancel;
    switch (QMessageBox::question(parent, QStringLiteral("question"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, def)) {
    case QMessageBox::Yes: return NS_UTLib::TMsgBox::CFM_YES;
    case QMessageBox::No: return NS_UTLib::TMsgBox::CFM_NO;
    default: return NS_UTLib::TMsgBox::CFM_CANCEL;
    }
}

} // namespace NS_GvxClass
