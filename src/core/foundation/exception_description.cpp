/*
 * Turns a stored exception into one short phrase by rethrowing it and letting the order of the
 * catch clauses choose the wording around its demangled type name.
 */
#include "core/foundation/exception_description.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/foundation/error.h"

namespace velnor {

namespace {

std::string typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter; if it fails, the
    // mangled name is returned instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace

std::string describeException(const std::exception_ptr& exception) {
    if (!exception)
        return "no exception";
    // Error derives from std::exception, so its handler must come first, or what() would carry the
    // user message into the description.
    try {
        std::rethrow_exception(exception);
    } catch (const Error& error) {
        return typeName(typeid(error)) + " (" + error.code() + ")";
    } catch (const std::exception& error) {
        return typeName(typeid(error)) + ": " + error.what();
    } catch (...) {
        // Neither of ours nor a standard exception: its type is all there is to say.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? "an exception of type " + typeName(*type) : "an unknown exception";
    }
}

}  // namespace velnor
