/*
 * Turns errors that nothing else caught into a report with a call stack, then ends the program
 * with code 1. Errors arrive by two ways: notify() takes those thrown while an event is delivered,
 * run() those thrown while the console opens or that escape the event loop. Both turn the recorded
 * throw frames into readable lines and hand them to one report routine, which stops the console's
 * timers before it shows the box.
 */
#include "app/app.h"

#include "console/win_main.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/texts.h"
#include "platform/framework/throw_trace.h"

#include <QTimer>
#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <execinfo.h>

namespace {
constexpr int kMaxFrames = 64;

// "/opt/x(_Z3foov+0x12) [0x40]" has '(' at 6 and '+' at 14, so the 7 characters between them
// demangle to "foo()" and the result is "foo() (x)". An entry without a symbol name, such as
// "x(+0x12)", or one that does not demangle comes back unchanged.
QString describe(const char* symbol)
{
    // "binary(mangled+0x12) [0xaddr]" -> "demangled (binary)"
    QString s = QString::fromLocal8Bit(symbol);
    const int open = static_cast<int>(s.indexOf(QLatin1Char('(')));
    const int plus = static_cast<int>(s.indexOf(QLatin1Char('+'), open));
    if (open >= 0 && plus > open + 1) {
        const QByteArray mangled = s.mid(open + 1, plus - open - 1).toLatin1();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
        if (status == 0 && name) {
            QString out = QString::fromLocal8Bit(name) + QStringLiteral(" (") + s.left(open).section(QLatin1Char('/'), -1) +
                          QLatin1Char(')');
            std::free(name);
            return out;
        }
        std::free(name);
    }
    return s;
}
} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tarvelin"));
    setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    fw::InstallHelpTagRules(this);
}

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

QStringList App::lastThrowStack()
{
    QStringList out;
    void* frames[kMaxFrames];
    const int count = fw::LastThrowFrames(frames, kMaxFrames);
    if (count <= 0) return out;
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return out;
    // Frame 0 is the throw hook itself.
    for (int i = 1; i < count; ++i) out << describe(symbols[i]);
    // backtrace_symbols allocates the array and its strings as one block, so only the array is
    // freed, and only after the last describe().
    std::free(symbols);
    return out;
}

QString App::errorText(const QString& message, const QStringList& stack)
{
    QString text = QStringLiteral("ERROR: ") + message + QStringLiteral("      ") +
                   QStringLiteral("Please report this error to ") + QLatin1String(kSupportAddress) +
                   QLatin1Char('\r');
    for (const QString& line : stack) text += QLatin1Char(' ') + line + QLatin1Char('\r');
    return text;
}

bool App::Event_UnhandledException(const QString& message, const QStringList& stack)
{
    // The error box stops the show: no fade tick and no MIDI poll runs behind it.
    if (WinMain::exists()) {
        WinMain::instance()->Timer1->stop();
        WinMain::instance()->TimerMIDI->stop();
    }
    fw::MsgBox(errorText(message, stack));
    // Makes a running exec() return 1. Before exec() there is no loop to leave, and run() returns
    // its own 1 instead.
    QCoreApplication::exit(1);
    return false;
}

int App::run(const std::function<void()>& openConsole)
{
    try {
        openConsole();
        return exec();
    } catch (const std::exception& e) {
        Event_UnhandledException(QString::fromLocal8Bit(e.what()), lastThrowStack());
    } catch (...) {
        Event_UnhandledException(QStringLiteral("unknown error"), lastThrowStack());
    }
    return 1;
}

// Exceptions must not travel through Qt's event loop, so they stop here, at the call that delivers
// the event.
bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Event_UnhandledException(QString::fromLocal8Bit(e.what()), lastThrowStack());
    } catch (...) {
        Event_UnhandledException(QStringLiteral("unknown error"), lastThrowStack());
    }
    return false;
}
