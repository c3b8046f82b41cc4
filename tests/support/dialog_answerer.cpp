/*
 * Stands in for the operator through one callback given to the framework. Message boxes and file
 * dialogs draw on separate queues, so an answer prepared for one kind is not used up by the other.
 */
#include "dialog_answerer.h"

DialogAnswerer::DialogAnswerer()
{
    fw::SetDialogAnswerer([this](const fw::DialogRequest& r) {
        requests_.push_back(r);
        // Runs before the queues are read, so the hook can still prepare the answer to this very
        // request.
        if (whileShowing_) whileShowing_(r);
        fw::DialogAnswer a;
        if (r.kind == fw::DialogRequest::Kind::Message) {
            if (!results_.empty()) {
                a.result = results_.front();
                results_.pop_front();
            }
        } else if (!files_.empty()) {
            a.path = files_.front();
            files_.pop_front();
        }
        return a;
    });
}

DialogAnswerer::~DialogAnswerer() { fw::SetDialogAnswerer({}); }

void DialogAnswerer::answerNext(fw::MsgResult result) { results_.push_back(result); }
void DialogAnswerer::chooseNextFile(const QString& path) { files_.push_back(path); }

QStringList DialogAnswerer::messages() const
{
    QStringList out;
    for (const auto& r : requests_)
        if (r.kind == fw::DialogRequest::Kind::Message) out << r.text;
    return out;
}
