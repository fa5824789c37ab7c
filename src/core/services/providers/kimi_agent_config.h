#pragma once

// The model settings record lives with the provider records; this header keeps the agents' include
// path working.

#include "core/services/providers/agent_messaging.h"
