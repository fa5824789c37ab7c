#pragma once

// The spoken words of a channel's identity mark, in the user's language: the mark's label and a
// row's announcement with that label after the row's own words. The English texts are the keys;
// a name or an emoji's meaning is put in as it is, untranslated.

#include <QString>

#define VELNOR_CORE_HEADER "core/models/channel_identity_resolution.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor::channel_mark_label {

// What the mark says of itself (a subject's name only when the caller looked it up).
QString label(const ChannelIdentity& identity);

// `base`, then ", " and the mark's label for an emoji, direct-member or agent identity; `base`
// alone for a system or fallback identity.
QString announcement(const QString& base, const ChannelIdentity& identity);

}  // namespace velnor::channel_mark_label
