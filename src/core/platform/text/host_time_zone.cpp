#include "core/platform/text/host_time_zone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace velnor {

std::string hostTimeZoneID() {
    // detectHostTimeZone reads the host afresh; the default zone is fixed at first use.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out.empty() ? std::string("Etc/Unknown") : out;
}

void followHostTimeZone() {
    if (auto* zone = icu::TimeZone::detectHostTimeZone())
        icu::TimeZone::adoptDefault(zone);
}

}  // namespace velnor
