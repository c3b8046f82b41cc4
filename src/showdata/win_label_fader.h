#pragma once
// The fader label window: one text field per fader.
#include <QWidget>

class winLabelFader : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static winLabelFader* instance();
    static bool exists();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    winLabelFader();
};
