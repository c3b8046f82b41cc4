#pragma once
// Answers the console's message boxes and file dialogs in tests: records
// every request and replies from a queue of prepared answers (OK / no file
// when the queue is empty).
#include "platform/framework/dialogs.h"
#include <QStringList>
#include <deque>
#include <vector>

class DialogAnswerer {
public:
    DialogAnswerer();   // installs itself
    ~DialogAnswerer();  // removes itself

    void answerNext(fw::MsgResult result);    // next message box
    void chooseNextFile(const QString& path); // next file dialog

    const std::vector<fw::DialogRequest>& requests() const { return requests_; }
    QStringList messages() const;             // texts of the message boxes so far
    void clear() { requests_.clear(); }

private:
    std::vector<fw::DialogRequest> requests_;
    std::deque<fw::MsgResult> results_;
    std::deque<QString> files_;
};
