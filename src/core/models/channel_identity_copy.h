#pragma once

// What a channel's identity mark shows and says, for every row that names a channel (sidebar,
// search results, new-message destinations): the symbol inside the mark, its spoken label, the
// row's spoken text with that label after the row's own words, and whether a proposed member may
// stand in the mark's place as an avatar. Pure functions of the identity.

#include <optional>
#include <string>
#include <string_view>

#include "core/models/channel_identity_resolution.h"

namespace velnor::channel_identity_copy {

// The symbol name drawn in the mark; empty for an emoji, which is drawn as its glyph.
std::string markSymbol(const ChannelIdentity& identity);

// The mark's spoken label, from the identity's accessibility (a subject's name only when the
// caller looked it up: `ChannelIdentity::withDisplayName`).
std::string markLabel(const ChannelIdentity& identity);

// `base`, then ", " and the mark's label for an emoji, direct-member or agent identity; `base`
// alone for a system or fallback identity.
std::string composedAnnouncement(std::string_view base, const ChannelIdentity& identity);

// A member may take the mark's place only when the identity names that very member (or agent
// installation).
bool isAuthoritativeMember(const ChannelIdentity& identity, const Uuid& memberID);

}  // namespace velnor::channel_identity_copy
