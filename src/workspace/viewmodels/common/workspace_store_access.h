#pragma once

// The workspace store as Qt code includes it. The core names fields and enumerators `signals`,
// `emit` and `slots`, which Qt defines as macros; they are set aside while the core's headers are
// read, so this header may come before or after any Qt header. moc, which treats those words as
// keywords, does not read the core at all.

#ifndef Q_MOC_RUN
#pragma push_macro("signals")
#pragma push_macro("slots")
#pragma push_macro("emit")
#undef signals
#undef slots
#undef emit
#include "core/stores/workspace/workspace_store.h"
#pragma pop_macro("emit")
#pragma pop_macro("slots")
#pragma pop_macro("signals")
#endif
