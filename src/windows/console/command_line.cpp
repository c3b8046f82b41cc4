// The keyboard command line: one key per call. The key handling itself is
// window-free (console/command_keys); this applies it to the console window.
#include "model/command_keys.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/numtext.h"
#include "showdata/module1_routines.h"

// Clears the typed command only; the selected channels and cmdLevel in Module1 stay for the next
// command.
void WinMain::resetCmd()
{
    lblCommand->setText(QString());
    cmdParam.clear();
    currentCommand.clear();
}

void WinMain::doCommand(const QString& key)
{
    // doKey works on this copy of the command state. The results are stored back before the
    // switch, so the actions below see the new values.
    CommandKeys::Variables v{lblCommand->text(), cmdParam, currentCommand, Module1::currentCmdChannels,
                             Module1::cmdLevel};
    const CommandKeys::Operation op = CommandKeys::doKey(v, key, Module1::numChannels);
    if (lblCommand->text() != v.echo) lblCommand->setText(v.echo);
    cmdParam = v.cmdParam;
    currentCommand = v.currentCommand;
    Module1::currentCmdChannels = v.currentCmdChannels;
    Module1::cmdLevel = v.cmdLevel;

    using Op = CommandKeys::Operation;
    switch (op.kind) {
    case Op::None: break;
    case Op::Record:
        lblLastCmd->setText(op.lastCommand);
        WinCueList::instance()->recordCue(op.number);
        break;
    case Op::Time:
        lblLastCmd->setText(op.lastCommand);
        setTime(op.number);
        break;
    case Op::GoCue:
        lblLastCmd->setText(op.lastCommand);
        goCue(op.number);
        break;
    case Op::Go:
        lblLastCmd->setText(op.lastCommand);
        // The line is cleared before doGo runs, and the return skips the reset at the end.
        resetCmd();
        doGo();
        return;
    case Op::SetChannels:
        // Channels count from 1 and sliders from 0. The slider scale is inverted: level 70 sets
        // the value 30, and full level sets 0.
        for (int i = op.first; i <= op.last; ++i) Slider1[i - 1]->setValue(100 - Module1::cmdLevel);
        lblLastCmd->setText(op.lastCommand);
        break;
    }
    if (op.reset) resetCmd();
}
