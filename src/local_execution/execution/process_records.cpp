/*
 * Builds a child's environment in layers: fixed values, five names copied from the parent, then
 * the invocation's entries. The one-argument overload gathers the parent values with getenv and
 * leaves the filtering to the other.
 */
#include "local_execution/execution/process_records.h"

#include <cstdlib>

namespace velnor {

namespace {

bool isAcceptedName(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && !name.starts_with("LD_") &&
           !name.starts_with("DYLD_");
}

}  // namespace

std::map<std::string, std::string> sanitizedEnvironment(
    const std::map<std::string, std::string>& invocationEnvironment,
    const std::map<std::string, std::string>& parentEnvironment) {
    std::map<std::string, std::string> result{{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"},
                                              {"LANG", "C"}};
    for (const char* name : {"TMPDIR", "TMP", "HOME", "USER", "LOGNAME"}) {
        auto found = parentEnvironment.find(name);
        if (found != parentEnvironment.end() && found->second.find('\0') == std::string::npos)
            result[name] = found->second;
    }
    // Coming last, an accepted entry replaces an earlier one, so a PATH given here overrides the
    // fixed PATH. A rejected entry is skipped without an error and the earlier value stands.
    for (const auto& [name, value] : invocationEnvironment)
        if (isAcceptedName(name) && value.find('\0') == std::string::npos)
            result[name] = value;
    return result;
}

std::map<std::string, std::string> sanitizedEnvironment(
    const std::map<std::string, std::string>& invocationEnvironment) {
    std::map<std::string, std::string> parent;
    // Keep these names in step with the other overload's list; a name missing here never reaches
    // it.
    for (const char* name : {"TMPDIR", "TMP", "HOME", "USER", "LOGNAME"})
        if (const char* value = std::getenv(name))
            parent[name] = value;
    return sanitizedEnvironment(invocationEnvironment, parent);
}

}  // namespace velnor
