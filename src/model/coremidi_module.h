#pragma once
// CoreMIDImodule_2_1: the console's only contact with CoreMIDI. The CM_
// routines wrap the CoreMIDI and CoreFoundation calls that MIDI set-up makes,
// taking and giving the console's own texts and 32-bit integers. The module
// also owns the 16 input queues that the read callback fills on the MIDI
// system's thread and the MIDI poll reads on the user-interface thread.
//
// Hand-off between the two threads: every queue is a single-producer,
// single-consumer ring. The read callback is the only writer of both of its
// ends: it appends at the back and, when the poll has asked for it, drops
// bytes from the front. The poll only reads, and reads a queue only while no
// flush of it is pending; a flush request publishes MaxIndex(q) before
// FlushRequest(q) (release), and the callback reads them in that order
// (acquire) and clears the flag last, after moving the front. The poll takes
// no lock at all, so nothing it does (a MIDI action included) can hold up the
// callback, and the callback never waits for the poll. (Callbacks of several
// clients would take turns for a few instructions; the console has one.)
#include "platform/coremidi/coremidi.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

namespace CoreMIDImodule_2_1 {

// The binding's own status codes (CoreMIDI's pass through unchanged).
inline constexpr int kNoData = 1001;              // unique-ID data reference is 0
inline constexpr int kBadText = 1002;             // a text cannot be made into a string
inline constexpr int kShortUniqueIDs = 1004;      // data shorter than one unique ID
inline constexpr int kBadConnectionQueue = 1010;  // connection reference constant outside 0..15
inline constexpr int kBadInputPortQueue = 1011;   // input port queue index outside 0..15
inline constexpr int kBadDestinationQueue = 1012; // destination queue index outside 0..15

inline constexpr int kQueues = 16;
// Bytes one queue holds; a packet that arrives at a full queue loses the bytes
// that do not fit (the callback cannot grow storage on its time-critical
// thread).
inline constexpr int kQueueCapacity = 1 << 16;

// One input queue. Positions 1..count, oldest first; the positions are
// relative to the front, which moves only through a flush.
struct InputQueue {
    std::array<std::atomic<std::uint8_t>, kQueueCapacity> bytes{};
    std::atomic<std::uint32_t> front{0}; // running index of position 1
    std::atomic<std::uint32_t> back{0};  // running index one past the newest byte
};

// MIDIEvent[q] is input queue q.
extern std::array<InputQueue, kQueues> MIDIEvent;
extern std::array<std::atomic<bool>, kQueues> FlushRequest;
extern std::array<std::atomic<std::int32_t>, kQueues> MaxIndex;
extern std::atomic<bool> Busy; // set while the read callback runs
// Beside queue 0: the time stamp of the packet that delivered each byte.
extern std::array<std::atomic<std::uint64_t>, kQueueCapacity> MIDITimeStamp0;

// Copies of CoreMIDI's notifications, each followed by the callback's
// reference constant; element 0 is a placeholder. Kept on the user-interface
// thread and bounded to the newest kMaxNotifications.
inline constexpr int kMaxNotifications = 64;
extern QList<QByteArray> MIDINotification;
extern bool MIDINotificationFlushRequest;
extern int MIDINotificationMaxIndex;
extern bool MIDISysexSendRequestFlushRequest;

// CoreMIDI wrappers. References are 32-bit integers, 0 for none.
int CM_MIDIRestart();
int CM_MIDIClientCreate(const QString& name, int refCon, int& client);
int CM_MIDIInputPortCreate(int client, const QString& name, int queue, int& port);
int CM_MIDIOutputPortCreate(int client, const QString& name, int& port);
int CM_MIDIDestinationCreate(int client, const QString& name, int queue, int& endpoint);
int CM_MIDIPortConnectSource(int port, int source, int connRefCon);
// The client leaves the MIDI system; no read callback of it runs afterwards.
int CM_MIDIClientDispose(int client);
// Whether the MIDI system (the JACK server) under the client went away.
bool CM_MIDIClientLost(int client);
int CM_MIDIGetNumberOfSources();
int CM_MIDIGetSource(int index);
int CM_MIDIGetNumberOfDestinations();
int CM_MIDIGetDestination(int index);
int CM_MIDIEndpointGetEntity(int endpoint, int& entity);
int CM_MIDIEntityGetDevice(int entity, int& device);
int CM_MIDIObjectFindByUniqueID(int uniqueID, int& object, int& objectType);
// value is "" whenever the status is not 0.
int CM_MIDIObjectGetStringProperty(int object, const QString& name, QString& value);
// The caller releases the data with CM_CFRelease.
int CM_MIDIObjectGetDataProperty(int object, const QString& name, CFDataRef& data);
int CM_MIDIObjectSetIntegerProperty(int object, const QString& name, int value);
int CM_MIDIObjectSetStringProperty(int object, const QString& name, const QString& value);
// Appends the big-endian unique IDs held in the data (whole IDs only).
int CM_GetListOfDevicesWithUniqueID(CFDataRef data, QList<int>& ids);

// CoreFoundation strings.
// 0 when the text has no encoding a C string can carry (an embedded zero or
// a lone surrogate); the caller owns the result.
CFStringRef CM_GetCFStringRef(const QString& text);
QString CM_ConvertCFString(CFStringRef s);
void CM_CFRelease(CFTypeRef ref);

// Input queue accessors (the MIDI poll's side).
int CM_MIDIEventsNumber(int q);
// Byte n (1 = oldest); 0 for a queue or position that does not exist.
int CM_MIDIEvent(int q, int n);
bool CM_FlushCompleted(int q);
// Asks the callback to drop the first n - 1 bytes at its next run. Ignored
// while a flush of that queue is still pending (MaxIndex stays as it is).
void CM_FlushRequest(int q, int n);
// Carries out the pending flushes here, as the next read callback would.
// Only while no read callback can run (no client of the MIDI system
// delivers), e.g. before a client is made again after the MIDI system was
// lost: client creation clears the requests, and the consumed bytes must
// not be framed twice.
void CM_CompletePendingFlushes();
// Time stamp of byte n of queue 0; 0 outside 1..count.
std::uint64_t CM_MIDITimeStamp0(int n);

// Empties every queue and the notification copies and clears the flush
// requests, as at program start. Only while no read callback can run (no
// client of the MIDI system delivers any more).
void resetState();

// Callbacks handed to CoreMIDI.
void CM_MIDIReadProc(const MIDIPacketList* list, void* readRefCon, void* srcConnRefCon);
void CM_MIDINotifyProc(const ::MIDINotification* message, void* refCon);

} // namespace CoreMIDImodule_2_1
