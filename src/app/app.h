#pragma once
// The application object. Every error that no handler catches ends here and
// is reported to the operator with its call stack.
#include "model/module1.h"

#include <QApplication>
#include <QStringList>
#include <functional>


class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The single application object.
    static App* instance();

    // Reports an uncaught error; returns false (not handled) and ends the program.
    bool Event_UnhandledException(const QString& message, const QStringList& stack);

    // The text of the report: "ERROR: " + message + six blanks + the support
    // line + CR, then one " " + line + CR per call-stack entry.
    static QString errorText(const QString& message, const QStringList& stack);

    // The call stack recorded when the error being handled was thrown.
    static QStringList lastThrowStack();

    // Start-up from the console window on: runs openConsole (which creates
    // the console window), then the event loop. An error of any type that
    // escapes either is reported; the result is the program's exit code.
    int run(const std::function<void()>& openConsole);

    bool notify(QObject* receiver, QEvent* event) override;
};
