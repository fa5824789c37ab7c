#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace velnor::testing {

// A group this user can give a folder and that is not the user's own: another group when run
// as root, else one of the user's other groups; none when there is no such group. A folder its
// group may write to is then shared with others, whatever the user's own group is.
inline std::optional<gid_t> sharedGroup() {
    if (::geteuid() == 0)
        return 65534;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (const gid_t group : groups)
        if (group != ::getegid())
            return group;
    return std::nullopt;
}

}  // namespace velnor::testing
