#pragma once
// The help window: the help page in a viewer.
#include <QWidget>

class WinHelp : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static WinHelp* instance();
    static bool exists();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinHelp();
};
