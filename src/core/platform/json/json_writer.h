#pragma once

// Writes JSON text straight into a string, for hot paths where building a document first costs
// too much. Strings are escaped as JSON requires; bytes that are not valid UTF-8 are written as
// U+FFFD so the output always parses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);  // names written by the program: escaped all the same

    void string(std::string_view value);
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();

  private:
    void separate();
    void escaped(std::string_view value);

    std::string& out_;
    bool needsComma_ = false;
};

}  // namespace velnor
