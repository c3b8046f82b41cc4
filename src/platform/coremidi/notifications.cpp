// Notifications: JACK's notification thread posts, the application's event
// loop delivers to the client's notification procedure.
#include "coremidi_internal.h" // beside this file: private to tv_coremidi

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <cstring>
#include <iterator>
#include <utility>

namespace coremidi::detail {

namespace {

// Notifications cross from JACK's notification thread to the application's
// event loop; `poster` is the receiving object while it lives.
std::mutex posterLock;
// Null until ensurePoster finds a running QCoreApplication, and null again once that object is
// destroyed. Read and written under posterLock.
QObject* poster = nullptr;

// Queued even when the caller is already on the event loop's thread, so f never runs inside this
// call or under posterLock. With no poster, f is dropped.
template <class F> void postToApp(F&& f)
{
    // Held across the post as well as the check: the destroyed handler needs the same lock, so the
    // object cannot go away in between.
    std::lock_guard<std::mutex> g(posterLock);
    if (poster) QMetaObject::invokeMethod(poster, std::forward<F>(f), Qt::QueuedConnection);
}

// Takes the client's reference, not a pointer, and looks it up on delivery; if no procedure is
// found, nothing is sent.
void deliverAddRemove(MIDIClientRef clientRef, std::string fullName, bool output, bool added)
{
    State& st = state();
    MIDINotifyProc proc = nullptr;
    void* refCon = nullptr;
    MIDIEndpointRef ref = 0;
    {
        std::lock_guard<std::recursive_mutex> g(st.lock);
        Object* co = find(st, clientRef);
        if (!co || !co->client || !co->client->notify) return;
        proc = co->client->notify;
        refCon = co->client->notifyRefCon;
        // Enters the port if it is unknown, so a removed port nobody listed still gets its
        // reference. An existing entry keeps its kind, which the next test relies on.
        ref = refForPort(st, fullName, output ? Kind::Source : Kind::Destination);
        if (Object* o = find(st, ref); o && o->kind == Kind::InputPort) return; // one of our ports, not an endpoint
    }
    if (!added) {
        std::lock_guard<std::recursive_mutex> g(st.lock);
        // Done before the procedure runs, so the table no longer holds the port by then. Our own
        // ports stay, and sourceNames still knows a source that left.
        forgetPort(st, ref);
    }
    MIDIObjectAddRemoveNotification n{};
    n.messageID = added ? kMIDIMsgObjectAdded : kMIDIMsgObjectRemoved;
    n.messageSize = sizeof n;
    n.parent = 0;
    n.parentType = kMIDIObjectType_Other;
    n.child = ref;
    n.childType = output ? kMIDIObjectType_Source : kMIDIObjectType_Destination;
    // Called without st.lock, which is why proc and refCon were copied out above.
    proc(reinterpret_cast<const MIDINotification*>(&n), refCon);
    MIDINotification changed{kMIDIMsgSetupChanged, sizeof(MIDINotification)};
    proc(&changed, refCon);
}

// Reverse of metadataKey: "urn:x-coremidi:model" gives "model". A foreign or empty key gives an
// empty string, which the caller takes as nothing to report.
std::string propertyForKey(const std::string& key)
{
    if (key == JACK_METADATA_PRETTY_NAME) return "name";
    static const std::string prefix = "urn:x-coremidi:";
    if (key.compare(0, prefix.size(), prefix) == 0) return key.substr(prefix.size());
    return {};
}

void deliverPropertyChange(MIDIClientRef clientRef, jack_uuid_t subject, std::string key)
{
    State& st = state();
    const std::string property = propertyForKey(key);
    if (property.empty()) return;
    MIDINotifyProc proc = nullptr;
    void* refCon = nullptr;
    MIDIObjectRef ref = 0;
    MIDIObjectType type = kMIDIObjectType_Other;
    {
        std::lock_guard<std::recursive_mutex> g(st.lock);
        Object* co = find(st, clientRef);
        // closeClient clears alive before it gives up the JACK handle, so a disposed client stops
        // here, ahead of the JACK calls below.
        if (!co || !co->client || !co->client->notify || !co->client->alive.load()) return;
        proc = co->client->notify;
        refCon = co->client->notifyRefCon;
        jack_client_t* jc = co->client->jack;
        if (const char** ports = jack_get_ports(jc, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
            // JACK names the subject by UUID only, so the ports are searched for it. References
            // are never 0, so a non-zero ref ends the loop; a subject that is no MIDI port leaves
            // it 0.
            for (const char** p = ports; *p && !ref; ++p) {
                jack_port_t* port = jack_port_by_name(jc, *p);
                if (!port || jack_uuid_compare(jack_port_uuid(port), subject) != 0) continue;
                const bool output = (jack_port_flags(port) & JackPortIsOutput) != 0;
                ref = refForPort(st, *p, output ? Kind::Source : Kind::Destination);
                type = output ? kMIDIObjectType_Source : kMIDIObjectType_Destination;
            }
            jack_free(ports);
        }
    }
    if (!ref) return;
    CFStringRef name = newString(property);
    MIDIObjectPropertyChangeNotification n{};
    n.messageID = kMIDIMsgPropertyChanged;
    n.messageSize = sizeof n;
    n.object = ref;
    n.objectType = type;
    n.propertyName = name;
    proc(reinterpret_cast<const MIDINotification*>(&n), refCon);
    CFRelease(name);
}

// The client's view of the wires into its ports, then the connections made
// to fit it. Both run on the event loop, in the order JACK reported.
void linkChanged(Client* c, const std::pair<std::string, std::string>& link, bool connected)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    // Pairs are (source, own port), the order in which fedElsewhere and realiseSource look them
    // up.
    if (connected) c->links.insert(link);
    else c->links.erase(link);
    // Must follow the update of links. A connection made here is reported back and lands here
    // again, but then counts as linked and is not repeated.
    if (c->alive.load() && c->jack) realiseConnections(st);
}

void sourceCameOrWent(Client* c, const std::string& name, bool came)
{
    State& st = state();
    std::lock_guard<std::recursive_mutex> g(st.lock);
    if (!came) {
        // Only the wires go; the input port's connected list keeps the source, so it is wired
        // again on return.
        for (auto it = c->links.begin(); it != c->links.end();)
            it = it->first == name ? c->links.erase(it) : std::next(it);
        return;
    }
    refForPort(st, name, Kind::Source); // its name is known from now on
    if (c->alive.load() && c->jack) realiseConnections(st);
}

} // namespace

// Does nothing without an application object, so a later client creation can try again.
void ensurePoster()
{
    std::lock_guard<std::mutex> g(posterLock);
    if (poster || !QCoreApplication::instance()) return;
    // Qt wants a child created in its parent's thread, so the call that gets here belongs on the
    // application's thread.
    poster = new QObject(QCoreApplication::instance());
    QObject::connect(poster, &QObject::destroyed, [] {
        std::lock_guard<std::mutex> g2(posterLock);
        poster = nullptr;
    });
}

void portRegistered(jack_port_id_t id, int registered, void* arg)
{
    auto* c = static_cast<Client*>(arg);
    // Uses rt because closeClient empties c->jack before closing has stopped the callbacks.
    jack_port_t* p = jack_port_by_id(c->rt, id);
    if (!p) return;
    const char* type = jack_port_type(p);
    if (!type || std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) != 0) return;
    std::string name = jack_port_name(p);
    const bool output = (jack_port_flags(p) & JackPortIsOutput) != 0;
    const MIDIClientRef ref = c->ref;
    // A source that comes (back) is wired to the input ports it is connected
    // to; one that goes takes its wires along.
    if (output) postToApp([c, name, registered] { sourceCameOrWent(c, name, registered != 0); });
    // Posted second, so the wiring is updated before the client's procedure hears of the port.
    postToApp([ref, name = std::move(name), output, registered] { deliverAddRemove(ref, name, output, registered != 0); });
}

void portConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg)
{
    auto* c = static_cast<Client*>(arg);
    jack_port_t* pa = jack_port_by_id(c->rt, a);
    jack_port_t* pb = jack_port_by_id(c->rt, b);
    if (!pa || !pb) return;
    // JACK may report the two ends either way round; from here pa is the source and pb the input.
    if (jack_port_flags(pa) & JackPortIsInput) std::swap(pa, pb);
    // Only wires into this client's own ports count.
    if (!(jack_port_flags(pb) & JackPortIsInput) || !jack_port_is_mine(c->rt, pb)) return;
    std::pair<std::string, std::string> link{jack_port_name(pa), jack_port_name(pb)};
    postToApp([c, link = std::move(link), connect] { linkChanged(c, link, connect != 0); });
}

void propertyChanged(jack_uuid_t subject, const char* key, jack_property_change_t, void* arg)
{
    auto* c = static_cast<Client*>(arg);
    const MIDIClientRef ref = c->ref;
    // Copied because delivery happens later; a null key becomes empty and is dropped there.
    std::string k = key ? key : "";
    postToApp([ref, subject, k = std::move(k)] { deliverPropertyChange(ref, subject, k); });
}

} // namespace coremidi::detail
