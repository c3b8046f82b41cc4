#include "console/win_help.h"
#include "platform/framework/texts.h"

#include "platform/framework/dialogs.h"
#include "platform/framework/folders.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
QString helpFolder;

// The viewer's place in the window: 0 from the left, 2 from the top, and
// the window's right (9) and bottom (0) margins kept as the window resizes.
constexpr int kViewerLeft = 0;
constexpr int kViewerTop = 2;
constexpr int kRightMargin = 529 - 520;
constexpr int kBottomMargin = 383 - 2 - 381;
} // namespace

HelpViewer::HelpViewer(QWidget* parent) : QTextBrowser(parent)
{
    setOpenExternalLinks(true);
}

QVariant HelpViewer::loadResource(int type, const QUrl& name)
{
    // Resources are named relative to the page being shown.
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    if (!url.isLocalFile()) return QTextBrowser::loadResource(type, name);
    QFile file(url.toLocalFile());
    if (file.open(QIODevice::ReadOnly)) return file.readAll();
    const QString message = QStringLiteral("Cannot open ") + QFileInfo(file.fileName()).fileName() +
                            QStringLiteral(": ") + file.errorString();
    // One report per file: the document asks again for a picture it could
    // not get every time it lays out or paints.
    if (onError && !reported_.contains(file.fileName())) {
        reported_.insert(file.fileName());
        const int number = static_cast<int>(file.error());
        if (type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource) {
            onError(number, message);
        } else {
            // Pictures are asked for while the page is laid out or painted;
            // the message box waits until that is over.
            auto report = onError;
            QTimer::singleShot(0, this, [report, number, message] { report(number, message); });
        }
    }
    return {};
}

WinHelp::WinHelp() : SingleWindow(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("WinHelp"));
    setWindowTitle(QStringLiteral("tarvelin Help"));
    resize(529, 383);
    HTMLViewer1 = new HelpViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setAccessibleName(QStringLiteral("tarvelin Help"));
    HTMLViewer1->setGeometry(kViewerLeft, kViewerTop, 520, 381);
    HTMLViewer1->onError = [this](int number, const QString& message) { HTMLViewer1_Error(number, message); };
    fw::FitWindowTexts(this);
}

QString WinHelp::helpFileName() { return QStringLiteral("tarvelinHelp.htm"); }

QString WinHelp::helpFilePath()
{
    const QString folder = helpFolder.isEmpty() ? fw::ProgramFolder() : helpFolder;
    return QDir(folder).absoluteFilePath(helpFileName());
}

void WinHelp::setHelpFolder(const QString& folder) { helpFolder = folder; }

void WinHelp::Event_Open()
{
    const QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        fw::MsgBox(QStringLiteral("can't find ") + helpFileName());
        return;
    }
    // The viewer is Qt's own and is always present, so there is no case of
    // missing viewer libraries to report.
    HTMLViewer1->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

void WinHelp::HTMLViewer1_Error(int /*number*/, const QString& message) { fw::MsgBox(message); }

void WinHelp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!HTMLViewer1) return;
    HTMLViewer1->setGeometry(kViewerLeft, kViewerTop, std::max(0, width() - kViewerLeft - kRightMargin),
                             std::max(0, height() - kViewerTop - kBottomMargin));
}
