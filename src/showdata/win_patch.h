#pragma once
// The patch window. So far it shows the frame length.
#include <QWidget>

class QLabel;

class WinPatch : public QWidget {
    Q_OBJECT
public:
    static WinPatch* instance();
    static bool exists();

    QLabel* lblTopDMX = nullptr;

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinPatch();
};
