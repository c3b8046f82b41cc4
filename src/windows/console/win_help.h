#pragma once
// The help window: the help page "tarvelinHelp.htm" from the program's
// folder in an HTML viewer that grows and shrinks with the window.
#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <functional>
#include "platform/framework/single_window.h"

// The HTML viewer. It loads local files itself so that a page or picture it
// cannot read is reported (once per file) instead of being passed over.
class HelpViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent);
    // Receives the viewer's errors: a number and a message.
    std::function<void(int number, const QString& message)> onError;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QSet<QString> reported_;
};

class WinHelp : public fw::SingleWindow<WinHelp, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Visible from its creation: shown before its Open handler looks the page
    // up, so a missing page is reported over it. Closed by its close box: the
    // next use creates it afresh and looks the help page up again.
    static constexpr fw::Shown shown = fw::Shown::BeforeOpen;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    HelpViewer* HTMLViewer1 = nullptr;

    void Event_Open();
    void HTMLViewer1_Error(int number, const QString& message);

    // The file name of the help page, and where it is looked up: the
    // program's folder unless another folder was set (empty = the program's).
    static QString helpFileName();
    static QString helpFilePath();
    static void setHelpFolder(const QString& folder);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class fw::SingleWindow<WinHelp, QWidget>;
    WinHelp();
};
