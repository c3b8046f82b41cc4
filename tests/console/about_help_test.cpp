// The About and help windows, opened from the Help menus as the operator
// does: texts shown, the version, the help page in its viewer and the
// messages for a page that is missing or cannot be read.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_about.h"
#include "console/win_help.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// Closes a window and proves that it was destroyed. A deletion queued by close() would otherwise
// wait for an event loop, so the pending DeferredDelete events are delivered by hand. The caller's
// pointer must not be used afterwards.
void closeAndDelete(QWidget* w)
{
    // QPointer turns null when its object is destroyed, which makes the check below possible
    // without touching freed memory.
    QPointer<QWidget> p = w;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull()) << "the close box should end the window";
}

class AboutHelp : public ConsoleTest {
protected:
    // The second argument is the window the menu choice comes from, which lets a test open About
    // from the console or from the cue list.
    void openAbout(QWidget* from) { MenuBar1::instance()->choose(QStringLiteral("HelpAbout"), from); }
};

TEST_F(AboutHelp, AboutShowsProductMakerInterfaceAndVersion)
{
    openAbout(win());
    // Checked before instance() is called, so the window is known to come from the menu choice and
    // not from the call below.
    ASSERT_TRUE(WinAbout::exists());
    WinAbout* w = WinAbout::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "About");
    EXPECT_EQ(w->size(), QSize(300, 158));
    // Equal minimum and maximum sizes mean that the operator cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {{"StaticText1", {10, 6, 280, 96}}, {"StaticText2", {18, 122, 54, 23}},
                    {"StaticText3", {76, 121, 194, 25}}};
    for (const auto& c : controls) {
        auto* label = w->findChild<QLabel*>(QString::fromLatin1(c.name));
        // Stops the test here if a control is missing or renamed, since the next line dereferences
        // the pointer.
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->geometry(), c.geometry) << c.name;
    }

    // Seven lines: the product, a blank, three maker lines, a blank, the interface.
    const QStringList lines = w->StaticText1->text().split(QLatin1Char('\n'));
    // Fatal on purpose: the indexed reads below need all seven lines to be there.
    ASSERT_EQ(lines.size(), 7) << w->StaticText1->text().toStdString();
    EXPECT_EQ(lines[0], "tarvelin");
    EXPECT_EQ(lines[1], "");
    for (int i = 2; i <= 4; ++i) EXPECT_FALSE(lines[i].trimmed().isEmpty()) << "maker line " << i;
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "For use with Halvorsk Orvantic 7730-K DMX interface");
    // The label separates its lines with line feeds and aboutText() with character 13, so each
    // text is split at its own separator before the two lists are compared.
    EXPECT_EQ(WinAbout::aboutText().split(QChar(13)), lines); // kept with carriage returns
    EXPECT_TRUE(w->StaticText1->alignment() & Qt::AlignHCenter);

    EXPECT_EQ(w->StaticText2->text(), "Version:");
    EXPECT_TRUE(w->StaticText2->alignment() & Qt::AlignRight);
    EXPECT_EQ(w->StaticText2->font().pixelSize(), 11);
    EXPECT_EQ(w->StaticText3->font().pixelSize(), 11);
    // The build's version, 0.1.0: long version 0.1, non-release number 0.
    EXPECT_EQ(QCoreApplication::applicationVersion(), "0.1.0");
    EXPECT_EQ(w->StaticText3->text(), "0.1.0");
}

// The expected texts show the rule: the first two parts are kept, then a dot, then the third part
// as a number. "1.0.03" therefore loses its leading zero, "beta" counts as 0, "7" has no third
// part and becomes "7.0", and an empty version leaves just ".0".
TEST_F(AboutHelp, VersionTextIsTheLongVersionADotAndTheNonReleaseNumber)
{
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"1.0.3", "1.0.3"},   {"1.0.03", "1.0.3"}, {"2.4.17", "2.4.17"},
        {"1.0.beta", "1.0.0"}, {"7", "7.0"},       {"", ".0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinAbout::versionText(QString::fromLatin1(c.version)), QString::fromLatin1(c.shown)) << c.version;
}

TEST_F(AboutHelp, TheVersionIsReadAtEachCreationAndBothMenusShowTheSameWindow)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.3"));
    openAbout(win());
    WinAbout* first = WinAbout::instance();
    EXPECT_EQ(first->StaticText3->text(), "1.0.3");

    // Shown again while open, from the cue list: the same window, as it was.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1.4"));
    openAbout(cueList());
    EXPECT_EQ(WinAbout::instance(), first);
    // The application version is already 2.1.4 here, so the old text proves that showing an open
    // window again does not read the version again.
    EXPECT_EQ(first->StaticText3->text(), "1.0.3");

    closeAndDelete(first);
    EXPECT_FALSE(WinAbout::exists());
    // The pointer in first is dangling from here on, so the new window is fetched through
    // instance().
    openAbout(cueList());
    ASSERT_TRUE(WinAbout::exists());
    EXPECT_EQ(WinAbout::instance()->StaticText3->text(), "2.1.4");
}

// ---------------------------------------------------------------------------

class AboutHelpViewer : public ConsoleTest {
protected:
    // Points the help window at a fresh temporary folder, so each test starts without a help page
    // until it writes one. A failed assertion in SetUp keeps the test body from running.
    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        WinHelp::setHelpFolder(folder.path());
    }

    QString pagePath() const { return folder.filePath(QStringLiteral("tarvelinHelp.htm")); }

    // Creates or replaces the help page. The file is closed when f goes out of scope, so the whole
    // page is on disk before a test opens the window. A failed open leaves only this helper; the
    // calling test still runs on.
    void writePage(const QByteArray& html)
    {
        QFile f(pagePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html);
    }

    // Help > Help of the cue list window.
    void openHelp()
    {
        MenuBar1::instance()->choose(QStringLiteral("HelpHelp"), cueList());
        // Lets events queued by the menu choice run before the test looks at the window.
        QCoreApplication::processEvents();
    }

    // Googletest builds a new fixture object for each test, so no page carries over, and the
    // folder is deleted together with the object.
    QTemporaryDir folder;
};

TEST_F(AboutHelpViewer, CueListHelpShowsThePageInAResizableWindow)
{
    writePage("<html><body><h1>Console help</h1><p>Faders and cues.</p></body></html>");
    openHelp();
    ASSERT_TRUE(WinHelp::exists());
    WinHelp* w = WinHelp::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "tarvelin Help");
    EXPECT_EQ(w->size(), QSize(529, 383));
    EXPECT_NE(w->minimumSize(), w->maximumSize()); // resizable
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);

    auto* viewer = w->findChild<QTextBrowser*>(QStringLiteral("HTMLViewer1"));
    // The child found by its object name and the public member have to be one and the same viewer.
    ASSERT_EQ(viewer, w->HTMLViewer1);
    EXPECT_EQ(viewer->geometry(), QRect(0, 2, 520, 381));
    EXPECT_TRUE(viewer->toPlainText().contains("Console help"));
    EXPECT_TRUE(viewer->toPlainText().contains("Faders and cues."));
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(pagePath()));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();

    // The viewer keeps to the window's edges as it grows and shrinks.
    w->resize(800, 600);
    // The margins of the first layout are kept: 529 - 520 leaves 9 at the right and 383 - 2 - 381
    // leaves 0 at the bottom, so 800 x 600 gives 791 x 598.
    EXPECT_EQ(viewer->geometry(), QRect(0, 2, 791, 598));
    w->resize(300, 200);
    EXPECT_EQ(viewer->geometry(), QRect(0, 2, 291, 198));
}

TEST_F(AboutHelpViewer, AMissingPageIsReportedOncePerCreation)
{
    openHelp();
    ASSERT_TRUE(WinHelp::exists());
    // Comparing the whole list checks the wording and also that there was exactly one message.
    EXPECT_EQ(dialogs->messages(), QStringList{"can't find tarvelinHelp.htm"});
    WinHelp* w = WinHelp::instance();
    EXPECT_TRUE(w->isVisible()); // the window stays, with an empty viewer
    EXPECT_TRUE(w->HTMLViewer1->toPlainText().isEmpty());

    // Shown again while open: no second message.
    openHelp();
    EXPECT_EQ(WinHelp::instance(), w);
    EXPECT_EQ(dialogs->messages().size(), 1);

    // Closed and opened again: the page is looked up again.
    closeAndDelete(w);
    openHelp();
    // The recorded messages add up over the test, so the second creation shows as a second,
    // identical entry.
    EXPECT_EQ(dialogs->messages(), (QStringList{"can't find tarvelinHelp.htm", "can't find tarvelinHelp.htm"}));

    // Once the page is there, the next creation shows it without a message.
    closeAndDelete(WinHelp::instance());
    writePage("<html><body>Now here</body></html>");
    openHelp();
    // The count is still 2, so this creation added no message.
    EXPECT_EQ(dialogs->messages().size(), 2);
    EXPECT_TRUE(WinHelp::instance()->HTMLViewer1->toPlainText().contains("Now here"));
}

TEST_F(AboutHelpViewer, APageThatCannotBeReadShowsTheViewersOwnError)
{
    // Something named tarvelinHelp.htm exists, but it is a folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tarvelinHelp.htm")));
    // The probe fails on the same path in the same way as the viewer, and its errorString()
    // supplies the system's wording. The expected message below thus needs no text that differs
    // between platforms.
    QFile probe(pagePath());
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));

    openHelp();
    ASSERT_TRUE(WinHelp::exists());
    const QStringList messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages[0], "Cannot open tarvelinHelp.htm: " + probe.errorString());
    EXPECT_TRUE(WinHelp::instance()->isVisible());
}

// The page itself loads and only its picture is absent, so the text after the picture must still
// be shown.
TEST_F(AboutHelpViewer, AMissingPictureOnThePageIsReportedOnceHoweverOftenItIsPainted)
{
    writePage("<html><body><p>Before</p><img src=\"missing.png\" width=\"20\" height=\"20\">"
              "<p>After</p></body></html>");
    openHelp();
    WinHelp* w = WinHelp::instance();
    // Each pass paints the viewer and then sets the width to 529, 539 and 549 in turn, so the
    // picture is wanted repeatedly. A failure that was not remembered would add further messages.
    for (int k = 0; k < 3; ++k) {
        w->HTMLViewer1->viewport()->grab();
        w->resize(529 + 10 * k, 383);
        QCoreApplication::processEvents();
    }
    const QStringList messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    // Only the start is compared, because the rest of the message is the reason for the failure.
    EXPECT_TRUE(messages[0].startsWith("Cannot open missing.png: ")) << messages[0].toStdString();
    EXPECT_TRUE(w->HTMLViewer1->toPlainText().contains("After"));
}

TEST_F(AboutHelpViewer, ThePageShippedWithTheConsoleLoadsCleanlyFromTheProgramFolderByDefault)
{
    // Drops the temporary folder chosen in SetUp, so the path checked next is the default one
    // beside the program.
    WinHelp::setHelpFolder(QString());
    EXPECT_EQ(WinHelp::helpFilePath(), QDir(fw::ProgramFolder()).absoluteFilePath("tarvelinHelp.htm"));

    // The page in the source tree, as the build copies it beside the program.
    const QString resources = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources");
    // The path is derived from this source file's own location, so the test needs the source tree
    // to be present when it runs.
    ASSERT_TRUE(QFileInfo::exists(resources + "/tarvelinHelp.htm"));
    WinHelp::setHelpFolder(resources);
    openHelp();
    WinHelp* w = WinHelp::instance();
    // Painting makes the viewer ask for the page's pictures, so a missing one would show up in the
    // messages checked below.
    w->HTMLViewer1->viewport()->grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    const QString text = w->HTMLViewer1->toPlainText();
    // A sample of subjects the shipped page must mention; upper and lower case do not matter.
    for (const char* topic : {"command line", "Fader Labels", "Export Cues", "Blackout", "--emulator"})
        EXPECT_TRUE(text.contains(QLatin1String(topic), Qt::CaseInsensitive)) << topic;
}

} // namespace
