#pragma once

// The whole workspace store as Qt code includes it, for the composition root and the few view
// models not yet on a narrow interface of it. It may come before or after any Qt header.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
