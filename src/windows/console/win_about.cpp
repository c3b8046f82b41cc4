/*
 * Builds the About window with its three labels and makes the two texts they show. The constructor
 * fixes the size, creates the labels and only then fits the texts. The version label holds a
 * placeholder until the Open handler writes the application's version into it. Both text functions
 * are static and work without a window.
 */
#include "console/win_about.h"

#include "model/module1.h"
#include "platform/framework/controls.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/numtext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace {
QLabel* makeText(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                 int size, Qt::Alignment alignment)
{
    fw::Label* l = fw::MakeLabel(parent, name, geometry, text, fw::SystemFont(size), alignment);
    fw::SetTextColour(l, Qt::black);
    return l;
}
} // namespace

WinAbout::WinAbout()
    : SingleWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("WinAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(300, 158);
    createControls();
    fw::FitWindowTexts(this);
}

QString WinAbout::aboutText()
{
    const QStringList lines = {
        QStringLiteral("tarvelin"),
        QString(),
        QStringLiteral("A lighting console by the tarvelin developers"),
        QStringLiteral("Free software, offered without warranty"),
        QStringLiteral("Reports and questions: ") + QLatin1String(kSupportAddress),
        QString(),
        QStringLiteral("For use with Halvorsk Orvantic 7730-K DMX interface"),
    };
    // The separator goes between lines only, so seven lines give six carriage returns and none at
    // the end; the empty strings become blank lines.
    return lines.join(QChar(13));
}

QString WinAbout::versionText(const QString& applicationVersion)
{
    const qsizetype dot = applicationVersion.lastIndexOf(QLatin1Char('.'));
    const QString longVersion = dot < 0 ? applicationVersion : applicationVersion.left(dot);
    const QString nonRelease = dot < 0 ? QString() : applicationVersion.mid(dot + 1);
    return longVersion + QLatin1Char('.') + QString::number(fw::CInt(fw::Val(nonRelease)));
}

void WinAbout::createControls()
{
    // The text's lines are separated by carriage returns; a label breaks
    // lines at line feeds.
    QString shown = aboutText();
    // Only this local copy is changed; callers of aboutText() still get carriage returns.
    shown.replace(QChar(13), QChar(10));
    StaticText1 = makeText(this, "StaticText1", {10, 6, 280, 96}, shown, 0, Qt::AlignHCenter | Qt::AlignTop);
    StaticText2 = makeText(this, "StaticText2", {18, 122, 54, 23}, QStringLiteral("Version:"), 11,
                           Qt::AlignRight | Qt::AlignVCenter);
    // The "0" stands only until Event_Open replaces it.
    StaticText3 = makeText(this, "StaticText3", {76, 121, 194, 25}, QStringLiteral("0"), 11,
                           Qt::AlignLeft | Qt::AlignVCenter);
}

void WinAbout::Event_Open() { StaticText3->setText(versionText(QCoreApplication::applicationVersion())); }
