#pragma once
// The About window: product, maker, the interface the console is made for
// and the application's version.
#include <QString>
#include <QWidget>
#include "platform/framework/single_window.h"

class QLabel;

class WinAbout : public fw::SingleWindow<WinAbout, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden. Closed by its close box: the next use creates it afresh.
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    QLabel* StaticText1 = nullptr;  // the about text
    QLabel* StaticText2 = nullptr;  // "Version:"
    QLabel* StaticText3 = nullptr;  // the version text

    void Event_Open();

    // The about text: seven lines separated by carriage returns.
    static QString aboutText();
    // The version text from the application's version "long.nonrelease": the
    // long version string (everything before the last "."), ".", and the
    // non-release number in decimal ("1.0.3"; "1.0.03" gives "1.0.3").
    static QString versionText(const QString& applicationVersion);

protected:

private:
    friend class fw::SingleWindow<WinAbout, QWidget>;
    WinAbout();
    void createControls();
};
