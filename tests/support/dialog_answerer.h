#pragma once
// Answers the console's message boxes and file dialogs in tests: records
// every request and replies from a queue of prepared answers (OK / no file
// when the queue is empty).
#include "platform/framework/dialogs.h"
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class DialogAnswerer {
public:
    DialogAnswerer();   // installs itself
    ~DialogAnswerer();  // removes itself

    void answerNext(fw::MsgResult result);    // next message box
    void chooseNextFile(const QString& path); // next file dialog
    // Runs while each box or dialog is "up", before it is answered: a test
    // can drive the console (advance the clock, read the output) meanwhile.
    void whileShowing(std::function<void(const fw::DialogRequest&)> f) { whileShowing_ = std::move(f); }

    const std::vector<fw::DialogRequest>& requests() const { return requests_; }
    QStringList messages() const;             // texts of the message boxes so far
    void clear() { requests_.clear(); }

private:
    std::vector<fw::DialogRequest> requests_;
    std::deque<fw::MsgResult> results_;
    std::deque<QString> files_;
    std::function<void(const fw::DialogRequest&)> whileShowing_;
};
