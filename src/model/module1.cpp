/*
 * Puts the shared console variables to their starting values. initialise() leaves some as they
 * stand, among them numChannels, the show path and MIDIdict, while resetState() clears those as
 * well. Both empty the action names, so populateActions() has to run afterwards for the list to
 * hold any.
 */
#include "model/module1.h"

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

void resetState()
{
    // With zero channels the loop in computeFrame makes no pass, so it writes nothing to DMXdata
    // until numChannels is set.
    numChannels = 0;
    chanLevel.fill(0);
    blindLevel.fill(0);
    DMXdata.fill(0);
    liveMode = 1;
    enableFaders = true;
    enableXfader = true;
    lastFaderLevel.fill(0);

    for (auto& p : patch) p.clear();
    topDMXchannel = 24;
    for (auto& l : faderLabel) l.clear();

    currentShowPath.clear();
    currentShowFilename.clear();
    showChanged = false;
    currentCueIndex = 0;
    currentPortNumber = 0;
    serialPortInitialized = false;

    inBlackout = false;
    blackoutBuffer.fill(0);
    selectedChannel.fill(false);

    startTime = 0;
    fadeLength = 0;
    followLength = 0;
    doingFollow = false;
    currentFollow.clear();

    cmdLevel = 0;
    currentCmdChannels.clear();

    MIDIenabled = false;
    MIDIdict.clear();
    actions.clear();
    MIDIinputStr.clear();
}

} // namespace Module1
