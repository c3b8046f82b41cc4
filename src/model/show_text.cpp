#include "model/show_text.h"

#include "platform/framework/macroman.h"
#include "platform/framework/numtext.h"

#include <algorithm>
#include <map>

namespace showdata {

namespace {

int wholeNumber(QStringView text) { return fw::CInt(fw::Val(text)); }

// The first `most` fields of a line split at ","; a line without "," is one
// field. Fields past `most` are dropped without being made.
QStringList splitFields(const QString& line, int most)
{
    QStringList fields;
    qsizetype from = 0;
    while (fields.size() < most) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            // At the end of the line mid() gives an empty field, so "a,b," makes three: "a", "b"
            // and "". An empty line makes one.
            fields << line.mid(from);
            break;
        }
        fields << line.mid(from, comma - from);
        from = comma + 1;
    }
    return fields;
}

bool isTag(const QString& line, QLatin1StringView tag) { return line.compare(tag, Qt::CaseInsensitive) == 0; }

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// A text as it can stand in its line: a CR or LF would end the line and is
// written as a blank; in a field, a "," would split it and is written as
// ";". A text that needs neither is taken as it is, without a copy.
QString inLine(const QString& s, bool field)
{
    const auto replaced = [field](QChar c) { return isLineBreak(c) || (field && c == u','); };
    if (std::none_of(s.cbegin(), s.cend(), replaced)) return s;
    QString out = s;
    for (QChar& c : out)
        if (replaced(c)) c = c == u',' ? u';' : u' ';
    return out;
}

QString asField(const QString& s) { return inLine(s, true); }

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : lines_(fw::SplitLines(fw::DecodeFileText(bytes))) {}

    ShowData read()
    {
        bool pastCues = false;
        // The index is a member because readLabels() and readPatch() consume lines too; each
        // leaves it on the last line it took, so the increment here reaches the next unread one.
        for (i_ = 0; i_ < lines_.size(); ++i_) {
            const QString& line = lines_[i_];
            if (isTag(line, QLatin1StringView("<show>")) || isTag(line, QLatin1StringView("</show>")) ||
                isTag(line, QLatin1StringView("</patch>"))) {
            } else if (isTag(line, QLatin1StringView("<patch>"))) {
                readPatch();
            } else if (isTag(line, QLatin1StringView("</faderlabels>"))) {
            } else if (isTag(line, QLatin1StringView("<faderlabels>"))) {
                readLabels();
            } else if (isTag(line, QLatin1StringView("<cues>"))) {
            } else if (isTag(line, QLatin1StringView("</cues>"))) {
                // Nothing clears this, so a second opening cues tag doesn't resume cue reading,
                // while label and patch sections further down still count.
                pastCues = true;
            } else if (!pastCues) {
                show_.cues << splitFields(line, kMaxCueCells);
            }
        }
        for (const auto& [fader, addresses] : patch_) show_.patch << PatchRow{fader, addresses};
        return show_;
    }

private:
    // The line after the tag; reading past the end of the file gives an
    // empty line.
    void readLabels()
    {
        // Taken as labels without a look for tags, so an empty labels section still needs its
        // blank line, which showText writes.
        const QString line = i_ + 1 < lines_.size() ? lines_[++i_] : QString();
        const QStringList fields = splitFields(line, kLabelFields);
        show_.hasLabels = true;
        QStringList& labels = show_.faderLabels;
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (f < labels.size())
                labels[f] = fields[f];
            else
                labels << fields[f];
        }
    }

    // The next kPatchLines lines. A shorter section ends at its closing tag,
    // which is then read as usual. A line names fader "e" in "e:addresses",
    // and what follows a second ":" is not part of the addresses.
    void readPatch()
    {
        show_.hasPatch = true;
        for (int n = 0; n < kPatchLines && i_ + 1 < lines_.size(); ++n) {
            // Looked at before i_ moves, so that a closing tag is left for the loop in read().
            const QString& line = lines_[i_ + 1];
            if (isTag(line, QLatin1StringView("</patch>"))) break;
            ++i_;
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            const int fader = wholeNumber(QStringView(line).left(colon < 0 ? line.size() : colon));
            // The line is already consumed and uses up one of the kPatchLines, but its addresses
            // reach neither topAddress nor the map.
            if (fader < 1 || fader > kPatchFaders) continue; // no such fader
            QString addresses;
            if (colon >= 0) {
                const qsizetype second = line.indexOf(QLatin1Char(':'), colon + 1);
                // "3:1,5:9" gives fader 3 the addresses "1,5".
                addresses = second < 0 ? line.mid(colon + 1) : line.mid(colon + 1, second - colon - 1);
            }
            // A line that a later one replaces still counts: "2:40" followed by "2:7" stores "7"
            // but leaves topAddress at 40.
            show_.topAddress = raiseTopAddress(show_.topAddress, addresses);
            patch_[fader] = addresses;
        }
    }

    const QStringList lines_;
    qsizetype i_ = 0;
    ShowData show_;
    std::map<int, QString> patch_;
};

} // namespace

ShowData parseShow(const QByteArray& bytes) { return Reader(bytes).read(); }

int raiseTopAddress(int top, QStringView addresses)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = addresses.indexOf(u',', from);
        const int a = wholeNumber(addresses.mid(from, comma < 0 ? -1 : comma - from));
        // With top 24, "30,600,12" gives 30: 600 is past kMaxAddress and 12 is not higher.
        if (a > top && a <= kMaxAddress) top = a;
        if (comma < 0) return top;
        from = comma + 1;
    }
}

QString showText(const ShowData& show)
{
    QString text;
    auto line = [&text](QStringView l) {
        text += l;
        text += QLatin1Char('\n');
    };
    line(u"<show>");
    if (show.hasLabels) {
        line(u"<faderLabels>");
        QString labels;
        for (const QString& label : show.faderLabels) labels += asField(label) + QLatin1Char(',');
        line(labels);
        line(u"</faderLabels>");
    }
    line(u"<cues>");
    for (const QStringList& row : show.cues) {
        QString cueLine;
        for (const QString& cell : row) cueLine += asField(cell) + QLatin1Char(',');
        line(cueLine);
    }
    line(u"</cues>");
    if (show.hasPatch) {
        line(u"<patch>");
        for (const PatchRow& row : show.patch)
            line(QString::number(row.fader) + QLatin1Char(':') + inLine(row.addresses, false));
        line(u"</patch>");
    }
    line(u"</show>");
    return text;
}

QByteArray showBytes(const ShowData& show) { return fw::EncodeShowText(showText(show)); }

} // namespace showdata
