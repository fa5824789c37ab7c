/*
 * Parses the text table of symbol names and icon files into a sorted map, then answers lookups and
 * listings from it. parse() handles one line at a time and gives up at the first bad one, so a
 * caller gets a complete table or none. Empty text, or text with only comments, gives a valid
 * empty table.
 */
#include "core/design/symbol_table.h"

#include <set>

namespace velnor {

namespace {

// Tabs are left alone because they separate the fields: "add" followed by a tab and nothing else
// is reported as an empty file, not as a missing tab.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields one last empty piece: "ui/"
    // is rejected, while "ui/add.svg" ends with start past the size.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const auto piece = path.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<SymbolTable> SymbolTable::parse(std::string_view text, std::string* error) {
    SymbolTable table;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // Captures the line number by reference, so the message names the line being read at the time
    // of the call.
    const auto fail = [&](std::string_view why) -> std::optional<SymbolTable> {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + std::string(why);
        return std::nullopt;
    };
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so numbers match the text as an
        // editor shows it.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            return fail("no tab between name and file");
        const auto name = trimmed(line.substr(0, tab));
        const auto path = trimmed(line.substr(tab + 1));
        if (name.empty() || path.empty())
            return fail("an empty name or file");
        if (!isSafeRelativePath(path))
            return fail("a file outside the icon set");
        // emplace leaves an existing entry untouched and returns false, which is how a repeated
        // name is noticed.
        if (!table.files_.emplace(std::string(name), std::string(path)).second)
            return fail("a name given twice");
    }
    return table;
}

std::optional<std::string> SymbolTable::iconPath(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    const auto found = files_.find(name);
    if (found == files_.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> SymbolTable::names() const {
    std::vector<std::string> result;
    for (const auto& [name, path] : files_)
        result.push_back(name);
    return result;
}

// Several names may share one file; the set lists each path once, in sorted order.
std::vector<std::string> SymbolTable::iconPaths() const {
    std::set<std::string> unique;
    for (const auto& [name, path] : files_)
        unique.insert(path);
    return {unique.begin(), unique.end()};
}

}  // namespace velnor
