#pragma once
// The About window.
#include <QWidget>

class WinAbout : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static WinAbout* instance();
    static bool exists();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinAbout();
};
