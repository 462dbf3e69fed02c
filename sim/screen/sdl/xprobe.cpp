// Apart from the front end: Xlib's macros (None, Bool, Status) clash with C++.
#include "screen/sdl/xprobe.h"

#include <X11/Xlib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

XDisplayAnswer probeXDisplay(const std::string& display, std::chrono::milliseconds limit) {
    struct Probe {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool connected = false;
    };
    const auto probe = std::make_shared<Probe>();
    // A thread of its own: a connection that hangs cannot be given up from
    // inside Xlib. Left behind then, it ends with the process, which refuses
    // the window and exits soon after.
    std::thread([probe, display] {
        Display* d = XOpenDisplay(display.c_str());
        if (d) XCloseDisplay(d);
        const std::lock_guard<std::mutex> lock(probe->mutex);
        probe->connected = d != nullptr;
        probe->done = true;
        probe->ended.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(probe->mutex);
    if (!probe->ended.wait_for(lock, limit, [&] { return probe->done; })) return XDisplayAnswer::Silent;
    return probe->connected ? XDisplayAnswer::Connected : XDisplayAnswer::Refused;
}

namespace {

constexpr int kXPortBase = 6000;

// The socket's errno of a connection to `address`, 0 when it was taken;
// within `limit` (ETIMEDOUT past it).
int connectionError(const sockaddr* address, socklen_t length, int family, std::chrono::milliseconds limit) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    int error = 0;
    if (::connect(fd, address, length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            socklen_t size = sizeof error;
            if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0)
                error = ETIMEDOUT;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    ::close(fd);
    return error;
}

int localConnectionError(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;  // an abstract name starts with a 0 byte
    path.copy(address.sun_path + at, sizeof address.sun_path - 1 - at);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size());
    return connectionError(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX,
                           std::chrono::milliseconds(2000));
}

constexpr char kRefusedClient[] = "the X server refused this client (see XAUTHORITY)";

}  // namespace

std::string whyXDisplayRefused(const std::string& display) {
    const size_t colon = display.rfind(':');
    const std::string number =
        colon == std::string::npos ? "" : display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 4)
        return "not a display name; it is HOST:N or :N";
    std::string host = display.substr(0, colon);
    if (host.rfind("unix/", 0) == 0 || host.rfind("tcp/", 0) == 0) host = host.substr(host.find('/') + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        // Xlib tries the abstract socket of that name first, then the file.
        if (localConnectionError(path, true) == 0) return kRefusedClient;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return "no such socket " + path;
        const int error = localConnectionError(path, false);
        if (error == 0) return kRefusedClient;
        if (error == ECONNREFUSED) return "refused by its socket " + path;
        return std::string(std::strerror(error)) + ": " + path;
    }
    const std::string port = std::to_string(kXPortBase + std::stoi(number));
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return "unknown host " + host;
    const int error =
        connectionError(found->ai_addr, found->ai_addrlen, found->ai_family, std::chrono::milliseconds(2000));
    ::freeaddrinfo(found);
    if (error == 0) return kRefusedClient;
    if (error == ECONNREFUSED) return "refused by " + host + " port " + port;
    return std::string(std::strerror(error)) + ": " + host + " port " + port;
}

}  // namespace sim
