#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/json/json_stream.h"

namespace {
// Every wrong shape or malformed text is a DecodingError; anything else escaping is a fault.
template <typename Decode>
std::optional<std::vector<velnor::WorkspaceMessage>> decoded(Decode decode) {
    try {
        return decode();
    } catch (const velnor::DecodingError&) {
        return std::nullopt;
    }
}
}  // namespace

// Stored message lists and channel snapshots come from disk and the network.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velnor::WorkspaceMessage;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto direct = decoded([&] { return velnor::decodeWorkspaceMessages(text); });
    const auto throughDocument =
        decoded([&] { return velnor::parseJson(text).get<std::vector<WorkspaceMessage>>(); });
    // The one-pass reader takes only what the strict document takes, and reads the same.
    std::vector<WorkspaceMessage> streamed;
    if (velnor::readJsonStream(text,
                               [&](velnor::JsonStreamValue& root) { readJson(root, streamed); })) {
        const auto strict = decoded([&] {
            const auto document = velnor::JsonDocument::parse(text);
            std::vector<WorkspaceMessage> out;
            decodeJsonValue(document.root(), out);
            return out;
        });
        if (strict != streamed || direct != streamed)
            __builtin_trap();
    }
    // Read where it lies, with bytes behind it that could close it, it reads the same.
    std::string roomy(text);
    roomy.append(64, size % 2 ? ']' : '}');
    const auto inPlace = decoded([&] {
        return velnor::decodeWorkspaceMessages(
            velnor::JsonText(std::string_view(roomy).substr(0, size), roomy.size()));
    });
    if (inPlace != direct)
        __builtin_trap();
    if (direct) {
        // What the strict reader takes, the general one reads the same. (The general one also
        // skips a leading byte-order mark, which the strict one refuses.)
        if (direct != throughDocument)
            __builtin_trap();
        // Whatever loads writes back and loads again unchanged.
        const std::string written = velnor::encodeWorkspaceMessages(*direct);
        if (velnor::decodeWorkspaceMessages(written) != *direct)
            __builtin_trap();
    }
    return 0;
}
