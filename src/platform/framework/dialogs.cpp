/*
 * Routes each message box and file dialog either to an installed answerer or to the real Qt
 * dialog. The answerer is one shared function object, asked anew at every call, so a change takes
 * effect from the next dialog on. While it is set, no window opens and the call returns what it
 * answers.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace fw {

namespace {
DialogAnswerer& answerer()
{
    // A local static is built on first use, so an answerer can be installed even during static
    // initialisation.
    static DialogAnswerer a;
    return a;
}
} // namespace

void SetDialogAnswerer(DialogAnswerer a) { answerer() = std::move(a); }

MsgResult MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon)
{
    if (answerer()) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Message;
        r.text = text;
        r.title = title;
        r.buttons = buttons;
        r.icon = icon;
        return answerer()(r).result;
    }
    const auto box = MakeMessageBox(text, buttons, title, icon, QApplication::activeWindow());
    // Everything but the Ok button counts as Cancel, including Escape on a box with both buttons.
    return box->exec() == QMessageBox::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, MsgButtons buttons, const QString& title,
                                            MsgIcon icon, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(
        icon == MsgIcon::Caution ? QMessageBox::Warning : QMessageBox::NoIcon, title, QString(),
        buttons == MsgButtons::OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok, parent);
    // The box starts with an empty text and gets the real one only after the format is fixed, so
    // Qt never guesses at markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

QString GetOpenFile(const QString& title, const QString& filter)
{
    if (answerer()) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::OpenFile;
        r.title = title;
        r.filter = filter;
        return answerer()(r).path;
    }
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString GetSaveFile(const QString& title, const QString& suggestedName, const QString& filter)
{
    if (answerer()) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::SaveFile;
        r.title = title;
        r.filter = filter;
        r.suggested = suggestedName;
        return answerer()(r).path;
    }
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

} // namespace fw
