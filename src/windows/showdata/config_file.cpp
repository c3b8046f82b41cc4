// The configuration file "tarvelin.config" in the preferences folder: the
// serial port, the show in use, MIDI on/off, the MIDI endpoints and the MIDI
// map, one value per line; a line's meaning is its position.
//
// Written as UTF-8 with LF line ends, through QSaveFile, so a write that
// fails (full disk, unwritable folder, the name taken by a folder) leaves the
// previous file whole. Such a failure is reported on the program's warning
// channel and the settings stay in memory for the next write; the write at
// quit, the last one, also tells the operator in a box (the console's Close
// handler). Read with CR, LF or CR LF line ends, as UTF-8 (or, for a file
// that is not valid UTF-8, as Mac Roman).
#include "midi/midi.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/folders.h"
#include "platform/framework/safe_save.h"
#include "model/config_text.h"
#include "showdata/module1_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace Module1 {

namespace {

const QString kPathRefused =
    QStringLiteral("The show path holds a line break, so the next start will not open this show: ");

} // namespace

QString configFilePath() { return QDir(fw::PreferencesFolder()).filePath(QStringLiteral("tarvelin.config")); }

void readConfig()
{
    const QString path = configFilePath();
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

    const showdata::ConfigData config = showdata::parseConfig(bytes);
    currentPortNumber = config.portNumber;
    currentShowPath = config.showPath;
    currentShowFilename = config.showName;
    MIDIenabled = config.MIDIenabled;
    MIDI::MIDIoutput = config.MIDIoutput;
    MIDI::MIDIinput = config.MIDIinput;
    // Keys as stored; a later line with the same key wins.
    for (const showdata::MapLine& m : config.map) MIDIdict.insert(m.key, QVariant(m.value));
}

bool writeConfig()
{
    const QString folder = fw::PreferencesFolder();
    const QString path = configFilePath();

    showdata::ConfigData config;
    config.portNumber = currentPortNumber;
    config.showPath = currentShowPath;
    config.showName = currentShowFilename;
    config.MIDIenabled = MIDIenabled;
    config.MIDIoutput = MIDI::MIDIoutput;
    config.MIDIinput = MIDI::MIDIinput;
    for (auto it = MIDIdict.cbegin(); it != MIDIdict.cend(); ++it)
        config.map << showdata::MapLine{it.value().toString(), it.key()};
    // A show path with a line break would move every later line: the file
    // then names no show. The show stays open; the operator is told once,
    // not at every write while that show stays in use.
    if (showdata::showPathStorable(config)) {
        refusedShowPath.clear();
    } else if (refusedShowPath != currentShowPath) {
        refusedShowPath = currentShowPath;
        fw::MsgBox(kPathRefused + currentShowPath);
    }
    const QString text = showdata::configText(config);

    QString error;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("the folder cannot be created");
    } else if (!fw::saveFileSafely(path, text.toUtf8(), &error)) {
        // The old file stays whole; the settings stay in memory.
        if (error.isEmpty()) error = QStringLiteral("the file cannot be written");
    }
    if (error.isEmpty()) return true;
    qWarning().noquote() << "Cannot write configuration file" << path << ":" << error;
    return false;
}

} // namespace Module1
