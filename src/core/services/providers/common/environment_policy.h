#pragma once

// The providers read the process's data policy from the release-policy subsystem.
#include "core/models/environment_policy.h"
