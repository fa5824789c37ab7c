/*
 * Implements typed access on top of a suite's JSON values, and a suite that holds them in a map.
 * The typed reads call the virtual value() and test the JSON type before converting, and setData
 * goes through setValue, so a derived suite supplies storage and locking while the helpers hold no
 * state.
 */
#include "core/platform/storage/user_defaults.h"

#include <limits>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_document.h"

namespace velnor {

namespace {

const char* userMessageFor(UserDefaultsErrorKind kind) {
    switch (kind) {
        case UserDefaultsErrorKind::unreadable:
            return "Your settings could not be read.";
        case UserDefaultsErrorKind::writeFailed:
            break;
        case UserDefaultsErrorKind::invalidValue:
            return "The setting could not be stored.";
    }
    return "Your settings could not be saved.";
}

}  // namespace

UserDefaultsError::UserDefaultsError(UserDefaultsErrorKind kind, std::string detail)
    : Error(std::string(enumName(kind)), userMessageFor(kind)),
      kind_(kind),
      detail_(std::move(detail)) {}

// Fails early for values that could not be written (JSON text must be UTF-8), so a bad value
// never enters the suite.
void UserDefaults::requireStorable(const Json& value) {
    // dump() throws on a string that is not valid UTF-8. Its text is discarded, so the check costs
    // one full serialisation of the value.
    try {
        (void)value.dump();
    } catch (const nlohmann::json::exception& e) {
        throw UserDefaultsError(UserDefaultsErrorKind::invalidValue, e.what());
    }
}

// ---- typed helpers ----------------------------------------------------------------------------

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
    auto v = value(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    auto v = value(key);
    if (!v)
        return std::nullopt;
    // Unsigned numbers are tested first because is_number_integer() is true for them as well.
    // 9223372036854775807 is returned, while 9223372036854775808 does not fit and gives nullopt. A
    // floating-point 3.0 matches neither test.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<Bytes> UserDefaults::data(std::string_view key) const {
    auto text = string(key);
    if (!text)
        return std::nullopt;
    return base64Decode(*text, kJsonReadPadding);
}

void UserDefaults::setData(std::string_view key, ByteView value) {
    setValue(key, Json(base64Encode(value)));
}

std::optional<std::filesystem::path> UserDefaults::keepValueAside(std::string_view,
                                                                  std::string_view) {
    return std::nullopt;
}

// ---- in memory --------------------------------------------------------------------------------

std::optional<Json> InMemoryUserDefaults::value(std::string_view key) const {
    // The value is copied out under the lock, so later writes do not touch what the caller holds.
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void InMemoryUserDefaults::setValue(std::string_view key, Json value) {
    // This must come before the lock: removeValue locks the same mutex, and a std::mutex cannot be
    // locked twice by one thread.
    if (value.is_null())
        return removeValue(key);
    // Checked before locking, so a refused value leaves the old one in place and serialising a
    // large one does not hold up other threads.
    requireStorable(value);
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void InMemoryUserDefaults::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end())
        values_.erase(it);
}

}  // namespace velnor
