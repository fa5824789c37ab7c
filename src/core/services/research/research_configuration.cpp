/*
 * Decides whether a build gets a research runtime and which origin that runtime has. For a
 * production build the data goes from resource file to bounded byte string to property list to
 * field checks, and a failed check gives nullopt. Other builds leave that path at the flavor test
 * and get a configuration from nonProduction instead. Both ways pass through
 * isCanonicalResearchOrigin, with loopback HTTP refused for production and allowed otherwise.
 */
#include "core/services/research/research_configuration.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/platform/http/url.h"
#include "core/platform/storage/property_list.h"
#include "velnor/build_info.h"

namespace velnor {

bool isCanonicalResearchOrigin(std::string_view text, bool allowingLoopbackHTTP) {
    if (text.size() > 2048)
        return false;
    // Plain char may be signed, and then a byte such as 0xC3 is negative and would pass "< 0x80";
    // the cast makes it 195, so it is refused.
    if (!std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    const auto url = Url::parse(text);
    if (!url || !url->host || url->host->empty())
        return false;
    if (url->user || url->password || url->port || url->queryItems || url->fragment)
        return false;
    if (!url->path.empty() && url->path != "/")
        return false;
    // The parser lower-cases the scheme and may normalise the host: judge both as written.
    const auto separator = text.find("://");
    if (separator == std::string_view::npos)
        return false;
    const std::string_view scheme = text.substr(0, separator);
    std::string_view host = text.substr(separator + 3);
    host = host.substr(0, host.find('/'));
    const bool lowerCase =
        std::none_of(host.begin(), host.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (host.empty() || !lowerCase || host.front() == '.' || host.back() == '.' ||
        host.find("..") != std::string_view::npos)
        return false;
    if (scheme == "https")
        return true;
    if (scheme == "http")
        return allowingLoopbackHTTP &&
               (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
    return false;
}

std::string_view ResearchRuntimeConfiguration::approvedProductionOrigin() {
    return build_info::kResearchProductionOrigin;
}

std::optional<ResearchRuntimeConfiguration> ResearchRuntimeConfiguration::nonProduction(
    std::string_view origin) {
    if (!isCanonicalResearchOrigin(origin, true))
        return std::nullopt;
    // The origin is kept as written, so one given with a trailing "/" still has it here.
    return ResearchRuntimeConfiguration{supportedSchemaVersion, "nonproduction",
                                        std::string(origin)};
}

std::optional<ResearchRuntimeConfiguration> ResearchConfigurationResolver::resolveForApplication(
    AuthBuildFlavor flavor, const VelnorResourceResolver& resources) {
    if (flavor != AuthBuildFlavor::production)
        return std::nullopt;
    const auto file = resources.url(ResearchRuntimeConfiguration::resourceName,
                                    ResearchRuntimeConfiguration::resourceExtension);
    if (!file)
        return resolve(std::nullopt);
    // One byte past the cap is enough to know the file is too big.
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return resolve(std::nullopt);
    std::string bytes(ResearchRuntimeConfiguration::maximumResourceBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets eofbit and failbit but not badbit, so an ordinary short
    // read passes. A 300-byte file leaves gcount at 300, and the resize drops the zero padding
    // before parsing; a 10000-byte file gives 8193, which resolve refuses.
    if (in.bad())
        return resolve(std::nullopt);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return resolve(bytes);
}

std::optional<ResearchRuntimeConfiguration> ResearchConfigurationResolver::resolve(
    std::optional<std::string_view> resource, std::string_view approvedOrigin) {
    if (!resource || resource->size() > ResearchRuntimeConfiguration::maximumResourceBytes)
        return std::nullopt;
    try {
        const PropertyListValue root =
            parsePropertyList(*resource, ResearchRuntimeConfiguration::maximumResourceBytes);
        const PropertyListDict* top = root.asDict();
        if (!top)
            return std::nullopt;
        if (top->integer("schemaVersion") != ResearchRuntimeConfiguration::supportedSchemaVersion)
            return std::nullopt;
        const std::string* environment = top->string("environment");
        if (!environment || *environment != "production")
            return std::nullopt;
        const std::string* origin = top->string("runtimeOrigin");
        // Without the empty test, an empty runtimeOrigin would equal the empty approved origin of
        // a build with research off.
        if (!origin || approvedOrigin.empty() || *origin != approvedOrigin)
            return std::nullopt;
        // Equality with the approved origin is not enough: an approved value that is http or not
        // canonical is refused too.
        if (!isCanonicalResearchOrigin(*origin, false))
            return std::nullopt;
        return ResearchRuntimeConfiguration{ResearchRuntimeConfiguration::supportedSchemaVersion,
                                            "production", *origin};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velnor
