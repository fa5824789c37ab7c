#pragma once

// Reads one template script file: the template's channel tree with every scripted row, written as
// data and turned into rows by the row builders. Names a script gives by label ("{cast:Design
// lead}", "{first:Design lead}", "{coordinator}", "{name:agency}") are filled in here from the
// cast, the coordinator's roster name and the file's own name table.
//
// The build runs it (template_script_compiler) to compile each script into the program; the
// running program reads no script file (compiled_template_script.h).
//
// The loader refuses a damaged or altered file as a whole: malformed JSON, a missing, mistyped
// or unknown field, an unknown builder or placeholder, a repeated channel or row id, a day offset
// that rises, or clock times that do not rise within a day.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/error.h"
#include "core/services/templates/onboarding_template.h"

namespace velnor {

class TemplateScriptError : public Error {
  public:
    enum class Code { unreadable, malformed, invalidRow, invalidChannel, wrongTemplate };

    TemplateScriptError(Code code, std::string row, std::string detail)
        : Error("templateScriptInvalid", "The template could not be loaded."),
          code_(code),
          row_(std::move(row)),
          detail_(std::move(detail)) {}

    Code scriptCode() const noexcept { return code_; }
    // The row id at fault (or the channel id, or the position where no id could be read);
    // empty when the fault is in the file as a whole.
    const std::string& row() const noexcept { return row_; }
    const std::string& detail() const noexcept { return detail_; }

  private:
    Code code_;
    std::string row_;
    std::string detail_;
};

class TemplateScriptLoader {
  public:
    TemplateScriptLoader() = delete;

    static constexpr std::int64_t formatVersion = 1;
    static constexpr std::size_t maximumFileBytes = 8 * 1024 * 1024;

    // The channel tree of the document, whose "template" must be `templateID`. Within a day the
    // rows' clock times rise, unless the document's "rowOrder" is "story". Throws
    // TemplateScriptError.
    static std::vector<OnboardingChannel> parse(std::string_view json, std::string_view templateID);
    static std::vector<OnboardingChannel> load(const std::filesystem::path& file,
                                               std::string_view templateID);
    // "<resources>/templates/<id>.json".
    static std::filesystem::path scriptPath(const std::filesystem::path& resourcesDirectory,
                                            std::string_view templateID);

    // A clock time the scripts may carry: "H:MM" or "HH:MM" on the 24-hour clock, no leading zero
    // on the hour; minutes since midnight, or nothing.
    static std::optional<int> scriptMinutes(std::string_view clockTime);
};

}  // namespace velnor
