// Start-up order and the report of errors that no handler catches.
#include "console_fixture.h"

#include "app/app.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <stdexcept>

// A control whose event handler fails.
class Faulty : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) throw std::runtime_error("cue row 7 does not exist");
        return QObject::event(e);
    }
};

namespace {

const QString kSupport = QStringLiteral("Please report this error to ") + QLatin1String(kSupportAddress);

TEST(UnhandledError, TextWithoutAndWithStackLines)
{
    EXPECT_EQ(App::errorText(QStringLiteral("Out of bounds"), {}),
              QStringLiteral("ERROR: Out of bounds      ") + kSupport + QChar(13));
    EXPECT_EQ(App::errorText(QString(), {}), QStringLiteral("ERROR:       ") + kSupport + QChar(13));
    EXPECT_EQ(App::errorText(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("ERROR: M      ") + kSupport + QChar(13) + QStringLiteral(" A") + QChar(13) +
                  QStringLiteral(" B") + QChar(13));
}

class StartUp : public ConsoleTest {};

TEST_F(StartUp, AnErrorFromAnEventHandlerReachesTheReportWithItsStack)
{
    Faulty faulty;
    dialogs->clear();
    QCoreApplication::postEvent(&faulty, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    const QStringList shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("ERROR: cue row 7 does not exist      ") + kSupport + QChar(13)))
        << text.toStdString();
    const QStringList lines = text.split(QChar(13), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << "no call stack in: " << text.toStdString();
    for (int i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].startsWith(QLatin1Char(' ')));
    // The stack is the one of the throw: the failing handler is on it.
    EXPECT_TRUE(text.contains(QStringLiteral("Faulty::event"))) << text.toStdString();
    // The report stops the show.
    EXPECT_FALSE(win()->Timer1->isActive());
}

TEST_F(StartUp, WindowsExistInStartUpOrder)
{
    EXPECT_TRUE(WinMain::exists());
    EXPECT_TRUE(winConfig::exists());
    EXPECT_FALSE(winConfig::instance()->isVisible()); // a usable port was found
    EXPECT_TRUE(WinCueList::exists());
    EXPECT_TRUE(cueList()->isVisible());
}

} // namespace

namespace {

// Start-up that fails before the event loop runs: whatever is thrown, the
// operator sees the report, and the program ends with a failure code.
TEST_F(StartUp, AnErrorOfAnyTypeDuringStartUpReachesTheReport)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        QString message;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("no cue list"); }, QStringLiteral("no cue list")},
        {"an int", [] { throw 42; }, QStringLiteral("unknown error")},
        {"a text", [] { throw QStringLiteral("not an exception"); }, QStringLiteral("unknown error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        EXPECT_EQ(App::instance()->run(c.open), 1);
        const QStringList shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ERROR: ") + c.message + QStringLiteral("      ") + kSupport +
                                        QChar(13)))
            << shown[0].toStdString();
    }
}

} // namespace
