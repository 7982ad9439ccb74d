/*
 * Turns the command line into SimOptions and holds the usage text. ParseArguments walks the
 * arguments once, left to right, and stores values as it goes, with ParseInt and ParsePair
 * checking numbers against the limits passed in. The first bad argument ends the walk with an
 * error text, so after a false return the options may be partly changed and should not be used.
 * The server relies on these limits, for example when it narrows values to bytes or divides by
 * fps.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/dvrsim/dvr_sim_server.h"

namespace dvrsim {

namespace {

// Accepts a whole decimal number from lo to hi, both included, and leaves *out alone on failure. A
// number too large for long long shows in errno, and text left over behind the number, as in
// "25x", shows in *end. The limits have to fit an int, since the value is cast without another
// check.
bool ParseInt(const char* text, long long lo, long long hi, int* out) {
    if (text == nullptr || *text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = int(v);
    return true;
}

// Splits at the first separator: "352x288" gives 352 and 288, while "352x288x2" fails on the rest,
// "288x2". Both halves share one range. If only the second is bad, *a has already been written.
bool ParsePair(const char* text, char sep, int* a, int* b, long long lo, long long hi) {
    if (text == nullptr)
        return false;
    const char* s = std::strchr(text, sep);
    if (s == nullptr)
        return false;
    const std::string first(text, s);
    return ParseInt(first.c_str(), lo, hi, a) && ParseInt(s + 1, lo, hi, b);
}

}  // namespace

// The defaults and ranges in this text repeat SimOptions and ParseArguments, so a change there has
// to be made here as well.
const char* UsageText() {
    return "usage: dvrsim [options]\n"
           "Plays a video server on 127.0.0.1 and prints \"listening on 127.0.0.1:PORT\".\n"
           "  --port N             TCP port, 0 picks a free one (default 0)\n"
           "  --user U             accepted user name (default admin)\n"
           "  --password P         accepted password (default empty)\n"
           "  --channels N         channels of the server, 1..255 (default 4)\n"
           "  --version MAJOR.MINOR  version answered to every login (default 5.0)\n"
           "  --size WxH           picture size, even numbers (default 352x288)\n"
           "  --fps N              frames per second, 1..120 (default 25)\n"
           "  --bitrate BITS       bits per second the encoder aims at (default 256000)\n"
           "  --gop N              frames from key frame to key frame (default 25)\n"
           "  --b-frames           let the encoder use B-frames\n"
           "  --log FILE           append one line per request received to FILE\n"
           "  --max-connections N  connections served at once, 1..64 (default 8)\n"
           "Fault modes:\n"
           "  --refuse-login       refuse every login\n"
           "  --silent-login       read the login and never answer it\n"
           "  --close-after N      close the connection after N frames\n"
           "  --stall-after N      keep the connection but stop sending after N frames\n"
           "  --no-key-frames      never send a key frame\n"
           "  --split-writes       write every message one byte at a time\n"
           "  --insert-skipped     put records the viewer skips around every frame\n"
           "  --oversize-message   send once a message larger than the viewer's buffer\n"
           "  --truncated-record   send once a record that runs past its message\n"
           "  --help               this text\n";
}

bool ParseArguments(int argc, char** argv, SimOptions* o, bool* help, std::string* error) {
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument, which the value checks then reject. A
        // following option is taken as the value: "--log --help" logs to a file named --help.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        bool takesValue = true;
        // Ends the walk at once: what stands behind it is not looked at, but an error before it
        // has already been returned.
        if (a == "--help") {
            *help = true;
            return true;
        } else if (a == "--port") {
            ok = ParseInt(v, 0, 65535, &o->port);
        } else if (a == "--user") {
            ok = v != nullptr && std::strlen(v) <= 32;
            if (ok)
                o->user = v;
        } else if (a == "--password") {
            ok = v != nullptr && std::strlen(v) <= 16;
            if (ok)
                o->password = v;
        } else if (a == "--channels") {
            ok = ParseInt(v, 1, 255, &o->channels);
        } else if (a == "--version") {
            ok = ParsePair(v, '.', &o->versionMajor, &o->versionMinor, 0, 65535);
        } else if (a == "--size") {
            ok = ParsePair(v, 'x', &o->width, &o->height, 16, 4096) && o->width % 2 == 0 &&
                 o->height % 2 == 0;
        } else if (a == "--fps") {
            ok = ParseInt(v, 1, 120, &o->fps);
        } else if (a == "--bitrate") {
            ok = ParseInt(v, 1000, 100000000, &o->bitrate);
        } else if (a == "--gop") {
            ok = ParseInt(v, 1, 1000, &o->gop);
        } else if (a == "--log") {
            ok = v != nullptr;
            if (ok)
                o->logFile = v;
        } else if (a == "--max-connections") {
            ok = ParseInt(v, 1, 64, &o->maxConnections);
        } else if (a == "--close-after") {
            // 0 is a real limit here and acts before the first frame; the default of -1 means off
            // and cannot be given on the command line.
            ok = ParseInt(v, 0, 1000000000, &o->closeAfterFrames);
        } else if (a == "--stall-after") {
            ok = ParseInt(v, 0, 1000000000, &o->stallAfterFrames);
        } else {
            takesValue = false;
            if (a == "--b-frames") {
                o->bFrames = true;
            } else if (a == "--refuse-login") {
                o->refuseLogin = true;
            } else if (a == "--silent-login") {
                o->silentLogin = true;
            } else if (a == "--no-key-frames") {
                o->noKeyFrames = true;
            } else if (a == "--split-writes") {
                o->splitWrites = true;
            } else if (a == "--insert-skipped") {
                o->insertSkipped = true;
            } else if (a == "--oversize-message") {
                o->oversizeMessage = true;
            } else if (a == "--truncated-record") {
                o->truncatedRecord = true;
            } else {
                *error = "unknown option " + a;
                return false;
            }
        }
        if (!ok) {
            *error = "bad or missing value for " + a;
            return false;
        }
        // Steps over the value, so that the next round starts at an option again.
        if (takesValue)
            ++i;
    }
    return true;
}

}  // namespace dvrsim
