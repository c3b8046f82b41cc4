// The keyboard command line: one key per call.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/numtext.h"
#include "showdata/module1_routines.h"

void WinMain::resetCmd()
{
    lblCommand->setText(QString());
    cmdParam.clear();
    currentCommand.clear();
}

void WinMain::doCommand(const QString& keyIn)
{
    const QString key = keyIn.toUpper();
    if (lblCommand->text() == QLatin1String("command line")) lblCommand->setText(QString());
    if (key.isEmpty()) return;
    const QChar k = key.at(0);

    if (key == QLatin1String("A") || key == QLatin1String("@") || key == QLatin1String("*")) {
        lblCommand->setText(lblCommand->text() + QStringLiteral(" @ "));
        currentCommand = QStringLiteral("@");
        if (!cmdParam.isEmpty()) Module1::currentCmdChannels = cmdParam;
        cmdParam.clear();
    } else if (key == QLatin1String("R")) {
        lblLastCmd->setText(QStringLiteral("Record Cue: ") + cmdParam);
        WinCueList::instance()->recordCue(fw::Val(cmdParam));
        resetCmd();
    } else if (key == QLatin1String("T")) {
        lblLastCmd->setText(QStringLiteral("fadeTime: ") + cmdParam);
        setTime(fw::Val(cmdParam));
        resetCmd();
    } else if (key == QLatin1String("G")) {
        lblLastCmd->setText(QStringLiteral("Go Cue: ") + cmdParam);
        goCue(fw::Val(cmdParam));
        resetCmd();
    } else if (key == QLatin1String(" ")) {
        lblLastCmd->setText(QStringLiteral("Go"));
        resetCmd();
        doGo();
    } else if ((k >= u'0' && k <= u'9') || k == u'.' || k == u'-' || k == u'+' || k == u'/' ||
               k == u'F') {
        if (key.size() != 1) return;
        lblCommand->setText(lblCommand->text() + key);
        cmdParam += key;
    } else if (k == QChar(13) || k == QChar(3)) {
        if (currentCommand == QLatin1String("@")) {
            if (!cmdParam.isEmpty()) {
                int level = fw::CInt(fw::Val(cmdParam));
                if (level < 10) level *= 10;
                if (cmdParam.startsWith(QLatin1Char('0'))) level = fw::CInt(fw::Val(cmdParam));
                if (cmdParam == QLatin1String("F")) level = 100;
                if (level > 100) level = 100;
                if (level < 0) level = 0;
                Module1::cmdLevel = level;
            }
            const QString channels = Module1::currentCmdChannels;
            if (!channels.isEmpty()) {
                int first = fw::CInt(fw::Val(channels));
                int last = first;
                if (channels.contains(QLatin1Char('/'))) {
                    const QStringList parts = channels.split(QLatin1Char('/'));
                    first = fw::CInt(fw::Val(parts.value(0)));
                    last = fw::CInt(fw::Val(parts.value(1)));
                }
                const bool refused = last < first || first > Module1::numChannels || first < 1 ||
                                     last > Module1::numChannels;
                if (!refused) {
                    for (int i = first; i <= last; ++i) Slider1[i - 1]->setValue(100 - Module1::cmdLevel);
                    lblLastCmd->setText(channels + QStringLiteral(" @ ") + QString::number(Module1::cmdLevel));
                }
            }
        }
        resetCmd();
    }
}
