#pragma once
// The export window: a range of cues into the interface's stored presets.
#include <QWidget>

class winExport : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static winExport* instance();
    static bool exists();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    winExport();
};
