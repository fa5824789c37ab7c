// A core header (or a Qt-free one that includes the core) as Qt code includes it: the core names
// fields and enumerators `signals`, `emit` and `slots`, which Qt defines as macros, so they are set
// aside while the header is read; moc, which treats those words as keywords, does not read it. No
// include guard: name the header, then include this, once per header.
//
//     #define VELNOR_CORE_HEADER "core/stores/workspace/workspace_sidebar_store.h"
//     #include "workspace/viewmodels/common/core_header_access.h"

#ifndef VELNOR_CORE_HEADER
#error "name the core header in VELNOR_CORE_HEADER first"
#endif

#ifndef Q_MOC_RUN
#pragma push_macro("signals")
#pragma push_macro("slots")
#pragma push_macro("emit")
#undef signals
#undef slots
#undef emit
#include VELNOR_CORE_HEADER
#pragma pop_macro("emit")
#pragma pop_macro("slots")
#pragma pop_macro("signals")
#endif

#undef VELNOR_CORE_HEADER
