// The configuration file "tarvelin.config" in the preferences folder: the
// serial port, the show in use, MIDI on/off, the MIDI endpoints and the MIDI
// map, one value per line; a line's meaning is its position.
//
// Written as UTF-8 with LF line ends, through QSaveFile, so a write that
// fails (full disk, unwritable folder, the name taken by a folder) leaves the
// previous file whole. Such a failure shows no message box: it is reported
// on the program's warning channel and the settings stay in memory for the
// next write. Read with CR, LF or CR LF line ends, as UTF-8 (or, for a file
// that is not valid UTF-8, as Mac Roman).
#include "midi/midi.h"
#include "platform/framework/folders.h"
#include "platform/framework/macroman.h"
#include "platform/framework/numtext.h"
#include "platform/framework/safe_save.h"
#include "showdata/module1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace Module1 {

namespace {

QString configPath() { return QDir(fw::PreferencesFolder()).filePath(QStringLiteral("tarvelin.config")); }

int wholeNumber(const QString& line) { return fw::CInt(fw::Val(line)); }

} // namespace

void readConfig()
{
    const QString path = configPath();
    const QFileInfo info(path);
    if (!info.exists()) {
        // First run: no port chosen yet; everything else keeps its default.
        currentPortNumber = -1;
        return;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        // As on a first run: the DMX setup window lets the operator choose.
        qWarning().noquote() << "Cannot read configuration file" << path << ":" << file.errorString();
        currentPortNumber = -1;
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    const QStringList lines = fw::SplitLines(fw::DecodeShowText(bytes));
    const auto line = [&lines](int i) { return i < lines.size() ? lines[i] : QString(); };

    currentPortNumber = wholeNumber(line(0));
    currentShowPath = line(1);
    currentShowFilename = line(2);
    MIDIenabled = line(3).startsWith(QLatin1Char('1'));
    MIDI::MIDIoutput = wholeNumber(line(4));
    MIDI::MIDIinput = wholeNumber(line(5));

    for (qsizetype i = 6; i < lines.size(); ++i) {
        const QStringList pieces = lines[i].split(QLatin1Char(','));
        if (pieces.size() < 2) continue; // not a map line
        MIDIdict.insert(MIDI::mapKey(pieces[1]), QVariant(pieces[0]));
    }
}

void writeConfig()
{
    const QString folder = fw::PreferencesFolder();
    const QString path = configPath();

    QString text;
    const auto addLine = [&text](const QString& s) {
        text += s;
        text += QLatin1Char('\n');
    };
    addLine(QString::number(currentPortNumber));
    addLine(currentShowPath);
    addLine(currentShowFilename);
    addLine(MIDIenabled ? QStringLiteral("1 MIDIenabled") : QStringLiteral("0 MIDIenabled"));
    addLine(QString::number(MIDI::MIDIoutput));
    addLine(QString::number(MIDI::MIDIinput));
    for (auto it = MIDIdict.cbegin(); it != MIDIdict.cend(); ++it)
        addLine(it.value().toString() + QLatin1Char(',') + it.key());

    QString error;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("the folder cannot be created");
    } else if (!fw::saveFileSafely(path, text.toUtf8(), &error)) {
        // The old file stays whole; the settings stay in memory.
        if (error.isEmpty()) error = QStringLiteral("the file cannot be written");
    }
    if (!error.isEmpty())
        qWarning().noquote() << "Cannot write configuration file" << path << ":" << error;
}

} // namespace Module1
