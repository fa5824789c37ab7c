#pragma once

// Who listens on a loopback TCP port, as the kernel's socket tables say. Plain http to a loopback
// address is safe for a credential only while the server there is this user's: when it is down,
// any other local user may take its port and read what is sent.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// The user IDs of the listening sockets on `port` that a connection to a loopback address
// reaches (bound to a loopback address, or to any address), one per socket, from the texts of
// /proc/net/tcp and /proc/net/tcp6. Lines that do not read are passed over.
std::vector<uid_t> loopbackListenerUids(std::uint16_t port, std::string_view tcpTable,
                                        std::string_view tcp6Table);

// Why a credential may not go over plain http to `url`, or nothing when it may: it is not plain
// http to a loopback host, or every socket listening on its port belongs to `self`. Nothing
// listening, a listener of another user, or tables that cannot be read all refuse, with a reason
// the user can act on, worded to follow "because".
using SocketTableReader = std::function<std::optional<std::string>(const char* path)>;
std::optional<std::string> loopbackCredentialRefusal(std::string_view url, uid_t self,
                                                     const SocketTableReader& readTable);
// The same against this process's tables and user.
std::optional<std::string> loopbackCredentialRefusal(std::string_view url);

}  // namespace velnor
