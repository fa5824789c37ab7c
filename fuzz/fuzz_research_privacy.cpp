// Any text may be classified by the research privacy filter, in either form: a finding or none,
// never a throw, and the stage is always one of the two the tests produce.
#include <cstdint>
#include <string_view>

#include "core/services/research/research_privacy_detector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ResearchWorkspaceIdentifiers identifiers({"acme"});
    for (const auto form :
         {ResearchPrivacyDetector::Form::freeText, ResearchPrivacyDetector::Form::url}) {
        const auto finding = ResearchPrivacyDetector::classify(text, form, identifiers);
        if (finding && finding->stage == ResearchDetectorStage::deploymentScoped)
            __builtin_trap();
    }
    return 0;
}
