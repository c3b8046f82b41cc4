// A program that reads the MIDI endpoint lists without a client of its own
// (as the console does with MIDI off) and then ends. Its last exit handler,
// registered before the look-up, asks the JACK server whether the private
// look-up client is still there: exit status 0 when it is gone, 3 when it
// is still there, 4 when the server cannot be reached.
#include "platform/coremidi/coremidi.h"

#include <jack/jack.h>
#include <jack/uuid.h>

#include <cstdlib>

int main()
{
    std::atexit([] {
        jack_status_t status{};
        jack_client_t* observer = jack_client_open("tv_observer", JackNoStartServer, &status);
        if (!observer) std::_Exit(4);
        char* uuid = jack_get_uuid_for_client_name(observer, "coremidi-query");
        const bool stillThere = uuid != nullptr;
        jack_free(uuid);
        jack_client_close(observer);
        std::_Exit(stillThere ? 3 : 0);
    });
    (void)MIDIGetNumberOfSources();
    return 0;
}
