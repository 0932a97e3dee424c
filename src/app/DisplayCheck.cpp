#include "app/DisplayCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace palkeep::app {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether something listens on the Unix socket at `path` (a leading '\0': Linux's abstract
// names, where X servers listen first).
bool answersAt(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // An abstract name is every byte given, with no end mark.
    const std::size_t end = path.front() == '\0' ? 0 : 1;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + end);
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return answers;
}

bool answersOver(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answers = false;
    for (const addrinfo* at = found; at && !answers; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        answers = connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return answers;
}

// Whether an X server answers at `display` ("[protocol/][host]:number[.screen]"), where the
// X library would look for it: a local socket, else TCP port 6000 + number on the host.
bool xAnswers(const std::string& display)
{
    std::string name = display;
    std::string protocol;
    if (const auto slash = name.find('/'); slash != std::string::npos && slash != 0) {
        protocol = name.substr(0, slash);
        name.erase(0, slash + 1);
    }
    // A socket's own path (as some systems set it): left to the X library.
    if (!name.empty() && name.front() == '/')
        return true;
    const auto colon = name.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (protocol != "tcp" && (host.empty() || host == "unix")) {
        const std::string path = "/tmp/.X11-unix/X" + number;
        if (answersAt(std::string(1, '\0') + path) || answersAt(path))
            return true;
        if (!host.empty() || protocol == "unix")
            return false;
    }
    return answersOver(host.empty() ? "localhost" : host, 6000 + std::stoi(number));
}

bool waylandAnswers(const std::string& display)
{
    if (display.front() == '/')
        return answersAt(display);
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    return !runtime.empty() && answersAt(runtime + "/" + display);
}

// Whether the platform Qt is asked for, if any, is one of the desktop's: "xcb", "wayland" and
// its kinds, in a list split by ';' with options after ':'.
bool platformOffers(const std::string& platforms, const std::string& kind)
{
    if (platforms.empty())
        return true;
    std::string::size_type start = 0;
    while (start <= platforms.size()) {
        const auto end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        if (entry.substr(0, entry.find(':')).rfind(kind, 0) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<NoDisplay> missingDisplay(NoDisplay& tried)
{
    const std::string platforms = variable("QT_QPA_PLATFORM");
    const bool x = platformOffers(platforms, "xcb");
    const bool wayland = platformOffers(platforms, "wayland");
    // A platform the user chose (offscreen, vnc, ...) is left to Qt.
    if (!x && !wayland)
        return std::nullopt;
    // A Wayland socket handed down as a file descriptor cannot be looked at without taking it.
    if (wayland && !variable("WAYLAND_SOCKET").empty())
        return std::nullopt;

    tried = {};
    tried.x11 = x ? variable("DISPLAY") : "";
    tried.wayland = wayland ? variable("WAYLAND_DISPLAY") : "";
    if (tried.x11.empty() && tried.wayland.empty())
        return tried;
    if ((!tried.wayland.empty() && waylandAnswers(tried.wayland)) || (!tried.x11.empty() && xAnswers(tried.x11)))
        return std::nullopt;
    tried.why = NoDisplay::Why::NoAnswer;
    return tried;
}

} // namespace palkeep::app
