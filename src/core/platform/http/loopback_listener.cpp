/*
 * Decides whether a token may be sent over plain http to a loopback address, by finding out which
 * users own the sockets listening there. `loopbackCredentialRefusal` takes host and port from the
 * URL, reads the kernel's IPv4 and IPv6 socket tables and compares the owners with the given user.
 * `collect` picks the matching rows from a table, with `hexWord`, `addressBytes` and
 * `reachedFromLoopback` decoding and judging the local address. The result is a reason to refuse,
 * or nothing when there is no objection.
 */
#include "core/platform/http/loopback_listener.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/platform/http/url.h"

namespace velnor {

namespace {

// Compared as text with a row's state field, so it must be spelt as the table prints it.
constexpr std::string_view kListening = "0A";

std::optional<std::uint32_t> hexWord(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text has to be hex digits that fit 32 bits: "1F90" gives 8080, while an empty text
    // or one with anything left over gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The address as the kernel printed it: each 32-bit word in this machine's byte order, so copying
// the words back gives the address's bytes in network order.
std::optional<std::vector<std::uint8_t>> addressBytes(std::string_view hex) {
    // Eight digits are an IPv4 address, 32 an IPv6 one; `reachedFromLoopback` relies on getting 4
    // or 16 bytes.
    if (hex.size() != 8 && hex.size() != 32)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t word = 0; word * 8 < hex.size(); ++word) {
        const auto value = hexWord(hex.substr(word * 8, 8));
        if (!value)
            return std::nullopt;
        // On a little-endian machine "0100007F" becomes the bytes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(bytes.data() + word * 4, &*value, 4);
    }
    return bytes;
}

// Whether a socket bound to these bytes takes connections made to a loopback address.
bool reachedFromLoopback(const std::vector<std::uint8_t>& a) {
    // All zeros is the wildcard address of either family, which includes loopback.
    const bool any = std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
    if (any)
        return true;
    if (a.size() == 4)
        return a[0] == 127;
    const bool v4Mapped = std::all_of(a.begin(), a.begin() + 10, [](auto b) { return b == 0; }) &&
                          a[10] == 0xFF && a[11] == 0xFF;
    if (v4Mapped)
        return a[12] == 127 || (a[12] == 0 && a[13] == 0 && a[14] == 0 && a[15] == 0);
    // What remains is ::1, the single IPv6 loopback address.
    return std::all_of(a.begin(), a.begin() + 15, [](auto b) { return b == 0; }) && a[15] == 1;
}

void collect(std::string_view table, std::uint16_t port, std::vector<uid_t>& uids) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid;
        // The fields are found by position. In a row the two queue sizes are joined by a colon,
        // and so are the two timer values, which makes the owner the eighth field; the rest of the
        // row is ignored.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
            continue;
        if (state != kListening)
            continue;
        const auto colon = local.find(':');
        if (colon == std::string::npos)
            continue;
        // The port is printed as a plain hex number, so unlike the address it needs no byte
        // reordering.
        const auto localPort = hexWord(std::string_view(local).substr(colon + 1));
        const auto address = addressBytes(std::string_view(local).substr(0, colon));
        if (!localPort || *localPort != port || !address || !reachedFromLoopback(*address))
            continue;
        uid_t owner = 0;
        const auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), owner);
        if (error != std::errc() || end != uid.data() + uid.size())
            continue;
        uids.push_back(owner);
    }
}

// Copies up to the end of the stream without asking for a size, since files under /proc report
// none.
std::optional<std::string> readProcFile(const char* path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return text.str();
}

}  // namespace

// Both tables count, because a server on an IPv6 wildcard or mapped address is listed only in the
// second. An owner appears once for each matching socket.
std::vector<uid_t> loopbackListenerUids(std::uint16_t port, std::string_view tcpTable,
                                        std::string_view tcp6Table) {
    std::vector<uid_t> uids;
    collect(tcpTable, port, uids);
    collect(tcp6Table, port, uids);
    return uids;
}

std::optional<std::string> loopbackCredentialRefusal(std::string_view url, uid_t self,
                                                     const SocketTableReader& readTable) {
    const auto parsed = Url::parse(url);
    // Only plain http is judged here; another scheme or an address that does not parse brings no
    // objection from this check.
    if (!parsed || parsed->scheme != "http" || !parsed->host)
        return std::nullopt;
    // The host as the credential check compares it: without brackets, in lower case.
    std::string host = *parsed->host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // The lambda takes an unsigned char because `std::tolower` is undefined for negative values.
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!isLoopbackHost(host))
        return std::nullopt;
    const std::uint16_t port = parsed->port.value_or(80);
    // Built from the parsed host, not the stripped copy, so an IPv6 address keeps its brackets
    // before the port.
    const std::string where = *parsed->host + ":" + std::to_string(port);
    const auto tcp = readTable("/proc/net/tcp");
    const auto tcp6 = readTable("/proc/net/tcp6");
    // A system without IPv6 has no tcp6 table; without the IPv4 one nothing can be told.
    if (!tcp)
        return "who listens on " + where +
               " cannot be told (/proc/net/tcp cannot be read), so the model server's token "
               "was not sent";
    // A missing IPv6 table is passed as empty text and simply adds no owners.
    const auto uids = loopbackListenerUids(port, *tcp, tcp6.value_or(std::string()));
    if (uids.empty())
        return "nothing listens on " + where +
               " (is the model server running?), so the model server's token was not sent";
    // Several sockets may match one port, so a single foreign owner is enough to refuse: for user
    // 1000, the owners 1000 and 0 lead to a refusal. Root counts as another user like anyone else.
    if (std::any_of(uids.begin(), uids.end(), [&](uid_t uid) { return uid != self; }))
        return "the server listening on " + where +
               " belongs to another user of this computer, who would receive the model "
               "server's token over plain http, so it was not sent";
    return std::nullopt;
}

std::optional<std::string> loopbackCredentialRefusal(std::string_view url) {
    // Runs the check with the process's effective user and the live tables; the longer overload
    // takes both as arguments, so it can work on prepared ones.
    return loopbackCredentialRefusal(url, ::geteuid(), readProcFile);
}

}  // namespace velnor
