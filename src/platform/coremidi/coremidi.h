#pragma once
// A CoreMIDI-shaped MIDI input API, with the few CoreFoundation string and
// data calls that go with it, implemented over JACK.
//
// The model:
//  - a client is a JACK client (opened with JackNoStartServer: without a
//    running server every call that needs one fails with kMIDIServerStartErr);
//  - an input port and a destination are each a JACK MIDI input port of their
//    client; an output port is a local object only (nothing is sent);
//  - the sources are every JACK MIDI output port, the destinations every JACK
//    MIDI input port except those that back this process's input ports;
//  - the read procedure of an input port or destination runs on the JACK
//    process thread of its client, once per cycle that brought events, with
//    one packet per JACK MIDI event. It must not block;
//  - an endpoint's reference is a positive 31-bit number derived from its full
//    JACK port name ("client:port"), so it is the same in every run. Other
//    objects get references derived the same way from their own names;
//  - properties: "name" is the JACK pretty-name metadata or else the full port
//    name (for a device: its JACK client name); every other property P is the
//    JACK metadata key "urn:x-coremidi:P" (integers as decimal text, data as
//    hexadecimal text). Properties set on this process's own objects are kept
//    in a local table and also published as metadata where a JACK port backs
//    the object. An object's "uniqueID" is its reference unless one was set;
//  - ports flagged physical by JACK belong to an entity and a device (their
//    JACK client); all other endpoints are virtual and have no entity.
//  - notifications (objects added and removed, property changes) are delivered
//    on the thread that runs the Qt application's event loop, when one exists.
//
// All calls except the read procedures' delivery are made from one thread.
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------- CoreFoundation

using Boolean = unsigned char;
using UInt8 = std::uint8_t;
using CFIndex = long;
using CFTypeRef = const void*;
struct CFStringObject;
struct CFDataObject;
using CFStringRef = const CFStringObject*;
using CFDataRef = const CFDataObject*;
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

using CFStringEncoding = std::uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xFFFFFFFFu;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

// A new string from a zero-terminated text in the given encoding (UTF-8 or
// ASCII); null when the bytes are not valid in it or the encoding is unknown.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
// Length in UTF-16 code units.
CFIndex CFStringGetLength(CFStringRef s);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Writes the text and a terminating zero; false when it does not fit or the
// encoding cannot hold it.
Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef d);
// Copies the bytes of the range, which must lie inside the data.
void CFDataGetBytes(CFDataRef d, CFRange range, UInt8* buffer);
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);

// ---------------------------------------------------------------- CoreMIDI

using OSStatus = std::int32_t;
using ItemCount = unsigned long;
using MIDIObjectRef = std::uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIDeviceRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDITimeStamp = std::uint64_t; // JACK time of the event, in microseconds
using MIDIUniqueID = std::int32_t;

enum MIDIObjectType : std::int32_t {
    kMIDIObjectType_Other = -1,
    kMIDIObjectType_Device = 0,
    kMIDIObjectType_Entity = 1,
    kMIDIObjectType_Source = 2,
    kMIDIObjectType_Destination = 3,
    kMIDIObjectType_Client = 0x100, // this layer's own kinds
    kMIDIObjectType_Port = 0x101,
};

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus kMIDIInvalidClient = -10830;
inline constexpr OSStatus kMIDIInvalidPort = -10831;
inline constexpr OSStatus kMIDIWrongEndpointType = -10832;
inline constexpr OSStatus kMIDINoConnection = -10833;
inline constexpr OSStatus kMIDIUnknownEndpoint = -10834;
inline constexpr OSStatus kMIDIUnknownProperty = -10835;
inline constexpr OSStatus kMIDIWrongPropertyType = -10836;
inline constexpr OSStatus kMIDIServerStartErr = -10839;
inline constexpr OSStatus kMIDIObjectNotFound = -10842;
inline constexpr OSStatus kMIDINotPermitted = -10844;
inline constexpr OSStatus kMIDIParamErr = -50;

// Packet lists are packed without padding: the count (4 bytes), then per
// packet its time stamp (8), its length L (2) and L data bytes.
#pragma pack(push, 1)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    UInt8 data[256]; // the real length is `length`
};
struct MIDIPacketList {
    std::uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)
static_assert(offsetof(MIDIPacket, length) == 8 && offsetof(MIDIPacket, data) == 10 &&
                  offsetof(MIDIPacketList, packet) == 4,
              "the structs must match the packed layout the lists are written in");

inline MIDIPacket* MIDIPacketNext(const MIDIPacket* p)
{
    return reinterpret_cast<MIDIPacket*>(const_cast<UInt8*>(p->data) + p->length);
}
// Builds packet lists in a caller's buffer (as CoreMIDI's own helpers do).
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Null when the packet does not fit into the list's size in bytes.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, std::size_t listSize, MIDIPacket* cur, MIDITimeStamp time,
                              std::size_t nData, const UInt8* data);

using MIDINotificationMessageID = std::int32_t;
inline constexpr MIDINotificationMessageID kMIDIMsgSetupChanged = 1;
inline constexpr MIDINotificationMessageID kMIDIMsgObjectAdded = 2;
inline constexpr MIDINotificationMessageID kMIDIMsgObjectRemoved = 3;
inline constexpr MIDINotificationMessageID kMIDIMsgPropertyChanged = 4;

struct MIDINotification {
    MIDINotificationMessageID messageID;
    std::uint32_t messageSize; // of the whole record
};
struct MIDIObjectAddRemoveNotification {
    MIDINotificationMessageID messageID;
    std::uint32_t messageSize;
    MIDIObjectRef parent;
    MIDIObjectType parentType;
    MIDIObjectRef child;
    MIDIObjectType childType;
};
struct MIDIObjectPropertyChangeNotification {
    MIDINotificationMessageID messageID;
    std::uint32_t messageSize;
    MIDIObjectRef object;
    MIDIObjectType objectType;
    CFStringRef propertyName; // valid during the call only
};

using MIDINotifyProc = void (*)(const MIDINotification* message, void* refCon);
using MIDIReadProc = void (*)(const MIDIPacketList* list, void* readProcRefCon, void* srcConnRefCon);

// Property names.
extern const CFStringRef kMIDIPropertyName;
extern const CFStringRef kMIDIPropertyModel;
extern const CFStringRef kMIDIPropertyManufacturer;
extern const CFStringRef kMIDIPropertyUniqueID;
extern const CFStringRef kMIDIPropertyConnectionUniqueID;

// Forgets the cached endpoint lists; kMIDIServerStartErr without a server.
OSStatus MIDIRestart();

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon, MIDIClientRef* outClient);
OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort);
OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc, void* refCon,
                               MIDIEndpointRef* outDest);
// A virtual source: a JACK MIDI output port that other programs can connect.
OSStatus MIDISourceCreate(MIDIClientRef client, CFStringRef name, MIDIEndpointRef* outSrc);
// Connects a source to an input port. JACK merges the sources of one port, so
// the read procedure receives the reference constant of the port's latest
// connection for all of them. The connection holds while the source is away:
// a source that comes back under its name is wired again. A source that is
// also wired to a destination of the same client with the same read
// procedure is delivered through that destination alone, so each of its
// messages reaches the procedure once (this holds for wires made from
// outside too). Keeping the wires in force needs the Qt event loop.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
// The client leaves the server; its objects stay, unusable. No read
// procedure of it runs once this returns.
OSStatus MIDIClientDispose(MIDIClientRef client);

// The lists are read from the server when the count is asked for.
ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount index);
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount index);
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* outEntity);
OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* outDevice);

// The caller owns the string or data returned.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef* str);
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef obj, CFStringRef propertyID, std::int32_t* value);
OSStatus MIDIObjectGetDataProperty(MIDIObjectRef obj, CFStringRef propertyID, CFDataRef* data);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef str);
OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef obj, CFStringRef propertyID, std::int32_t value);
OSStatus MIDIObjectSetDataProperty(MIDIObjectRef obj, CFStringRef propertyID, CFDataRef data);
OSStatus MIDIObjectFindByUniqueID(MIDIUniqueID id, MIDIObjectRef* outObject, MIDIObjectType* outType);

namespace coremidi {
// The reference an endpoint with this full JACK port name has.
MIDIEndpointRef EndpointRefForPortName(const char* fullName);
// The full JACK port name behind a source, destination or this process's
// input port, as far as this process has seen it; empty otherwise.
std::string JackPortName(MIDIObjectRef obj);
// Every client of this process leaves the server now, as at the program's
// end; their objects stay, unusable. No read procedure runs afterwards.
void CloseAllClients();
// Whether the server of this client went away (the client was not disposed).
bool ServerLost(MIDIClientRef client);
} // namespace coremidi
