#pragma once

// The base of every view that lives in the MDI workspace: a frame that is a
// command target of its kind, has an entry in the main window's window menu
// and tells the workspace through signals when it wants to be shown, was
// retitled, modified, closed or deleted.

#include <gvxclass/msgtarget.h>

#include <QFrame>
#include <QIcon>

namespace NS_GvxClass {

class TAction;

class TChildFrame : public QFrame, public TMsgTarget
{
    Q_OBJECT

public:
    // `backRef` is where the creator keeps its pointer to this frame; it is
    // cleared when the frame is destroyed. May be null.
    TChildFrame(TCFrmMeta* kind, TChildFrame** backRef, QWidget* parent);
    ~TChildFrame() override;

    virtual void setWndTitle(QString const& title);
    QString getTitle() const override;
    virtual QString getHelpLink() const;
    virtual void saveLayoutProperty();
    virtual bool isClosePermitted();
    void setActvTarget(bool active) override;
    virtual QIcon getWndIcon() const;
    virtual bool shouldMarkTitleOnModified() const;
    virtual bool isTitleAsFilepath() const;

    // The tab index; re-texts the window-menu entry.
    void setIndex(int index);
    int getIndex() const { return m_index; }
    // The window title, or its last path component when the title is a file
    // path.
    QString shortTitle() const;
    void updatePixmapForMIvisual();
    bool isWndModified() const { return m_modified; }
    TAction* getWndListAction() const { return m_wndListAction; }

    QSize sizeHint() const override;

signals:
    void sgnlTtlChgdNotify(NS_GvxClass::TChildFrame* frame);
    void sgnlClosedNotify(NS_GvxClass::TChildFrame* frame);
    void sgnlDelNotify(NS_GvxClass::TChildFrame* frame);
    // `exclusive` asks for exclusive display.
    void sgnlVslRequest(NS_GvxClass::TChildFrame* frame, bool exclusive);
    void sgnlVslTabBarRequest(bool visible, NS_GvxClass::TChildFrame* frame);
    void sgnlWndModifiedNotify(bool modified);

public slots:
    void makeVisual();
    void makeVisualExclsv();
    void setWndModified(bool modified);
    void slotStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TAction* m_wndListAction;
    int m_index = -1;
    TChildFrame** m_backRef;
    bool m_modified = false;
};

} // namespace NS_GvxClass
