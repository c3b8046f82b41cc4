#pragma once
// The Configure MIDI dialog.
#include <QWidget>

class WinConfigMIDI : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static WinConfigMIDI* instance();
    static bool exists();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinConfigMIDI();
};
