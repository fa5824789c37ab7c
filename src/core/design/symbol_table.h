#pragma once

// The table from every symbol name the views use to an icon file of the bundled icon set. A name
// missing from the table is a fault to be caught by a test, never a blank drawn on screen.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

class SymbolTable {
  public:
    // One line per symbol: the name, a tab, the icon file's path relative to the icon set.
    // Blank lines and lines starting with "#" are skipped. A malformed line, an empty part, a
    // path that climbs out of the set or a name given twice makes the whole table invalid:
    // nothing, with the offending line in `error`.
    static std::optional<SymbolTable> parse(std::string_view text, std::string* error = nullptr);

    std::optional<std::string> iconPath(std::string_view name) const;
    bool contains(std::string_view name) const { return files_.contains(std::string(name)); }
    std::vector<std::string> names() const;
    std::vector<std::string> iconPaths() const;
    std::size_t size() const { return files_.size(); }

  private:
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace velnor
