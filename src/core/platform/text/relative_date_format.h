#pragma once

// "5 minutes ago", "in 2 days": how far an instant lies from now, in the largest whole unit that
// fits (seconds under a minute, then minutes, hours, days, weeks, months, years), in the words of
// a locale. One formatter is built per locale and kept; texts are remembered by unit and count,
// so relabelling a long list formats only the distances it has not seen.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

class RelativeDateFormat {
  public:
    enum class Unit { second, minute, hour, day, week, month, year };

    // The distance as a unit and a signed count: negative in the past. Under a second the count
    // is zero either way, and `past` keeps the side: an instant now or a moment ago is "0 seconds
    // ago", never "in 0 seconds".
    struct Distance {
        Unit unit = Unit::second;
        std::int64_t count = 0;
        bool past = false;
        bool operator==(const Distance&) const = default;
        // One number per distance, for tables of texts.
        std::int64_t key() const {
            return (count * 8 + static_cast<std::int64_t>(unit)) * 2 + past;
        }
    };
    static Distance distance(Timestamp at, Timestamp now);

    // In an ICU locale ("en_US"); an unknown one falls back to ICU's root rules.
    explicit RelativeDateFormat(std::string_view locale);
    ~RelativeDateFormat();
    RelativeDateFormat(const RelativeDateFormat&) = delete;
    RelativeDateFormat& operator=(const RelativeDateFormat&) = delete;

    std::string format(Timestamp at, Timestamp now) const;
    std::string format(Distance distance) const;
    const std::string& locale() const { return locale_; }

    // The formatter of the process's default locale, made on first use and rebuilt only when the
    // default locale changed since. Main thread only.
    static const RelativeDateFormat& current();

  private:
    struct Impl;
    std::string locale_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velnor
