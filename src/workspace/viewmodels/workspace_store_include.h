#pragma once

// The workspace store, for code that also sees Qt: its records name a field and a feature
// `signals`, which Qt's keyword macro would rewrite, so the store is read with the macro set aside.
// Include it before anything else that includes the store. moc, which reads `signals` as its own
// keyword, never needs to see the store.

#ifndef Q_MOC_RUN
#pragma push_macro("signals")
#undef signals
#include "core/stores/workspace/workspace_store.h"
#pragma pop_macro("signals")
#endif
