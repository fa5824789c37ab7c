/*
 * Searches channel trees depth first by exact id. The pointers handed out refer to nodes inside
 * the tree, not copies, so they last only while its vectors stay unchanged.
 */
#include "core/services/templates/onboarding_template.h"

namespace velnor {

namespace {
void appendFlattened(const OnboardingChannel& node, std::vector<const OnboardingChannel*>& out) {
    out.push_back(&node);
    for (const auto& child : node.children)
        appendFlattened(child, out);
}
}  // namespace

std::vector<const OnboardingChannel*> OnboardingChannel::flattened() const {
    std::vector<const OnboardingChannel*> out;
    appendFlattened(*this, out);
    return out;
}

const OnboardingChannel* OnboardingTemplate::channel(std::string_view wanted) const {
    for (const auto& top : channels)
        for (const auto* node : top.flattened())
            if (node->id == wanted)
                return node;
    // isAdoptable relies on this null for a default id without a node.
    return nullptr;
}

}  // namespace velnor
