/*
 * Builds attachment records from URLs, derives their extension and icon, and converts them to and
 * from JSON. The URL helpers share one splitter that cuts text into views without copying; percent
 * escapes are decoded only after the cut. Creating a record standardizes the URL first, then asks
 * the file system about it, and fills in whatever the caller left out. The JSON writers share one
 * field list and the readers another, so a new field goes into both lists and into the hash.
 */
#include "core/models/workspace_attachment.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "core/models/model_json.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace url_text {
namespace {

// Plain range tests do not depend on the locale and accept negative char values, for which
// std::isalpha is undefined.
bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
// Gives 0 to 15, or -1 for a character that is not a hex digit; callers test for that before doing
// arithmetic with the result.
int hexValue(char c) {
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The members are views into the text given to split(), so a Parts must not outlive that text.
struct Parts {
    std::string_view scheme;     // without ":"; empty for a relative reference
    std::string_view authority;  // without "//"
    bool hasAuthority = false;
    std::string_view path;
    std::string_view suffix;  // "?query#fragment" as it stood
};

Parts split(std::string_view text) {
    Parts parts;
    // Two scans for one character each: find_first_of("?#") would test each byte against the set.
    const auto suffixAt = std::min(text.find('?'), text.find('#'));
    // npos is the largest value of its type, so the minimum is the earlier of the two marks, and
    // npos only when both are absent.
    if (suffixAt != std::string_view::npos) {
        parts.suffix = text.substr(suffixAt);
        text = text.substr(0, suffixAt);
    }
    const auto colon = text.find(':');
    // A scheme starts with a letter, so "1a:b" is all path. Testing colon > 0 first also
    // guarantees that text[0] exists.
    if (colon != std::string_view::npos && colon > 0 && isAsciiAlpha(text[0])) {
        bool schemeChars = true;
        for (char c : text.substr(0, colon))
            schemeChars = schemeChars &&
                          (isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.');
        if (schemeChars) {
            parts.scheme = text.substr(0, colon);
            text = text.substr(colon + 1);
        }
    }
    if (text.starts_with("//")) {
        text = text.substr(2);
        const auto slash = text.find('/');
        parts.hasAuthority = true;
        parts.authority = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

bool isFileScheme(std::string_view scheme) {
    return text::equalsIgnoringAsciiCase(scheme, "file");
}

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". A "%" without two hex digits
// after it is copied as it stands. The result is raw bytes and need not be valid UTF-8.
std::string percentDecoded(std::string_view text) {
    if (text.find('%') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Removes "." and ".." segments as RFC 3986's remove_dot_segments does for an absolute path.
std::string removeDotSegments(std::string_view path) {
    // Used as a stack: an ordinary segment is pushed and ".." pops one. "/a/./b/../c" keeps a,
    // pushes b, pops it, pushes c and gives "/a/c". Empty segments are kept too, so "/a//b" is
    // unchanged.
    std::vector<std::string_view> kept;
    const bool absolute = path.starts_with('/');
    bool trailingSlash = false;
    std::size_t start = absolute ? 1 : 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto segment = path.substr(start, end - start);
        const bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            // With nothing left to pop, ".." is dropped, so "/../x" gives "/x".
            if (!kept.empty())
                kept.pop_back();
            // A final "." or ".." names a directory, so the result ends in a slash: "/a/b/.."
            // gives "/a/".
            trailingSlash = last;
        } else {
            kept.push_back(segment);
            trailingSlash = false;
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '/';
        out += kept[i];
    }
    if (trailingSlash && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

}  // namespace

// Checks characters and escapes only, not structure: "abc" passes, while empty text, a space, a
// non-ASCII byte or a cut-off escape such as "a%2" fails.
bool isValid(std::string_view text) {
    if (text.empty())
        return false;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // The length test comes first so that the two digit reads stay inside the text.
            if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
                return false;
            i += 2;
        } else if (!isAsciiAlpha(c) && !isAsciiDigit(c) &&
                   kAllowed.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Only file URLs are rewritten; other text comes back unchanged. The scheme's case, the authority,
// the escapes and the suffix are kept as written.
std::string standardized(std::string_view text) {
    const Parts parts = split(text);
    if (!isFileScheme(parts.scheme))
        return std::string(text);
    std::string out(parts.scheme);
    out += ':';
    if (parts.hasAuthority) {
        out += "//";
        out += parts.authority;
    }
    out += removeDotSegments(parts.path);
    out += parts.suffix;
    return out;
}

// The query and fragment are left out, and escapes are decoded because the file system expects the
// real name.
std::optional<std::string> filePath(std::string_view text) {
    const Parts parts = split(text);
    if (!isFileScheme(parts.scheme) || parts.path.empty())
        return std::nullopt;
    return percentDecoded(parts.path);
}

std::string lastPathComponent(std::string_view text) {
    std::string_view path = split(text).path;
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    const auto slash = path.rfind('/');
    return percentDecoded(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace url_text

// Values the caller passes win over what the file system reports, and an empty name counts as
// passed. For file URLs this makes a blocking stat call even when kind and size are both given.
WorkspaceAttachment WorkspaceAttachment::make(Uuid id, std::string url,
                                              std::optional<std::string> name,
                                              std::optional<Kind> kind,
                                              std::optional<std::int64_t> byteCount,
                                              Timestamp addedAt) {
    std::string standardUrl = url_text::standardized(url);

    // One question to the file system for both values; any failure leaves both unknown.
    std::optional<bool> isDirectory;
    std::optional<std::int64_t> fileSize;
    if (const auto path = url_text::filePath(standardUrl)) {
        struct stat info {};
        // stat follows symbolic links, so a link to a folder counts as a folder. Only regular
        // files get a size.
        if (::stat(path->c_str(), &info) == 0) {
            isDirectory = S_ISDIR(info.st_mode);
            if (S_ISREG(info.st_mode))
                fileSize = static_cast<std::int64_t>(info.st_size);
        }
    }

    WorkspaceAttachment attachment;
    attachment.id = id;
    attachment.name = name ? std::move(*name) : url_text::lastPathComponent(standardUrl);
    // An unknown type, as for a web URL or a file that does not exist, falls back to file.
    attachment.kind = kind ? *kind : (isDirectory.value_or(false) ? Kind::folder : Kind::file);
    attachment.byteCount = byteCount ? byteCount : fileSize;
    attachment.addedAt = addedAt;
    // Moved last, because the default name above is still read from standardUrl.
    attachment.url = std::move(standardUrl);
    return attachment;
}

// Taken from the URL, not from the display name. "a.tar.gz" gives "gz", ".gitignore" gives
// "gitignore", and a component without a dot gives empty text.
std::string WorkspaceAttachment::fileExtension() const {
    const std::string last = url_text::lastPathComponent(url);
    const auto dot = last.rfind('.');
    if (dot == std::string::npos)
        return {};
    return text::lowercased(std::string_view(last).substr(dot + 1));
}

// The returned views are of string literals, so they outlive the attachment.
std::string_view WorkspaceAttachment::symbolName() const {
    if (kind == Kind::folder)
        return "folder.fill";
    // The extension as it stands in the URL, compared without regard to case: no text is made
    // for the thousands of rows a list asks for. A last component with an escape is decoded first.
    std::string_view path = url_text::split(url).path;
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    std::string_view last = path.substr(path.rfind('/') + 1);  // npos + 1 == 0: all of it
    // Declared outside the branch because `last` may view it until the extension has been
    // compared.
    std::string decoded;
    if (last.find('%') != std::string_view::npos) {
        decoded = url_text::lastPathComponent(url);
        last = decoded;
    }
    const auto dot = last.rfind('.');
    const std::string_view found =
        dot == std::string_view::npos ? std::string_view{} : last.substr(dot + 1);
    // Every known extension has at most four letters: a longer one is lower-cased no further.
    char lowered[4];
    // This guard keeps the loop below inside the four-byte buffer. Supporting a longer extension
    // means enlarging `lowered` as well as adding it to a list.
    if (found.empty() || found.size() > sizeof lowered)
        return "doc.fill";
    for (std::size_t i = 0; i < found.size(); ++i)
        lowered[i] = text::asciiLower(found[i]);
    // Length is given explicitly because the buffer has no terminating null.
    const std::string_view ext(lowered, found.size());
    auto oneOf = [ext](std::initializer_list<std::string_view> list) {
        for (auto e : list)
            if (ext == e)
                return true;
        return false;
    };
    if (oneOf({"png", "jpg", "jpeg", "heic", "gif", "webp"}))
        return "photo";
    if (oneOf({"pdf"}))
        return "doc.richtext.fill";
    if (oneOf({"mov", "mp4", "m4v"}))
        return "film.fill";
    if (oneOf({"mp3", "wav", "m4a"}))
        return "waveform";
    if (oneOf({"zip", "gz", "tar"}))
        return "archivebox.fill";
    return "doc.fill";
}

std::string WorkspaceAttachment::systemImageName() const {
    return std::string(symbolName());
}

// Covers the six fields that encodeFields writes. Equal records must hash alike, so a field that
// equality ignores must not be added here.
std::size_t WorkspaceAttachment::hashValue() const {
    Hasher h;
    h.combine(id).combine(url).combine(name).combine(kind).combine(byteCount).combine(addedAt);
    return h.value();
}

namespace {

// A template over the sink, so the DOM and streaming writers produce the same keys from one list.
template <typename Sink>
void encodeFields(Sink& s, const WorkspaceAttachment& m) {
    s.field("id", m.id);
    s.field("url", m.url);
    s.field("name", m.name);
    s.field("kind", m.kind);
    s.optionalField("byteCount", m.byteCount);
    s.date("addedAt", m.addedAt);
}

template <typename Fields>
void decodeFields(Fields& f, WorkspaceAttachment& m) {
    f.required("id", m.id);
    f.required("url", m.url);
    // Must follow the read of "url", since it tests the decoded text. The URL is kept as stored
    // and is not standardized again.
    f.check([&m] {
        if (!url_text::isValid(m.url))
            throw DecodingError("url: not a URL");
    });
    f.required("name", m.name);
    f.required("kind", m.kind);
    f.optional("byteCount", m.byteCount);
    f.date("addedAt", m.addedAt);
}

// A function template cannot itself be passed as an argument; this generic lambda wraps it, so all
// three readers apply the same fields and the same URL check.
constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const WorkspaceAttachment& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceAttachment& value) {
    model_json::readObject(j, "attachment", value, kDecode);
}

void writeJson(JsonWriter& w, const WorkspaceAttachment& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceAttachment& value) {
    model_json::readObject(j, "attachment", value, kDecode);
}

void readJson(JsonStreamValue& j, WorkspaceAttachment& value) {
    model_json::readObject(j, "attachment", value, kDecode);
}

}  // namespace velnor
