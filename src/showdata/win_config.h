#pragma once
// The DMX setup window. So far it holds the interface's replies.
#include <QWidget>

class QPlainTextEdit;

class winConfig : public QWidget {
    Q_OBJECT
public:
    static winConfig* instance();
    static bool exists();

    QPlainTextEdit* txtResults = nullptr;

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    winConfig();
};
