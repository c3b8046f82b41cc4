#pragma once
// What the files of the CoreMIDI-shaped layer share: the CoreFoundation
// objects, the object table and its State, and the entry points one job hands
// to another. Private to tv_coremidi (not among its public headers).
//
//   cf_types.cpp       the CoreFoundation string and data stand-in
//   object_table.cpp   clients, objects and their references, properties,
//                      look-ups, the endpoint lists; the CoreMIDI calls
//   jack_process.cpp   packet lists; the JACK process thread and the hand-off
//                      of its input to the read procedures
//   notifications.cpp  JACK's notification thread to the application's event loop
#include "platform/coremidi/coremidi.h"

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/uuid.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// ================================================================ CoreFoundation

namespace coremidi::detail {
enum class CFKind : std::uint32_t { String = 0x53545247, Data = 0x44415441 };
struct CFHeader {
    CFKind kind;
    bool immortal;
    std::atomic<int> refs;
};
} // namespace coremidi::detail

struct CFStringObject {
    coremidi::detail::CFHeader h;
    std::string utf8;
    CFIndex utf16Length;
};
struct CFDataObject {
    coremidi::detail::CFHeader h;
    std::vector<UInt8> bytes;
};
static_assert(std::is_standard_layout_v<CFStringObject> && std::is_standard_layout_v<CFDataObject>,
              "the header must be reachable from every reference");

namespace coremidi::detail {

// Validates UTF-8 and counts its UTF-16 code units; -1 when not valid.
CFIndex utf16LengthOf(const std::string& s);
// A new string with one reference; null when the text is not valid UTF-8.
CFStringObject* newString(std::string utf8);
// The string or data behind a reference; null for anything else.
const CFStringObject* asString(CFStringRef s);
const CFDataObject* asData(CFDataRef d);
// The text of a string; empty for anything else.
std::string textOf(CFStringRef s);
// A string that lives to the end of the program; retain and release leave it.
CFStringObject* constantString(const char* text);

// ================================================================ the object table

constexpr int kMaxInputs = 32;                  // input ports and destinations per client
constexpr std::size_t kScratchBytes = 1u << 16; // one packet list per delivery

// One JACK MIDI input port and the read procedure it feeds. Filled on the
// calling thread before it is published to the process thread.
struct Input {
    jack_port_t* port = nullptr;
    MIDIReadProc proc = nullptr;
    void* readRefCon = nullptr;
    std::atomic<void*> connRefCon{nullptr};
    std::unique_ptr<UInt8[]> scratch;
};

struct Client {
    jack_client_t* jack = nullptr; // null once closed (user-interface thread)
    jack_client_t* rt = nullptr;   // the same handle, fixed: for JACK's threads
    std::string name; // as JACK granted it
    MIDIClientRef ref = 0;
    MIDINotifyProc notify = nullptr;
    void* notifyRefCon = nullptr;
    std::array<Input, kMaxInputs> inputs;
    std::atomic<int> inputCount{0};
    std::atomic<bool> alive{true};
    bool disposed = false; // closed on purpose (user-interface thread)
    // The JACK connections into this client's input ports and destinations,
    // as (source's full name, our port's full name), kept from the server's
    // connect notifications on the event loop: they are in force at once,
    // where the client's view of the graph only follows a cycle later.
    std::set<std::pair<std::string, std::string>> links;
};

enum class Kind { Client, InputPort, OutputPort, Source, Destination, Entity, Device };

struct Property {
    enum Type { String, Integer, Data } type = String;
    std::string text;
    std::int32_t integer = 0;
    std::vector<UInt8> data;
};

struct Object {
    Kind kind = Kind::Source;
    std::string name;          // full JACK port name; client name for clients, entities and devices
    std::string displayName;   // the name given at creation (own objects)
    Client* client = nullptr;  // own objects only
    Input* input = nullptr;    // own input ports and destinations
    jack_port_t* port = nullptr; // own JACK-backed objects
    std::map<std::string, Property> props; // properties set through this layer
    // Own input ports: the sources connected to the port, kept by reference
    // while a source is away, so that one that comes back under its name is
    // connected again.
    std::vector<MIDIEndpointRef> connected;
};

struct State {
    std::recursive_mutex lock; // never held by a JACK thread
    std::vector<std::unique_ptr<Client>> clients;
    std::unordered_map<MIDIObjectRef, Object> objects;
    std::unordered_map<std::string, MIDIObjectRef> byKey;
    std::vector<MIDIEndpointRef> sources, destinations;
    jack_client_t* query = nullptr; // for look-ups before any client exists
    // The full name of every source seen during the run, also of those that
    // have gone since (the table forgets them).
    std::unordered_map<MIDIObjectRef, std::string> sourceNames;
};

State& state();

// Ports (own or not) are keyed by their full name alone.
MIDIObjectRef refForPort(State& st, const std::string& fullName, Kind kind);
Object* find(State& st, MIDIObjectRef ref);
// Drops a port of another program that is gone from the table; our own
// objects stay.
void forgetPort(State& st, MIDIObjectRef ref);

// Brings the JACK connections of every live client's input ports in line
// with the sources connected to them (user-interface thread): a source that
// is there is wired to the port, unless it is also wired to a destination of
// the same client that feeds the same read procedure, which then delivers its
// messages alone (each message reaches the procedure once).
void realiseConnections(State& st);

// ================================================================ the JACK process thread

// A client's process callback: every input's events of the cycle go to its
// read procedure.
int process(jack_nframes_t nframes, void* arg);
// A client's shut-down callback: the server has gone away.
void onShutdown(void* arg);

// ================================================================ notifications

// Makes the object that receives notifications on the event loop, when the
// application exists.
void ensurePoster();
// A client's port registration and property change callbacks.
void portRegistered(jack_port_id_t id, int registered, void* arg);
void propertyChanged(jack_uuid_t subject, const char* key, jack_property_change_t, void* arg);
void portConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg);

} // namespace coremidi::detail
