#pragma once

// Who a provider text names: a connector of the catalogue, matched whatever its spacing, case or
// punctuation ("Google Drive", "google_drive"), or an outside provider shown as it was written.

#include <string>
#include <string_view>

namespace velnor {

struct AgentProvider {
    std::string id;           // the catalogue's identifier, else the text lower-cased
    std::string label;        // the connector's name, else the trimmed text
    std::string systemImage;  // the connector's symbol, else the generic extension symbol
    bool isRecognized = false;

    explicit AgentProvider(std::string_view provider);
};

}  // namespace velnor
