#pragma once

// The broker's errors are plain codes: no message text, since whatever a coding tool or a
// coordinator says must never ride along. Callers switch on `kind()`.

#include <string>

#include "core/foundation/enum_names.h"
#include "core/foundation/error.h"

namespace velnor {

template <NamedEnum Code>
class CodedError : public Error {
  public:
    explicit CodedError(Code kind)
        : Error(std::string(enumName(kind)), "The local coding task could not continue."),
          kind_(kind) {}
    Code kind() const noexcept { return kind_; }

  private:
    Code kind_;
};

}  // namespace velnor
