#include "local_execution/security/output_redactor.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "core/platform/crypto/sha256.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::string_view kGrantRoot = "[grant-root]";
constexpr std::string_view kPathMarker = "$1[path]";

// Credential shapes, in the order they are applied. The vendor key rules take the published
// formats, which carry "-" and "_" after the prefix ("sk-ant-api03-...", "sk-proj-...").
const std::array<text::Regex, 5>& credentialPatterns() {
    static const std::array<text::Regex, 5> patterns{
        text::Regex::compileOrDie(R"(sk-[A-Za-z0-9_-]{12,})"),
        text::Regex::compileOrDie(R"(Bearer\s+[A-Za-z0-9._~+/-]{8,})"),
        text::Regex::compileOrDie(R"(eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})"),
        text::Regex::compileOrDie(
            R"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z0-9 ]*PRIVATE KEY-----)"),
        text::Regex::compileOrDie(R"(sb_secret_[A-Za-z0-9_-]{8,})"),
    };
    return patterns;
}

// Home folders, the temporary folders and the per-user runtime folder, wherever a path starts
// (start of text, after white space or a quote).
const text::Regex& personalPathPattern() {
    static const text::Regex pattern = text::Regex::compileOrDie(
        R"((^|[\s'"])(/Users/|/home/|/root/|/private/|/var/folders/|/tmp/|/var/tmp/|/dev/shm/|/run/user/)[^\s'"]+)");
    return pattern;
}

std::string replaceLiteral(std::string_view text, std::string_view needle,
                           std::string_view replacement) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + needle.size();
    }
    if (from == 0)
        return std::string(text);
    out.append(text.substr(from));
    return out;
}

bool isFinalByte(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}

// Regular expressions are costly over a whole megabyte of output, and none of these patterns can
// match without its literal anchor nor reach past the line where its match ends. So each runs
// only over the lines around its anchors: from the start of the anchor's line through the end of
// the line where a match could end (past white space after the anchor, for "Bearer"; through the
// nearest private-key end marker, for a key block).
struct Window {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::size_t lineStart(std::string_view text, std::size_t at) {
    const auto lf = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

std::size_t lineEnd(std::string_view text, std::size_t at) {
    const auto lf = text.find('\n', at);
    return lf == std::string_view::npos ? text.size() : lf;
}

// Whether an end marker of a private-key block ("-----END <TYPE> PRIVATE KEY-----") starts at `at`.
bool isPrivateKeyEnd(std::string_view text, std::size_t at) {
    constexpr std::string_view kEnd = "-----END ";
    constexpr std::string_view kTail = "PRIVATE KEY";
    if (text.substr(at, kEnd.size()) != kEnd)
        return false;
    std::size_t i = at + kEnd.size();
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') ||
                               (text[i] >= '0' && text[i] <= '9') || text[i] == ' '))
        ++i;
    const std::string_view type = text.substr(at + kEnd.size(), i - at - kEnd.size());
    return type.ends_with(kTail) && text.substr(i, 5) == "-----";
}

// A key block runs to the nearest private-key end marker, whatever other blocks' end markers
// come before it (a certificate's, say), so its window must reach that far.
std::vector<Window> privateKeyWindows(std::string_view text) {
    std::vector<std::size_t> ends;
    for (auto at = text.find("-----END "); at != std::string_view::npos;
         at = text.find("-----END ", at + 1))
        if (isPrivateKeyEnd(text, at))
            ends.push_back(at);
    std::vector<Window> windows;
    if (ends.empty())
        return windows;
    for (auto at = text.find("-----BEGIN "); at != std::string_view::npos;
         at = text.find("-----BEGIN ", at + 1)) {
        const auto end = std::lower_bound(ends.begin(), ends.end(), at);
        if (end == ends.end())
            break;
        const Window w{lineStart(text, at), lineEnd(text, *end)};
        if (!windows.empty() && w.begin <= windows.back().end)
            windows.back().end = std::max(windows.back().end, w.end);
        else
            windows.push_back(w);
    }
    return windows;
}

std::vector<Window> windowsAround(std::string_view text,
                                  std::initializer_list<std::string_view> anchors) {
    std::vector<Window> windows;
    for (auto anchor : anchors) {
        for (auto at = text.find(anchor); at != std::string_view::npos;
             at = text.find(anchor, at + 1)) {
            std::size_t reach = at + anchor.size();
            // White space may carry a match onto later lines; bytes of other scripts' spaces
            // count too.
            while (reach < text.size() &&
                   (text[reach] == ' ' || text[reach] == '\t' || text[reach] == '\n' ||
                    text[reach] == '\f' || text[reach] == '\v' ||
                    static_cast<unsigned char>(text[reach]) >= 0x80))
                ++reach;
            windows.push_back({lineStart(text, at), lineEnd(text, reach)});
        }
    }
    std::sort(windows.begin(), windows.end(),
              [](const Window& a, const Window& b) { return a.begin < b.begin; });
    std::vector<Window> merged;
    for (const auto& w : windows) {
        if (!merged.empty() && w.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, w.end);
        else
            merged.push_back(w);
    }
    return merged;
}

std::string replaceInWindows(const std::string& text, const std::vector<Window>& windows,
                             const text::Regex& pattern, std::string_view replacement) {
    if (windows.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& w : windows) {
        out.append(text, copied, w.begin - copied);
        out += pattern.replaceAll(std::string_view(text).substr(w.begin, w.end - w.begin),
                                  replacement);
        copied = w.end;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto digest = sha256(asBytes(bytes));
    std::string out;
    out.reserve(64);
    for (auto b : digest) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

RedactedError::RedactedError(std::string code_, std::string_view raw)
    : code(std::move(code_)), digest(sha256Hex(raw)) {}

std::string RedactedError::description() const {
    return code + " digest=" + digest;
}

std::string OutputRedactor::stripControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != 0x1B) {
            if (c >= 0x20 || c == '\t' || c == '\n')
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // An escape sequence: a control sequence through its final byte, any other through its
        // first byte in 0x40-0x7E; to the end of the text when unterminated.
        ++i;
        if (i >= n)
            break;
        const auto kind = static_cast<unsigned char>(text[i]);
        if (kind == '[') {
            // CSI: parameter and intermediate bytes, then one final byte.
            ++i;
            while (i < n && !isFinalByte(static_cast<unsigned char>(text[i])))
                ++i;
            if (i < n)
                ++i;
        } else {
            while (i < n && !isFinalByte(static_cast<unsigned char>(text[i])))
                ++i;
            if (i < n)
                ++i;
        }
    }
    return out;
}

SafeText OutputRedactor::redact(std::string_view raw) const {
    SafeText result;
    result.digest = sha256Hex(raw);
    // Without a root, a NUL stands in for it: a path and a NUL together mark local output.
    const std::string_view rootMark =
        rootPath && !rootPath->empty() ? std::string_view(*rootPath) : std::string_view("\0", 1);
    result.localOnly = raw.find('/') != std::string_view::npos &&
                       raw.find(rootMark) != std::string_view::npos;

    std::string work = stripControls(raw);
    // Secrets are matched on the bytes, before bad UTF-8 is repaired, so that the repair can
    // neither hide a secret nor be cut in half by a replacement.
    for (const auto& secret : exactSecrets) {
        if (secret.empty())
            continue;
        work = replaceLiteral(work, secret, kRedacted);
        // A secret holding control characters would otherwise survive in its stripped form.
        const std::string stripped = stripControls(secret);
        if (!stripped.empty() && stripped != secret)
            work = replaceLiteral(work, stripped, kRedacted);
    }
    if (!text::isValidUtf8(work))
        work = text::fromCodePoints(text::toCodePoints(work));
    const auto& patterns = credentialPatterns();
    work = replaceInWindows(work, windowsAround(work, {"sk-"}), patterns[0], kRedacted);
    work = replaceInWindows(work, windowsAround(work, {"Bearer"}), patterns[1], kRedacted);
    work = replaceInWindows(work, windowsAround(work, {"eyJ"}), patterns[2], kRedacted);
    work = replaceInWindows(work, privateKeyWindows(work), patterns[3], kRedacted);
    work = replaceInWindows(work, windowsAround(work, {"sb_secret_"}), patterns[4], kRedacted);
    if (rootPath && !rootPath->empty())
        work = replaceLiteral(work, *rootPath, kGrantRoot);
    work = replaceInWindows(
        work,
        windowsAround(work, {"/Users/", "/home/", "/root/", "/private/", "/var/folders/", "/tmp/",
                             "/var/tmp/", "/dev/shm/", "/run/user/"}),
        personalPathPattern(), kPathMarker);

    // Graphemes never outnumber bytes, so short text needs no counting; and with controls gone,
    // every ASCII byte is a character of its own.
    if (work.size() > maxChars) {
        const bool ascii = std::all_of(work.begin(), work.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::size_t count = ascii ? work.size() : text::graphemeCount(work);
        if (count > maxChars) {
            result.truncated = true;
            result.omittedBytes = count - maxChars;
            work = ascii ? work.substr(0, maxChars) : text::prefixGraphemes(work, maxChars);
        }
    }
    result.value = std::move(work);
    return result;
}

SafeEvent OutputRedactor::safeEvent(std::string eventId, std::string type, std::int64_t sequence,
                                    std::string safeCode, std::string_view raw) const {
    SafeText safe = redact(raw);
    return SafeEvent{std::move(eventId),    std::move(type),       sequence,
                     std::move(safeCode),   std::move(safe.value), safe.truncated,
                     std::move(safe.digest)};
}

}  // namespace velnor
