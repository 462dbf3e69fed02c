#include "screen/videoplane.h"

#include <cstdlib>
#include <vector>

#include "testing/test_hooks.h"  // the record of host-service calls, read back

namespace sim {
namespace {

const std::string kSetPrefix = "{\"ev\":\"decoder.set\",\"parms\":[";
const std::string kStillPrefix = "{\"ev\":\"iframe\",\"file\":";

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

void apply(VideoPlane& plane, const std::string& event) {
    if (startsWith(event, kSetPrefix)) {
        const long vpid = std::strtol(event.c_str() + kSetPrefix.size(), nullptr, 10);
        plane.shows = vpid == kParkedStream ? VideoPlane::Shows::Black : VideoPlane::Shows::Live;
        plane.stillFile.clear();
    } else if (startsWith(event, kStillPrefix)) {
        std::size_t pos = kStillPrefix.size();
        std::string file;
        if (!readJsonString(event, pos, file)) return;
        plane.shows = VideoPlane::Shows::Still;
        plane.stillFile = std::move(file);
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool readJsonString(const std::string& json, std::size_t& pos, std::string& out) {
    if (pos >= json.size() || json[pos] != '"') return false;
    out.clear();
    for (std::size_t i = pos + 1; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= json.size()) return false;
        switch (json[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                // jsonQuote writes \u00XX for one byte: control characters and
                // bytes that are not UTF-8.
                if (i + 4 >= json.size()) return false;
                int value = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int h = hexValue(json[i + k]);
                    if (h < 0) return false;
                    value = value * 16 + h;
                }
                if (value > 0xFF) return false;
                out += static_cast<char>(value);
                i += 4;
                break;
            }
            default:
                out += json[i];
        }
    }
    return false;
}

const VideoPlane& currentVideoPlane() {
    static VideoPlane plane;
    static std::size_t seen = 0;
    const std::vector<std::string>& events = traceEvents();
    if (events.size() < seen) {
        plane = VideoPlane();
        seen = 0;
    }
    for (; seen < events.size(); ++seen) apply(plane, events[seen]);
    return plane;
}

}  // namespace sim
