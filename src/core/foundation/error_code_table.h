#pragma once

// The table of an error-code enumeration: for each code its case name (the stable
// `Error::code()`), its wire name where the backend sends one, and the sentence a person may be
// shown. Each error class writes its table once, in the enumeration's order, and checks that order
// at compile time; the lookups are shared:
//
//   constexpr auto kCodes = errorCodeTable<Code>({
//       {Code::offline, "offline", "OFFLINE", "You're offline."},
//       ...
//   });
//   static_assert(kCodes.inDeclarationOrder());

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velnor {

template <typename Code>
struct ErrorCodeRow {
    Code code{};
    std::string_view name;
    std::string_view wire;  // empty where the code never travels
    std::string_view message;
};

template <typename Code, std::size_t N>
class ErrorCodeTable {
  public:
    constexpr explicit ErrorCodeTable(const ErrorCodeRow<Code> (&rows)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            rows_[i] = rows[i];
    }

    // The rows are the codes 0, 1, 2, ... of the enumeration, each once.
    constexpr bool inDeclarationOrder() const {
        for (std::size_t i = 0; i < N; ++i)
            if (static_cast<std::size_t>(rows_[i].code) != i)
                return false;
        return true;
    }

    constexpr const ErrorCodeRow<Code>& operator[](Code code) const {
        for (const auto& row : rows_)
            if (row.code == code)
                return row;
        return rows_.back();
    }

    // Exact and case-sensitive; nothing for any other text.
    constexpr std::optional<Code> fromWire(std::string_view wire) const {
        if (wire.empty())
            return std::nullopt;
        for (const auto& row : rows_)
            if (row.wire == wire)
                return row.code;
        return std::nullopt;
    }

    constexpr std::array<Code, N> codes() const {
        std::array<Code, N> codes{};
        for (std::size_t i = 0; i < N; ++i)
            codes[i] = rows_[i].code;
        return codes;
    }

  private:
    std::array<ErrorCodeRow<Code>, N> rows_{};
};

template <typename Code, std::size_t N>
constexpr ErrorCodeTable<Code, N> errorCodeTable(const ErrorCodeRow<Code> (&rows)[N]) {
    return ErrorCodeTable<Code, N>(rows);
}

}  // namespace velnor
