#include <cstdint>
#include <string_view>

#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_provider.h"
#include "stream_input.h"

// The plain reply readers: the Chat Completions reply stream of the OpenAI and Moonshot clients,
// fed in two chunks cut at the first byte's value, and Anthropic's text-delta and error readers
// line by line. Malformed input ends with the provider error, never anything else.
namespace {

class TwoChunks final : public velnor::ByteChunkStream {
  public:
    TwoChunks(std::string_view first, std::string_view second) : parts_{first, second} {}
    std::optional<std::string> next(std::stop_token) override {
        if (next_ == 2)
            return std::nullopt;
        return std::string(parts_[next_++]);
    }

  private:
    std::string_view parts_[2];
    int next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % input.size();
    TwoChunks body(input.substr(0, cut), input.substr(cut));
    try {
        velnor::readChatReplyStream(
            body,
            [](std::string piece) {
                if (piece.empty())
                    __builtin_trap();
            },
            {}, "fuzz");
    } catch (const velnor::KimiServiceError&) {
    }
    while (!input.empty()) {
        auto line = velnor::fuzz::takeLine(input);
        if (line.starts_with("data:")) {
            if (auto text = velnor::AnthropicMessages::textDelta(line.substr(5));
                text && text->empty())
                __builtin_trap();
            (void)velnor::AnthropicMessages::streamError(line.substr(5));
        }
    }
    return 0;
}
