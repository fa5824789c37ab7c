#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/text/text.h"
#include "local_execution/security/output_redactor.h"

// The first line is the secret, the rest the tool's output. Whatever the output, an exact secret
// never survives redaction, the result is valid UTF-8 without control bytes, and the digest is
// that of the raw bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lf = input.find('\n');
    std::string secret(input.substr(0, lf == std::string_view::npos ? 0 : lf));
    const std::string_view raw = lf == std::string_view::npos ? input : input.substr(lf + 1);

    const OutputRedactor redactor{{secret}, std::nullopt, 1 << 20};
    const SafeText safe = redactor.redact(raw);
    if (safe.digest != sha256Hex(raw) || !text::isValidUtf8(safe.value))
        __builtin_trap();
    for (unsigned char c : safe.value)
        if (c < 0x20 && c != '\t' && c != '\n')
            __builtin_trap();
    // A secret of letters and digits cannot be rebuilt from the markers around it.
    bool plain = secret.size() >= 8;
    for (unsigned char c : secret)
        plain =
            plain && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    for (std::string_view marker : {"[redacted]", "[grant-root]", "[path]"})
        plain = plain && marker.find(secret) == std::string_view::npos;
    if (plain && safe.value.find(secret) != std::string::npos)
        __builtin_trap();
    return 0;
}
