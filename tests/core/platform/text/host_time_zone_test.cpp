#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/platform/text/host_time_zone.h"

namespace velnor {
namespace {

// Sets TZ for the test and puts back what was there.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
    }
    ~ScopedTimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

  private:
    std::optional<std::string> previous_;
};

TEST(HostTimeZone, FollowsTheHostOnEveryCall) {
    {
        ScopedTimeZone tokyo("Asia/Tokyo");
        EXPECT_EQ(hostTimeZoneID(), "Asia/Tokyo");
    }
    ScopedTimeZone paris("Europe/Paris");
    EXPECT_EQ(hostTimeZoneID(), "Europe/Paris");
}

}  // namespace
}  // namespace velnor
