#pragma once
// The configuration file as data: what "tarvelin.config" holds and the bytes
// it is written as, without the console. Module1::readConfig and
// Module1::writeConfig move this data into and out of the module-wide
// settings; the format lives here alone.
#include <QByteArray>
#include <QList>
#include <QString>

namespace showdata {

// One MIDI map line: the action (as text) and the key, as stored.
struct MapLine {
    QString value;
    QString key;
    bool operator==(const MapLine&) const = default;
};

struct ConfigData {
    int portNumber = 0;  // line 1; -1 = no port chosen
    QString showPath;    // line 2
    QString showName;    // line 3
    bool MIDIenabled = false; // line 4: "1 MIDIenabled" / "0 MIDIenabled"
    int MIDIoutput = 0;  // line 5
    int MIDIinput = 0;   // line 6
    QList<MapLine> map;  // lines 7 onward, in file order (a later key wins)
    bool operator==(const ConfigData&) const = default;
};

// The settings a configuration file's bytes hold. A line's meaning is its
// position; lines missing because the file ends early read as empty text.
// Lines end at CR, LF or CR LF; the text is UTF-8, or Mac Roman for bytes
// that are not valid UTF-8; leading byte-order marks are dropped. A map line
// without "," is skipped. Never fails.
ConfigData parseConfig(const QByteArray& bytes);

// Whether the show path and name can be stored: a line break in either would
// move every later line of the file.
bool showPathStorable(const ConfigData& config);

// The text of a configuration file for `config`, LF after every line. A show
// path or name that is not storable is written as empty lines 2 and 3 (no
// show), so every other line keeps its place.
QString configText(const ConfigData& config);

// The bytes of a configuration file for `config`: configText as UTF-8.
QByteArray configBytes(const ConfigData& config);

} // namespace showdata
