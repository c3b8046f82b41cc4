// MIDI set-up: the console's client, its ports and virtual destination, and
// the lists of endpoints the Configure MIDI dialog offers.
#include "console/win_main.h"
#include "model/coremidi_module.h"
#include "midi/midi.h"

#include <QDeadlineTimer>

namespace MIDI {

namespace {

using namespace CoreMIDImodule_2_1;

// The destination's fixed identity.
constexpr int kDestinationUniqueID = 1334567110;
const QString kDestinationModel = QStringLiteral("Brisvane");
const QString kManufacturer = QStringLiteral("The tarvelin developers");

QString rowText(int object, bool nameFirst)
{
    QString name;
    QString model;
    if (nameFirst) {
        CM_MIDIObjectGetStringProperty(object, QStringLiteral("name"), name);
        CM_MIDIObjectGetStringProperty(object, QStringLiteral("model"), model);
    } else {
        CM_MIDIObjectGetStringProperty(object, QStringLiteral("model"), model);
        CM_MIDIObjectGetStringProperty(object, QStringLiteral("name"), name);
    }
    return model + QLatin1Char(' ') + name;
}

// Rebuilds one endpoint list: a row per endpoint, or, for an endpoint that
// names the devices connected to it, a row per device that can be found.
void fillList(int (*count)(), int (*endpoint)(int), QStringList& names, QList<int>& refs)
{
    QList<int> ids;
    names.clear();
    refs.clear();
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const int ep = endpoint(i);
        const QString row = rowText(ep, true);
        CFDataRef data = nullptr;
        if (CM_MIDIObjectGetDataProperty(ep, QStringLiteral("connUniqueID"), data) != 0) {
            CM_CFRelease(data);
            names.append(row);
            refs.append(ep);
            continue;
        }
        CM_GetListOfDevicesWithUniqueID(data, ids);
        CM_CFRelease(data);
        for (int id : std::as_const(ids)) {
            if (id == 0) continue;
            int object = 0;
            int type = 0;
            if (CM_MIDIObjectFindByUniqueID(id, object, type) != 0 || object == 0) continue;
            int entity = 0;
            int device = 0;
            QString text;
            if (CM_MIDIEndpointGetEntity(object, entity) != 0) {
                text = rowText(object, false); // no endpoint, e.g. a device: its own model and name
            } else if (CM_MIDIEntityGetDevice(entity, device) == 0 && device != 0) {
                text = rowText(device, true);
            } else {
                text = rowText(object, true); // the endpoint's device is not to be had: the endpoint itself
            }
            names.append(text);
            refs.append(ep);
        }
        ids.clear();
    }
}

// The client's ports and destination, on a client that exists.
void createPorts()
{
    CM_MIDIInputPortCreate(MIDIClientRef, QStringLiteral("New Input Port"), 0, MIDIInPortRef);
    CM_MIDIOutputPortCreate(MIDIClientRef, QStringLiteral("New Output Port"), MIDIOutPortRef);
    createVirtualDestination(QStringLiteral("Corradel"));
}

// While the MIDI system is lost: when the next attempt to build it again is due.
QDeadlineTimer nextRebuild;

void rebuild()
{
    nextRebuild = QDeadlineTimer(1000);
    // No read callback runs now (the lost client is gone): the bytes the
    // poll consumed are dropped before client creation clears the request.
    CM_CompletePendingFlushes();
    int client = 0;
    if (CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, client) != 0) return;
    MIDIClientRef = client;
    MIDIactive = false;
    createPorts();
    for (int source : std::as_const(connectedSources)) CM_MIDIPortConnectSource(MIDIInPortRef, source, 0);
    serverLost = false;
    WinMain::instance()->lblLastCmd->setText(serverBackText());
}

} // namespace

QString serverLostText() { return QStringLiteral("MIDI server lost - retrying"); }
QString serverBackText() { return QStringLiteral("MIDI server back"); }

void watchServer()
{
    if (!serverLost) {
        if (!CM_MIDIClientLost(MIDIClientRef)) return;
        serverLost = true;
        CM_MIDIClientDispose(MIDIClientRef);
        WinMain::instance()->lblLastCmd->setText(serverLostText());
        nextRebuild = QDeadlineTimer(1000);
        return;
    }
    if (nextRebuild.hasExpired()) rebuild();
}

void initMIDI()
{
    MIDIactive = false;
    CM_MIDIRestart();
    // Set-up failures are silent: a step that fails leaves its reference 0
    // and the next steps run with it.
    CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, MIDIClientRef);
    createPorts();
    // The stored source is connected as the Configure MIDI dialog's OK does.
    if (MIDIinput > 0) openMIDIinput(MIDIinput);
    QTimer* timer = WinMain::instance()->TimerMIDI;
    timer->setSingleShot(false);
    timer->start();
}

void createVirtualDestination(const QString& name)
{
    if (CM_MIDIDestinationCreate(MIDIClientRef, name, 0, MIDIvirtualDestEndPoint) != 0) return;
    CM_MIDIObjectSetIntegerProperty(MIDIvirtualDestEndPoint, QStringLiteral("uniqueID"), kDestinationUniqueID);
    CM_MIDIObjectSetStringProperty(MIDIvirtualDestEndPoint, QStringLiteral("model"), kDestinationModel);
    CM_MIDIObjectSetStringProperty(MIDIvirtualDestEndPoint, QStringLiteral("manufacturer"), kManufacturer);
    MIDIactive = true;
}

void getMIDIsources()
{
    fillList(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, MIDINamesSources, MIDIEndpointRefSource);
}

void getMIDIdestinations()
{
    fillList(CM_MIDIGetNumberOfDestinations, CM_MIDIGetDestination, MIDINamesDests, MIDIEndpointRefDest);
}

int openMIDIinput(int source)
{
    if (source == 0) return 0;
    const int status = CM_MIDIPortConnectSource(MIDIInPortRef, source, 0);
    // Kept for a new client after a lost MIDI system, also when chosen
    // while it is away.
    if ((status == 0 || serverLost) && !connectedSources.contains(source)) connectedSources << source;
    return status;
}

} // namespace MIDI
