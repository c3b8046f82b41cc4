// The object table of the CoreMIDI-shaped layer: clients, ports and endpoints
// and their references, properties, look-ups and the endpoint lists, and the
// CoreMIDI calls on them. See coremidi.h for the model.
#include "coremidi_internal.h" // beside this file: private to tv_coremidi

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/uuid.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace coremidi::detail {

// The calls below share this one table and hold its lock while they use it. The mutex is recursive
// because a call may enter another one: MIDIObjectFindByUniqueID reads each object's ID through
// MIDIObjectGetIntegerProperty with the lock already held.
State& state()
{
    static State* s = new State; // lives to the very end: JACK threads may outlast static destruction
    return *s;
}

namespace {

// Serves both JACK's error and its information messages. The environment is read once, at the
// first message, so changing the variable later has no effect.
void quietError(const char* msg)
{
    static const bool verbose = std::getenv("COREMIDI_JACK_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "jack: %s\n", msg);
}

// The message handlers are process-wide, so they are installed once. Both places that open a JACK
// client call this first, so that a failed open with no server running prints nothing by default.
void quietJack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(quietError);
        jack_set_info_function(quietError);
    });
}

// 32-bit FNV-1a; the multiplication wraps modulo 2^32. The loop reads unsigned bytes because a
// signed char above 0x7F would be sign-extended and give another hash. For "a", 0x811C9DC5 ^ 0x61
// is 0x811C9DA4, and the product wraps to 0xE40C292C.
std::uint32_t fnv1a(const std::string& s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Clears the top bit so that a reference also fits a positive 32-bit signed unique ID, and avoids
// 0, which stands for "no object". 0xE40C292C becomes 0x640C292C; 0x80000000 becomes 0 and then 1.
std::uint32_t positive31(std::uint32_t h)
{
    h &= 0x7FFFFFFFu;
    return h ? h : 1;
}

// The reference for an object key: derived from the key, moved on to the next
// free number in the rare case that another key already holds it.
MIDIObjectRef refFor(State& st, const std::string& key, Kind kind, const std::string& name)
{
    // A known key keeps its entry as it is: the kind and name passed in count only for a new one.
    // Callers that reuse an entry for a new object must therefore set its fields again.
    if (auto it = st.byKey.find(key); it != st.byKey.end()) return it->second;
    // The probe wraps within the valid range: after 0x7FFFFFFF comes 0x80000000, which positive31
    // turns into 1. Where two keys collide, the one entered first keeps the hash, so the other's
    // reference depends on the order of entry.
    MIDIObjectRef ref = positive31(fnv1a(key));
    while (st.objects.count(ref)) ref = positive31(ref + 1);
    Object o;
    o.kind = kind;
    o.name = name;
    st.objects.emplace(ref, std::move(o));
    st.byKey.emplace(key, ref);
    return ref;
}

} // namespace

// Ports (own or not) are keyed by their full name alone.
MIDIObjectRef refForPort(State& st, const std::string& fullName, Kind kind)
{
    const MIDIObjectRef ref = refFor(st, fullName, kind, fullName);
    if (kind == Kind::Source) st.sourceNames.emplace(ref, fullName);
    return ref;
}

// The result points into the table: use it only under the lock, and not after forgetPort has
// erased that entry.
Object* find(State& st, MIDIObjectRef ref)
{
    auto it = st.objects.find(ref);
    return it == st.objects.end() ? nullptr : &it->second;
}

// Drops a port of another program that is gone from the table; our own
// objects stay. A port that comes back is entered again under the reference
// its name gives.
void forgetPort(State& st, MIDIObjectRef ref)
{
    auto it = st.objects.find(ref);
    if (it == st.objects.end() || it->second.client) return;
    if (it->second.kind != Kind::Source && it->second.kind != Kind::Destination) return;
    // For a port the key and the name are the same text, so the name is enough to find the key. It
    // has to be erased first, while the object that holds the name still exists.
    st.byKey.erase(it->second.name);
    st.objects.erase(it);
}

namespace {

Client* liveClient(State& st, MIDIClientRef ref)
{
    Object* o = find(st, ref);
    // This checks only that the reference names a client object with a client behind it. Callers
    // test the alive flag themselves, so that a lost server gives kMIDIServerStartErr and a bad
    // reference kMIDIInvalidClient.
    if (!o || o->kind != Kind::Client || !o->client) return nullptr;
    return o->client;
}

void closeAll();

// Every JACK client this process opens, our own clients and the private
// look-up client alike, leaves the server properly when the program ends.
void closeAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(closeAll); });
}

// A JACK connection for look-ups: one of our clients, or a private one.
jack_client_t* lookupClient(State& st)
{
    // A client whose server went away is closed; its objects stay, unusable.
    for (auto& c : st.clients) {
        // The null handle keeps a client from being closed twice, and tells subjectOf and
        // publishMetadata that its ports can no longer be used.
        if (!c->alive.load() && c->jack) {
            jack_client_close(c->jack);
            c->jack = nullptr;
        }
    }
    for (auto& c : st.clients)
        if (c->alive.load()) return c->jack;
    // Static and atomic because the shut-down callback below captures nothing and runs on a JACK
    // thread, without the table's lock.
    static std::atomic<bool> queryAlive{false};
    if (st.query && !queryAlive.load()) {
        jack_client_close(st.query);
        st.query = nullptr;
    }
    if (!st.query) {
        quietJack();
        jack_status_t status{};
        // JackNoStartServer makes the open fail instead of launching a server. The null result is
        // kept nowhere, so the next look-up simply tries again.
        st.query = jack_client_open("coremidi-query", JackNoStartServer, &status);
        if (st.query) {
            closeAtExit();
            // Set before the shut-down callback is installed and the client activated; set later,
            // it could overwrite a shut-down that was already reported.
            queryAlive = true;
            jack_on_shutdown(st.query, [](void*) { queryAlive = false; }, nullptr);
            jack_activate(st.query); // the server reports a shut-down to active clients only
        }
    }
    return st.query;
}

// ---- properties

std::string metadataKey(const std::string& property)
{
    // "name" maps to JACK's own pretty-name key, which other JACK programs can read too. Other
    // properties get the prefix: "model" becomes "urn:x-coremidi:model".
    if (property == "name") return JACK_METADATA_PRETTY_NAME;
    return "urn:x-coremidi:" + property;
}

// Output ports are left out because no JACK port stands behind them; JackPortName therefore
// returns an empty text for one.
bool isPortKind(Kind k) { return k == Kind::InputPort || k == Kind::Source || k == Kind::Destination; }

// The JACK subject of an object: its port, or for a device or entity its client.
bool subjectOf(State& st, const Object& o, jack_uuid_t& uuid, bool& gone)
{
    // `gone` separates an object that has vanished, which getProperty reports as not found, from
    // one without an answer for other reasons, such as no server, where the built-in properties
    // still apply.
    gone = false;
    // Runs first even for our own ports: it closes clients whose server went away and clears their
    // handles, so the check below stops before jack_port_uuid is called on a port of a closed
    // client.
    jack_client_t* jc = lookupClient(st);
    if (o.port) {
        if (!o.client || !o.client->jack) {
            gone = true;
            return false;
        }
        uuid = jack_port_uuid(o.port);
        return true;
    }
    if (!jc) return false;
    if (isPortKind(o.kind)) {
        // No port handle is kept for ports of other programs. They are looked up by name each
        // time, which also shows whether they still exist.
        jack_port_t* p = jack_port_by_name(jc, o.name.c_str());
        if (!p) {
            gone = true;
            return false;
        }
        uuid = jack_port_uuid(p);
        return true;
    }
    if (o.kind == Kind::Device || o.kind == Kind::Entity) {
        char* text = jack_get_uuid_for_client_name(jc, o.name.c_str());
        if (!text) {
            gone = true;
            return false;
        }
        const bool ok = jack_uuid_parse(text, &uuid) == 0;
        // JACK allocated the text, so it is released with jack_free, whether or not it could be
        // parsed.
        jack_free(text);
        return ok;
    }
    return false;
}

// On false, `gone` tells the caller whether the object itself is missing. The value and type come
// from JACK and are freed here once the value is copied.
bool readMetadata(State& st, const Object& o, const std::string& property, std::string& value, bool& gone)
{
    jack_uuid_t uuid{};
    if (!subjectOf(st, o, uuid, gone)) return false;
    char* v = nullptr;
    char* type = nullptr;
    if (jack_get_property(uuid, metadataKey(property).c_str(), &v, &type) != 0) return false;
    value = v ? v : "";
    jack_free(v);
    jack_free(type);
    return true;
}

void publishMetadata(State& st, const Object& o, const std::string& property, const std::string& value,
                     const char* type)
{
    (void)st;
    // Without a JACK port or a running client there is nothing to attach metadata to, so this
    // returns quietly. The properties of clients and output ports live only in the local table.
    if (!o.port || !o.client || !o.client->jack || !o.client->alive.load()) return;
    jack_set_property(o.client->jack, jack_port_uuid(o.port), metadataKey(property).c_str(), value.c_str(), type);
}

// `half` holds the first digit of a pair, or -1 between pairs. "1A 2b" gives the bytes 0x1A and
// 0x2B. Spaces are skipped even inside a pair, so "1 2" gives 0x12. An odd number of digits fails,
// and empty text succeeds with no bytes.
bool parseHex(const std::string& text, std::vector<UInt8>& out)
{
    out.clear();
    int half = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ') continue;
        else return false;
        if (half < 0) half = v;
        else {
            out.push_back(static_cast<UInt8>(half * 16 + v));
            half = -1;
        }
    }
    return half < 0;
}

// The whole text must be one decimal number: "12x" fails because the parse stops at the x. A
// number too large even for long long is clamped by strtoll to its limit, which the 32-bit range
// check then rejects. On failure `out` is unchanged.
bool parseInt(const std::string& text, std::int32_t& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Looks a property up: the local table, then JACK metadata, then the few
// properties every object has.
OSStatus getProperty(MIDIObjectRef ref, CFStringRef propertyID, Property::Type wanted, Property& out)
{
    if (!asString(propertyID)) return kMIDIUnknownProperty;
    const std::string property = textOf(propertyID);
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Object* o = find(st, ref);
    if (!o) return kMIDIObjectNotFound;
    // A locally stored value decides the matter: if its type is not the one wanted, the call fails
    // here and does not go on to the metadata.
    if (auto it = o->props.find(property); it != o->props.end()) {
        if (it->second.type != wanted) return kMIDIWrongPropertyType;
        out = it->second;
        return noErr;
    }
    std::string text;
    bool gone = false;
    if (readMetadata(st, *o, property, text, gone)) {
        // Metadata is read as text and converted to the type the caller asks for; the type JACK
        // stores with it is not consulted. Text that does not convert gives
        // kMIDIWrongPropertyType.
        out.type = wanted;
        if (wanted == Property::String) {
            if (utf16LengthOf(text) < 0) return kMIDIWrongPropertyType;
            out.text = text;
            return noErr;
        }
        if (wanted == Property::Integer) return parseInt(text, out.integer) ? noErr : kMIDIWrongPropertyType;
        return parseHex(text, out.data) ? noErr : kMIDIWrongPropertyType;
    }
    // This must come before the built-in properties; otherwise a port that has disappeared would
    // still answer with its remembered name and ID.
    if (gone) return kMIDIObjectNotFound;
    if (property == "name" && wanted == Property::String) {
        out.type = Property::String;
        // Our own objects have a display name, the short one they were created with or were given
        // later. Others have none, so a port of another program shows its full name, such as
        // "synth:out".
        out.text = o->displayName.empty() ? o->name : o->displayName;
        return noErr;
    }
    if (property == "uniqueID" && wanted == Property::Integer) {
        out.type = Property::Integer;
        // The cast keeps the value because positive31 holds references below 2^31. A uniqueID that
        // was set explicitly is found in the local table first and replaces this default.
        out.integer = static_cast<std::int32_t>(ref);
        return noErr;
    }
    return kMIDIUnknownProperty;
}

OSStatus setProperty(MIDIObjectRef ref, CFStringRef propertyID, Property value)
{
    if (!asString(propertyID)) return kMIDIUnknownProperty;
    const std::string property = textOf(propertyID);
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Object* o = find(st, ref);
    if (!o) return kMIDIObjectNotFound;
    if (!o->client) return kMIDINotPermitted; // only our own objects take properties
    static const char hexDigits[] = "0123456789ABCDEF";
    switch (value.type) {
    case Property::String:
        publishMetadata(st, *o, property, value.text, "text/plain");
        if (property == "name") o->displayName = value.text;
        break;
    case Property::Integer:
        publishMetadata(st, *o, property, std::to_string(value.integer), "http://www.w3.org/2001/XMLSchema#int");
        break;
    case Property::Data: {
        std::string hex;
        for (UInt8 b : value.data) {
            // High digit first, as parseHex expects: 0x4F becomes "4F".
            hex += hexDigits[b >> 4];
            hex += hexDigits[b & 15];
        }
        publishMetadata(st, *o, property, hex, "application/octet-stream;encoding=hex");
        break;
    }
    }
    // This comes last because the move empties `value`, which the cases above still read. The
    // property is kept even when nothing could be published.
    o->props[property] = std::move(value);
    return noErr;
}

// ---- ports

OSStatus createInput(MIDIClientRef clientRef, CFStringRef name, MIDIReadProc proc, void* refCon, Kind kind,
                     MIDIObjectRef* out)
{
    if (!out) return kMIDIParamErr;
    *out = 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Client* c = liveClient(st, clientRef);
    if (!c) return kMIDIInvalidClient;
    if (!c->alive.load()) return kMIDIServerStartErr;
    if (!asString(name) || !proc) return kMIDIParamErr;
    const int slot = c->inputCount.load(std::memory_order_relaxed);
    if (slot >= kMaxInputs) return kMIDINotPermitted;
    const std::string shortName = textOf(name);
    jack_port_t* port = jack_port_register(c->jack, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port) return kMIDINotPermitted;
    Input& in = c->inputs[slot];
    in.port = port;
    in.proc = proc;
    in.readRefCon = refCon;
    in.scratch = std::make_unique<UInt8[]>(kScratchBytes);
    c->inputCount.store(slot + 1, std::memory_order_release); // the process thread sees it from here on

    const MIDIObjectRef ref = refForPort(st, jack_port_name(port), kind);
    Object& o = st.objects[ref];
    // A new object starts without properties, even where a port of a client
    // that has left had the same name.
    o.props.clear();
    o.connected.clear();
    o.kind = kind;
    o.client = c;
    o.input = &in;
    o.port = port;
    o.displayName = shortName;
    if (kind == Kind::Destination) publishMetadata(st, o, "name", shortName, "text/plain");
    *out = ref;
    return noErr;
}

// The current MIDI ports with the given direction flag, as references.
std::vector<MIDIEndpointRef> listPorts(State& st, unsigned long flag)
{
    std::vector<MIDIEndpointRef> out;
    jack_client_t* jc = lookupClient(st);
    // Without a server nothing is known about the ports, so the table is left alone and no
    // reference is forgotten.
    if (!jc) return out;
    // Directions are seen from the JACK side: an output port delivers data and is a source, an
    // input port takes data and is a destination.
    const Kind listed = flag == JackPortIsOutput ? Kind::Source : Kind::Destination;
    std::unordered_set<MIDIObjectRef> present;
    // JACK returns null when no port matches. The block is then skipped and `present` stays empty,
    // so the clean-up below removes the other programs' ports of this kind.
    if (const char** ports = jack_get_ports(jc, nullptr, JACK_DEFAULT_MIDI_TYPE, flag)) {
        for (const char** p = ports; *p; ++p) {
            const MIDIObjectRef ref = refForPort(st, *p, listed);
            present.insert(ref);
            // For our own input port refForPort returns the existing entry, whose kind is still
            // InputPort and not the one passed in. That is how it is recognised.
            const Object* o = find(st, ref);
            if (o && (o->kind == Kind::InputPort || o->kind == Kind::OutputPort)) continue; // our ports are no endpoints
            out.push_back(ref);
            // A physical port's entity and device are known from here on, so
            // they can be found by their unique IDs.
            jack_port_t* port = jack_port_by_name(jc, *p);
            if (port && (jack_port_flags(port) & JackPortIsPhysical)) {
                const std::string name = *p;
                // The client name is the part before the first colon: "system:capture_1" gives
                // "system". All physical ports of one client thus share one entity and one device.
                const std::string clientName = name.substr(0, name.find(':'));
                refFor(st, "entity\n" + clientName, Kind::Entity, clientName);
                refFor(st, "device\n" + clientName, Kind::Device, clientName);
            }
        }
        // The array is a single allocation: it is freed as a whole, never name by name.
        jack_free(ports);
    }
    // Ports of other programs in this direction that are no longer there.
    std::vector<MIDIObjectRef> gone;
    // Collected first and erased afterwards, because forgetPort erases from the map this loop
    // walks through.
    for (const auto& [ref, o] : st.objects)
        if (o.kind == listed && !o.client && !present.count(ref)) gone.push_back(ref);
    for (MIDIObjectRef ref : gone) forgetPort(st, ref);
    return out;
}

// Whether a source's messages already reach `port`'s read procedure through
// a destination of the same client.
bool fedElsewhere(State& st, const Object& port, const std::string& source)
{
    for (const auto& [ref, o] : st.objects) {
        if (o.kind != Kind::Destination || o.client != port.client || !o.input || !o.port) continue;
        if (o.input->proc != port.input->proc) continue;
        if (port.client->links.count({source, jack_port_name(o.port)})) return true;
    }
    return false;
}

// Wires one connected source to its input port, or unwires it where another
// of our ports delivers it. noErr also while the source is away.
OSStatus realiseSource(State& st, Object& port, const std::string& source)
{
    jack_client_t* jc = port.client->jack;
    const std::string ours = jack_port_name(port.port);
    jack_port_t* p = jack_port_by_name(jc, source.c_str());
    if (!p || !(jack_port_flags(p) & JackPortIsOutput)) return noErr; // wired when it comes back
    const bool linked = port.client->links.count({source, ours}) != 0;
    if (fedElsewhere(st, port, source)) {
        if (linked) jack_disconnect(jc, source.c_str(), ours.c_str());
        return noErr;
    }
    if (linked) return noErr;
    const int r = jack_connect(jc, source.c_str(), ours.c_str());
    return (r == 0 || r == EEXIST) ? noErr : kMIDINoConnection;
}

// At the end of the program every client leaves the server properly (the
// objects themselves are never disposed of while it runs).
// The client leaves the server on purpose; its objects stay, unusable.
void closeClient(Client& c)
{
    c.alive.store(false);
    c.disposed = true;
    c.links.clear();
    if (jack_client_t* jc = std::exchange(c.jack, nullptr)) jack_client_close(jc); // stops its threads first
}

void closeAll()
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    for (auto& c : st.clients)
        if (c->jack) closeClient(*c);
    if (st.query) {
        jack_client_close(st.query);
        st.query = nullptr;
    }
}

} // namespace

void realiseConnections(State& st)
{
    // The ports first: naming a source may add to the table while it is walked.
    std::vector<MIDIObjectRef> ports;
    for (const auto& [ref, o] : st.objects)
        if (o.kind == Kind::InputPort && o.client && o.input && o.port) ports.push_back(ref);
    for (MIDIObjectRef ref : ports) {
        Object& o = st.objects[ref];
        if (!o.client->alive.load() || !o.client->jack) continue;
        // A wire made from outside that doubles a destination's delivery
        // goes too; the source stays connected to the port.
        const std::string ours = jack_port_name(o.port);
        std::vector<std::string> wired;
        for (const auto& link : o.client->links)
            if (link.second == ours) wired.push_back(link.first);
        for (const std::string& source : wired) {
            if (!fedElsewhere(st, o, source)) continue;
            const MIDIEndpointRef s = refForPort(st, source, Kind::Source);
            if (std::find(o.connected.begin(), o.connected.end(), s) == o.connected.end()) o.connected.push_back(s);
        }
        for (MIDIEndpointRef s : o.connected)
            if (auto it = st.sourceNames.find(s); it != st.sourceNames.end()) realiseSource(st, o, it->second);
    }
}

} // namespace coremidi::detail

using namespace coremidi::detail;

// The texts matter: getProperty and setProperty compare them literally, and "name" and "uniqueID"
// get special treatment there.
const CFStringRef kMIDIPropertyName = constantString("name");
const CFStringRef kMIDIPropertyModel = constantString("model");
const CFStringRef kMIDIPropertyManufacturer = constantString("manufacturer");
const CFStringRef kMIDIPropertyUniqueID = constantString("uniqueID");
const CFStringRef kMIDIPropertyConnectionUniqueID = constantString("connUniqueID");

// Empties the lists, so MIDIGetSource and MIDIGetDestination return 0 until the matching count is
// taken again. Objects and clients stay; success means only that a server can be reached.
OSStatus MIDIRestart()
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    st.sources.clear();
    st.destinations.clear();
    return lookupClient(st) ? noErr : kMIDIServerStartErr;
}

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon, MIDIClientRef* outClient)
{
    if (!outClient) return kMIDIParamErr;
    *outClient = 0;
    if (!asString(name)) return kMIDIParamErr;
    quietJack();
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    jack_status_t status{};
    jack_client_t* jc = jack_client_open(textOf(name).c_str(), JackNoStartServer, &status);
    if (!jc) return (status & (JackServerFailed | JackServerError)) ? kMIDIServerStartErr : kMIDINotPermitted;

    auto client = std::make_unique<Client>();
    Client* c = client.get();
    c->jack = jc;
    c->rt = jc;
    c->name = jack_get_client_name(jc);
    c->notify = notifyProc;
    c->notifyRefCon = notifyRefCon;
    c->ref = refFor(st, "client\n" + c->name, Kind::Client, c->name);
    jack_set_process_callback(jc, process, c);
    jack_on_shutdown(jc, onShutdown, c);
    // Port and connection news keep the input ports' connections in force
    // (and are notified when the client asked for notifications).
    ensurePoster();
    jack_set_port_registration_callback(jc, portRegistered, c);
    jack_set_port_connect_callback(jc, portConnected, c);
    if (notifyProc) jack_set_property_change_callback(jc, propertyChanged, c);
    if (jack_activate(jc) != 0) {
        jack_client_close(jc);
        return kMIDIServerStartErr;
    }
    Object& o = st.objects[c->ref];
    o.client = c;
    o.displayName = textOf(name);
    st.clients.push_back(std::move(client));
    closeAtExit();
    if (st.query) { // a client of our own serves the look-ups from now on
        jack_client_close(st.query);
        st.query = nullptr;
    }
    *outClient = c->ref;
    return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort)
{
    // Shares its path with MIDIDestinationCreate; the kind alone decides that this port stays out
    // of the endpoint lists and can be given to MIDIPortConnectSource.
    return createInput(client, portName, readProc, refCon, Kind::InputPort, outPort);
}

OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc, void* refCon,
                               MIDIEndpointRef* outDest)
{
    return createInput(client, name, readProc, refCon, Kind::Destination, outDest);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef clientRef, CFStringRef portName, MIDIPortRef* outPort)
{
    if (!outPort) return kMIDIParamErr;
    *outPort = 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Client* c = liveClient(st, clientRef);
    if (!c) return kMIDIInvalidClient;
    if (!c->alive.load()) return kMIDIServerStartErr;
    if (!asString(portName)) return kMIDIParamErr;
    // Nothing is ever sent, so no JACK port stands behind an output port.
    const MIDIObjectRef ref = refFor(st, "outport\n" + c->name + ":" + textOf(portName), Kind::OutputPort,
                                     c->name + ":" + textOf(portName));
    // A second output port of the same name in the same client gets the same reference and starts
    // again without properties.
    Object& o = st.objects[ref];
    o.props.clear(); // a new object (see createInput)
    o.client = c;
    o.displayName = textOf(portName);
    *outPort = ref;
    return noErr;
}

OSStatus MIDISourceCreate(MIDIClientRef clientRef, CFStringRef name, MIDIEndpointRef* outSrc)
{
    if (!outSrc) return kMIDIParamErr;
    *outSrc = 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Client* c = liveClient(st, clientRef);
    if (!c) return kMIDIInvalidClient;
    if (!c->alive.load()) return kMIDIServerStartErr;
    if (!asString(name)) return kMIDIParamErr;
    const std::string shortName = textOf(name);
    // An output port in JACK's terms, because other programs read from a source. Unlike an input
    // it takes no slot in the client's table, so kMaxInputs does not limit it.
    jack_port_t* port = jack_port_register(c->jack, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port) return kMIDINotPermitted;
    const MIDIObjectRef ref = refForPort(st, jack_port_name(port), Kind::Source);
    Object& o = st.objects[ref];
    o.props.clear(); // a new object (see createInput)
    o.kind = Kind::Source;
    o.client = c;
    o.port = port;
    o.displayName = shortName;
    publishMetadata(st, o, "name", shortName, "text/plain");
    *outSrc = ref;
    return noErr;
}

OSStatus MIDIPortConnectSource(MIDIPortRef portRef, MIDIEndpointRef source, void* connRefCon)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Object* port = find(st, portRef);
    if (!port || port->kind != Kind::InputPort || !port->input) return kMIDIInvalidPort;
    if (!port->client->alive.load()) return kMIDIServerStartErr;
    Object* src = find(st, source);
    if (!src) { // not listed yet (a stored choice at start-up): read the list
        listPorts(st, JackPortIsOutput);
        src = find(st, source);
    }
    std::string name;
    if (src) {
        if (src->kind != Kind::Source) return kMIDIWrongEndpointType;
        name = src->name;
    } else if (auto it = st.sourceNames.find(source); it != st.sourceNames.end()) {
        name = it->second; // a source that is away: connected when it comes back
    } else {
        return kMIDIUnknownEndpoint;
    }
    port->input->connRefCon.store(connRefCon, std::memory_order_relaxed);
    if (std::find(port->connected.begin(), port->connected.end(), source) == port->connected.end())
        port->connected.push_back(source);
    return realiseSource(st, *port, name);
}

OSStatus MIDIClientDispose(MIDIClientRef clientRef)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Client* c = liveClient(st, clientRef);
    if (!c) return kMIDIInvalidClient;
    closeClient(*c);
    return noErr;
}

// Takes a fresh snapshot that MIDIGetSource then indexes, so an index keeps its meaning until the
// next count. Ask for the count first: before that, or past the end, MIDIGetSource returns 0.
ItemCount MIDIGetNumberOfSources()
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    st.sources = listPorts(st, JackPortIsOutput);
    return st.sources.size();
}

MIDIEndpointRef MIDIGetSource(ItemCount index)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    return index < st.sources.size() ? st.sources[index] : 0;
}

// The same snapshot scheme for destinations, kept apart from the sources, so refreshing one list
// does not move the other's indices.
ItemCount MIDIGetNumberOfDestinations()
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    st.destinations = listPorts(st, JackPortIsInput);
    return st.destinations.size();
}

MIDIEndpointRef MIDIGetDestination(ItemCount index)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    return index < st.destinations.size() ? st.destinations[index] : 0;
}

OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* outEntity)
{
    if (!outEntity) return kMIDIParamErr;
    *outEntity = 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Object* o = find(st, endpoint);
    if (!o || (o->kind != Kind::Source && o->kind != Kind::Destination)) return kMIDIObjectNotFound;
    if (o->client) return kMIDIObjectNotFound; // our own endpoints are virtual
    jack_client_t* jc = lookupClient(st);
    if (!jc) return kMIDIServerStartErr;
    jack_port_t* p = jack_port_by_name(jc, o->name.c_str());
    if (!p) return kMIDIObjectNotFound;
    if (!(jack_port_flags(p) & JackPortIsPhysical)) return kMIDIObjectNotFound; // a program's port: virtual
    // A port "system:playback_1" leads to the entity "system", under the same key listPorts uses,
    // so both give the same reference.
    const std::string clientName = o->name.substr(0, o->name.find(':'));
    *outEntity = refFor(st, "entity\n" + clientName, Kind::Entity, clientName);
    return noErr;
}

OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* outDevice)
{
    if (!outDevice) return kMIDIParamErr;
    *outDevice = 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Object* o = find(st, entity);
    if (!o || o->kind != Kind::Entity) return kMIDIObjectNotFound;
    // Entity and device carry the same client name, so the device follows from the entity without
    // asking JACK.
    const std::string clientName = o->name;
    *outDevice = refFor(st, "device\n" + clientName, Kind::Device, clientName);
    return noErr;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef* str)
{
    if (!str) return kMIDIParamErr;
    *str = nullptr;
    Property p;
    const OSStatus s = getProperty(obj, propertyID, Property::String, p);
    if (s != noErr) return s;
    *str = newString(p.text);
    return *str ? noErr : kMIDIWrongPropertyType;
}

OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef obj, CFStringRef propertyID, std::int32_t* value)
{
    if (!value) return kMIDIParamErr;
    Property p;
    const OSStatus s = getProperty(obj, propertyID, Property::Integer, p);
    // Unlike the string and data getters, which clear their result first, this one leaves the
    // caller's value untouched on failure.
    if (s == noErr) *value = p.integer;
    return s;
}

OSStatus MIDIObjectGetDataProperty(MIDIObjectRef obj, CFStringRef propertyID, CFDataRef* data)
{
    if (!data) return kMIDIParamErr;
    *data = nullptr;
    Property p;
    const OSStatus s = getProperty(obj, propertyID, Property::Data, p);
    if (s != noErr) return s;
    *data = CFDataCreate(kCFAllocatorDefault, p.data.data(), static_cast<CFIndex>(p.data.size()));
    return noErr;
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef str)
{
    if (!asString(str)) return kMIDIParamErr;
    Property p;
    p.type = Property::String;
    p.text = textOf(str);
    return setProperty(obj, propertyID, std::move(p));
}

OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef obj, CFStringRef propertyID, std::int32_t value)
{
    Property p;
    p.type = Property::Integer;
    p.integer = value;
    return setProperty(obj, propertyID, std::move(p));
}

OSStatus MIDIObjectSetDataProperty(MIDIObjectRef obj, CFStringRef propertyID, CFDataRef data)
{
    const CFDataObject* d = asData(data);
    if (!d) return kMIDIParamErr;
    Property p;
    p.type = Property::Data;
    // The bytes are copied, so the property does not depend on the caller's data object
    // afterwards.
    p.data = d->bytes;
    return setProperty(obj, propertyID, std::move(p));
}

OSStatus MIDIObjectFindByUniqueID(MIDIUniqueID id, MIDIObjectRef* outObject, MIDIObjectType* outType)
{
    // Both results are optional and are reset first, so a failed search leaves no old values
    // behind.
    if (outObject) *outObject = 0;
    if (outType) *outType = kMIDIObjectType_Other;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    // Bring the endpoint table up to date, then compare every known object.
    listPorts(st, JackPortIsOutput);
    listPorts(st, JackPortIsInput);
    // Input and output ports fall to the default, the plain port type.
    const auto typeOf = [](Kind k) {
        switch (k) {
        case Kind::Source: return kMIDIObjectType_Source;
        case Kind::Destination: return kMIDIObjectType_Destination;
        case Kind::Entity: return kMIDIObjectType_Entity;
        case Kind::Device: return kMIDIObjectType_Device;
        case Kind::Client: return kMIDIObjectType_Client;
        default: return kMIDIObjectType_Port;
        }
    };
    std::vector<MIDIObjectRef> refs;
    refs.reserve(st.objects.size());
    for (const auto& [ref, o] : st.objects) refs.push_back(ref);
    // If several objects share an ID, the one with the lowest reference is found.
    std::sort(refs.begin(), refs.end()); // the same answer whatever the table's order
    for (MIDIObjectRef ref : refs) {
        std::int32_t uid = 0;
        // The ID is read for every object because a uniqueID that was set explicitly can differ
        // from the reference. Objects that cannot answer, such as vanished ports, are passed over.
        if (MIDIObjectGetIntegerProperty(ref, kMIDIPropertyUniqueID, &uid) != noErr || uid != id) continue;
        if (outObject) *outObject = ref;
        if (outType) *outType = typeOf(st.objects[ref].kind);
        return noErr;
    }
    return kMIDIObjectNotFound;
}

namespace coremidi {

MIDIEndpointRef EndpointRefForPortName(const char* fullName)
{
    if (!fullName) return 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    if (auto it = st.byKey.find(fullName); it != st.byKey.end()) return it->second;
    // The port is not entered in the table. This is the number it will get when it is, unless
    // another key already holds that number.
    return positive31(fnv1a(fullName));
}

std::string JackPortName(MIDIObjectRef obj)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    const Object* o = find(st, obj);
    if (!o || !isPortKind(o->kind)) return {};
    return o->name;
}

void CloseAllClients() { closeAll(); }

bool ServerLost(MIDIClientRef client)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    Client* c = liveClient(st, client);
    return c && !c->disposed && !c->alive.load();
}

} // namespace coremidi
