#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/platform/json/json_support.h"

namespace velnor::testing {

// One malformed document and the key its DecodingError must name first.
struct MalformedCase {
    const char* what;
    std::string json;
    std::string key;
};

// Decoding `c.json` as T fails with a DecodingError whose detail begins with the failing key.
template <typename T>
void expectDecodingFails(const MalformedCase& c) {
    SCOPED_TRACE(c.what);
    try {
        (void)parseJson(c.json).get<T>();
        ADD_FAILURE() << "decoded although malformed: " << c.json;
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail().rfind(c.key, 0), 0u) << "detail: " << e.detail();
        EXPECT_EQ(e.code(), "decodingFailed");
    }
}

template <typename T>
T roundTripped(const T& value) {
    return parseJson(Json(value).dump()).get<T>();
}

}  // namespace velnor::testing
