#pragma once
// The one seam for modal message boxes and file dialogs. The running program
// shows QMessageBox / QFileDialog; a test installs an answerer that records
// the request and picks the button or the file.
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace fw {

enum class MsgButtons { Ok, OkCancel };
enum class MsgIcon { None, Caution };
enum class MsgResult { Ok, Cancel };

struct DialogRequest {
    enum class Kind { Message, OpenFile, SaveFile };
    Kind kind = Kind::Message;
    QString text;      // message text, or the dialog's prompt
    QString title;
    QString filter;    // file dialogs: the type filter
    QString suggested; // save dialog: the suggested file name
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

struct DialogAnswer {
    MsgResult result = MsgResult::Ok;
    QString path; // file dialogs: the chosen file, empty = cancelled
};

using DialogAnswerer = std::function<DialogAnswer(const DialogRequest&)>;

// Install (or, with an empty function, remove) the answerer.
void SetDialogAnswerer(DialogAnswerer answerer);

MsgResult MsgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                 const QString& title = QString(), MsgIcon icon = MsgIcon::None);

// The box MsgBox shows when no answerer is installed. Its text is shown
// literally: a path or a name that holds "<b>" is no markup.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, MsgButtons buttons, const QString& title,
                                            MsgIcon icon, QWidget* parent = nullptr);

// Returns the chosen path, or an empty text when the operator cancelled.
QString GetOpenFile(const QString& title, const QString& filter);
QString GetSaveFile(const QString& title, const QString& suggestedName, const QString& filter);

} // namespace fw
