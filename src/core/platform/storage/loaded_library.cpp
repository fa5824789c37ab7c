/*
 * Wraps the dynamic loader, turning a failed open into null plus a reason.
 */
#include "core/platform/storage/loaded_library.h"

#include <dlfcn.h>

namespace velnor::loaded_library {

void* open(const char* file, std::string& why) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message as it hands it over, so it is called once and the result
        // kept; it may be null.
        const char* reason = dlerror();
        why = reason ? reason : file;
    }
    return handle;
}

void* symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

}  // namespace velnor::loaded_library
