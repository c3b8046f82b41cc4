/*
 * Puts the state shared by the console, command line and show code back to its starting values;
 * clearing serialPortInitialized lets initSerialPort send its set-up again, while the port number
 * and show path stay.
 */
#include "showdata/module1.h"

namespace Module1 {

void initialise()
{
    DMXdata.fill(0);
    chanLevel.fill(0);
    liveMode = 1;
    blindLevel.fill(0);
    enableFaders = true;
    enableXfader = true;
    cmdLevel = 0;
    showChanged = false;
    doingFollow = false;
    blackoutBuffer.fill(0);
    inBlackout = false;
    MIDIenabled = false;
    actions.clear();
    serialPortInitialized = false;
    selectedChannel.fill(false);
    for (auto& l : faderLabel) l.clear();
    for (auto& p : patch) p.clear();
    topDMXchannel = 24;
    refusedShowPath.clear();
    lastFaderLevel.fill(0);
}

} // namespace Module1
