#include "core/services/messaging/inbound_thread_journal.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "core/platform/crypto/sha256.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/regular_file.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

namespace inbound_journal {

namespace {

constexpr std::string_view kInfix = ".journal.";
constexpr std::size_t kCheckDigits = 16;
// Far more than a journal grows to before it is folded into the thread file.
constexpr std::size_t kMaxJournalBytes = std::size_t{256} << 20;

std::string hex(const Sha256Digest& digest, std::size_t digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (std::size_t i = 0; i < digits; ++i)
        out[i] = kDigits[(digest[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF];
    return out;
}

Sha256Digest hashOf(std::string_view bytes) {
    return sha256(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A line's check covers its journal's generation, so the lines a reused journal file held
// before never pass as its own.
std::string checkOf(std::uint64_t generation, std::string_view payload) {
    Sha256 hasher;
    const std::string prefix = std::to_string(generation) + '\n';
    hasher.update(ByteView(reinterpret_cast<const std::uint8_t*>(prefix.data()), prefix.size()));
    hasher.update(ByteView(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    return hex(hasher.finish(), kCheckDigits);
}

std::string line(std::uint64_t generation, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + kCheckDigits + 2);
    out += checkOf(generation, payload);
    out += ' ';
    out += payload;
    out += '\n';
    return out;
}

// The payload of one complete line, or nothing when it fails its check.
std::optional<std::string_view> checkedPayload(std::uint64_t generation, std::string_view text) {
    if (text.size() < kCheckDigits + 1 || text[kCheckDigits] != ' ')
        return std::nullopt;
    const auto payload = text.substr(kCheckDigits + 1);
    if (text.substr(0, kCheckDigits) != checkOf(generation, payload))
        return std::nullopt;
    return payload;
}

}  // namespace

std::filesystem::path path(const std::filesystem::path& file, std::uint64_t generation) {
    auto out = file;
    out += std::string(kInfix) + std::to_string(generation);
    return out;
}

std::optional<std::uint64_t> generationOf(const std::filesystem::path& file,
                                          std::string_view name) {
    const std::string prefix = file.filename().string() + std::string(kInfix);
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return std::nullopt;
    const auto digits = name.substr(prefix.size());
    std::uint64_t generation = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), generation);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '0')
        return std::nullopt;
    return generation;
}

std::vector<std::pair<std::uint64_t, std::filesystem::path>> list(
    const std::filesystem::path& file) {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (const auto generation = generationOf(file, it->path().filename().string()))
            out.emplace_back(*generation, it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string digest(std::string_view bytes) {
    return hex(hashOf(bytes), 64);
}

std::string headerLine(std::uint64_t generation, std::string_view base,
                       std::optional<std::string_view> follows) {
    std::string payload = "{\"base\":\"";
    payload += base;
    payload += follows ? "\",\"follows\":\"" + std::string(*follows) + "\"" : "\",\"follows\":null";
    payload += ",\"generation\":" + std::to_string(generation) + "}";
    return line(generation, payload);
}

std::string recordLine(std::uint64_t generation, const StoredInboundThreads& turns) {
    return line(generation, encodeInboundThreads(turns));
}

}  // namespace inbound_journal

namespace {

struct ParsedJournal {
    InboundThreadFiles::Journal* entry = nullptr;
    std::string base;
    std::optional<std::string> follows;
    std::string text;
    std::vector<std::string_view> records;
};

bool isDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The header's fields, or nothing when it is not a header of generation `generation`.
bool readHeader(std::string_view payload, std::uint64_t generation, ParsedJournal& out) {
    try {
        const JsonDocument document = JsonDocument::parse(payload);
        const JsonValue header = requireObject(document.root());
        const auto base = header.find("base");
        const auto follows = header.find("follows");
        const auto stamp = header.find("generation");
        if (!base || !base->isString() || !isDigest(base->stringValue()) || !follows ||
            !(follows->isNull() || (follows->isString() && isDigest(follows->stringValue()))) ||
            !stamp || stamp->integerValue() < 0 ||
            static_cast<std::uint64_t>(stamp->integerValue()) != generation)
            return false;
        out.base = std::string(base->stringValue());
        if (!follows->isNull())
            out.follows = std::string(follows->stringValue());
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Splits a journal into its checked lines: the header, then the records. The first line that is
// unfinished or fails its check is where the last write ended or was cut short, or where what a
// reused journal file held before begins (its lines were checked with another generation): it
// ends the journal, unless lines that pass follow it, which only damage explains; those are
// applied, and the journal is kept aside. A header failing its check before lines that pass is
// damage too; a journal with neither holds nothing ever acknowledged.
bool parseJournal(ParsedJournal& journal, InboundThreadFiles& out) {
    const std::string_view text = journal.text;
    const std::uint64_t generation = journal.entry->generation;
    const auto name = journal.entry->path.filename().string();
    std::vector<std::optional<std::string_view>> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        lines.push_back(
            inbound_journal::checkedPayload(generation, text.substr(start, end - start)));
        start = end + 1;
    }
    const auto passing = [&](std::size_t from) {
        return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                           [](const auto& line) { return line.has_value(); });
    };
    if (lines.empty())
        return false;
    if (!lines.front() || !readHeader(*lines.front(), generation, journal)) {
        if (passing(1)) {
            journal.entry->damaged = true;
            out.problems.push_back(name + ": the header is damaged; the journal is not applied");
        }
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i]) {
            journal.records.push_back(*lines[i]);
        } else if (passing(i + 1)) {
            journal.entry->damaged = true;
            out.problems.push_back(name + ": line " + std::to_string(i + 1) +
                                   " fails its check and is skipped");
        } else {
            break;
        }
    }
    return true;
}

void apply(const ParsedJournal& journal, std::size_t maxTurns, InboundThreadFiles& out) {
    std::size_t number = 1;
    for (const auto record : journal.records) {
        ++number;
        try {
            for (auto& [chatId, turns] : decodeInboundThreads(record)) {
                auto& list = out.threads[chatId];
                list.insert(list.end(), std::make_move_iterator(turns.begin()),
                            std::make_move_iterator(turns.end()));
                if (list.size() > maxTurns)
                    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(maxTurns));
            }
            ++out.appliedRecords;
        } catch (const DecodingError& e) {
            journal.entry->damaged = true;
            out.problems.push_back(journal.entry->path.filename().string() + ": record " +
                                   std::to_string(number) + " is skipped: " + e.detail());
        }
    }
}

}  // namespace

InboundThreadFiles readInboundThreadFiles(const std::filesystem::path& file, std::size_t maxTurns) {
    InboundThreadFiles out;
    std::optional<std::string> base;
    try {
        const auto text = readRegularFile(file, JsonListFile::kDefaultMaxBytes);
        out.threads = decodeInboundThreads(text);
        base = inbound_journal::digest(text);
    } catch (const RegularFileError& e) {
        if (e.kind() != RegularFileErrorKind::missing)
            out.unreadable = e.detail();
    } catch (const DecodingError& e) {
        out.unreadable = e.detail();
    }

    for (auto& [generation, path] : inbound_journal::list(file))
        out.journals.push_back({std::move(path), generation, out.unreadable.has_value()});
    if (out.unreadable)
        return out;

    std::vector<ParsedJournal> parsed;
    for (auto& journal : out.journals) {
        ParsedJournal one;
        one.entry = &journal;
        try {
            one.text = readRegularFile(journal.path, inbound_journal::kMaxJournalBytes);
        } catch (const RegularFileError& e) {
            if (e.kind() != RegularFileErrorKind::missing) {
                journal.damaged = true;
                out.problems.push_back(journal.path.filename().string() + ": " + e.detail());
            }
            continue;
        }
        if (parseJournal(one, out))
            parsed.push_back(std::move(one));
    }

    // The newest journal begun on the thread file as it is, then those that follow it.
    const ParsedJournal* current = nullptr;
    if (base)
        for (const auto& journal : parsed)
            if (journal.base == *base)
                current = &journal;
    while (current) {
        apply(*current, maxTurns, out);
        const ParsedJournal* next = nullptr;
        for (const auto& journal : parsed)
            if (journal.entry->generation > current->entry->generation &&
                journal.follows == current->base) {
                next = &journal;
                break;
            }
        current = next;
    }
    return out;
}

}  // namespace velnor
