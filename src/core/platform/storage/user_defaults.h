#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class UserDefaultsErrorKind {
    // The suite's file exists but could not be read; writing is refused so it is not overwritten.
    unreadable,
    // The change could not be saved to disk. It stays in effect for this run.
    writeFailed,
    // The value cannot be stored as JSON (a string that is not UTF-8).
    invalidValue,
};

constexpr auto enumNames(UserDefaultsErrorKind) {
    return std::array{
        std::pair{UserDefaultsErrorKind::unreadable, "unreadable"},
        std::pair{UserDefaultsErrorKind::writeFailed, "writeFailed"},
        std::pair{UserDefaultsErrorKind::invalidValue, "invalidValue"},
    };
}

class UserDefaultsError : public Error {
  public:
    UserDefaultsError(UserDefaultsErrorKind kind, std::string detail);
    UserDefaultsErrorKind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }

  private:
    UserDefaultsErrorKind kind_;
    std::string detail_;
};

// A suite of small preferences: keys to JSON values. Safe to share between threads.
class UserDefaults {
  public:
    virtual ~UserDefaults() = default;

    virtual std::optional<Json> value(std::string_view key) const = 0;
    // Whether `key` holds a value, without copying it.
    virtual bool contains(std::string_view key) const { return value(key).has_value(); }
    // Stores `value` under `key`; a null value removes the key. Throws UserDefaultsError.
    virtual void setValue(std::string_view key, Json value) = 0;
    // Removing an absent key does nothing. Throws UserDefaultsError.
    virtual void removeValue(std::string_view key) = 0;

    // Typed reads: nullopt when the key is absent or holds a value of another type.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    // Data is stored as standard Base64 text. A suite may decode it from the text it holds
    // instead of a copy: a saved workspace is megabytes of it. The bytes come with
    // kJsonReadPadding of room behind them, so that a saved document is read where it lies.
    virtual std::optional<Bytes> data(std::string_view key) const;

    void setString(std::string_view key, std::string_view value) { setValue(key, Json(value)); }
    void setBoolean(std::string_view key, bool value) { setValue(key, Json(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setValue(key, Json(value)); }
    void setData(std::string_view key, ByteView value);

    // Keeps the value under `key` whole in a file of its own beside the suite's file,
    // "<suite>.<name>.corrupt-<n>.json" (the first n free; the value's JSON text), and then
    // removes it from the suite: a damaged value of megabytes neither rides along in every later
    // write of the suite nor is lost to one. `name` is a plain file name, like a suite's. Returns
    // that file; nullopt when the key holds nothing, and for a suite without a file of its own,
    // which keeps nothing aside and changes nothing. Throws UserDefaultsError when the value
    // could not be kept; it then stays under the key. Slow for a large value: not for the main
    // thread.
    virtual std::optional<std::filesystem::path> keepValueAside(std::string_view key,
                                                                std::string_view name);

  protected:
    // Throws UserDefaultsError(invalidValue) for a value that cannot be written as JSON text (a
    // string that is not UTF-8), so such a value never enters a suite.
    static void requireStorable(const Json& value);
};

class InMemoryUserDefaults final : public UserDefaults {
  public:
    std::optional<Json> value(std::string_view key) const override;
    void setValue(std::string_view key, Json value) override;
    void removeValue(std::string_view key) override;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Json, std::less<>> values_;
};

}  // namespace velnor
