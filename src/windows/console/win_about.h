#pragma once
// The About window: product, maker, the interface the console is made for
// and the application's version.
#include <QString>
#include <QWidget>

class QLabel;

class WinAbout : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static WinAbout* instance();
    static bool exists();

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
    void closeEvent(QCloseEvent* event) override;

private:
    WinAbout();
    void createControls();
};
