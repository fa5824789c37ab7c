/*
 * Wraps a model provider so that requests reach it with the connector-backed tool specs taken out.
 * The factory asks the given object at run time whether it also streams and picks one of two
 * wrappers accordingly; both filter through withoutConnectorTools and hand the rest to the wrapped
 * provider. Only the offered list is narrowed here: a call that names a connector tool anyway is
 * not stopped by this code.
 */
#include "core/services/runtime/connector_schema_filtering_provider.h"

#include "core/models/composio_tool_map.h"

namespace velnor {

namespace {

class ConnectorSchemaFilteringProvider : public AgentCompleting {
  public:
    explicit ConnectorSchemaFilteringProvider(std::shared_ptr<AgentCompleting> base)
        : base_(std::move(base)) {}
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override {
        // The filtered list is a temporary that lives until this call returns, so base_ must not
        // keep a reference to it.
        return base_->completion(messages, withoutConnectorTools(tools), config, stop);
    }

  protected:
    std::shared_ptr<AgentCompleting> base_;
};

class ConnectorSchemaFilteringStreamingProvider final : public ConnectorSchemaFilteringProvider,
                                                        public AgentStreamingCompleting {
  public:
    // `streaming` must refer to the object that `base` owns; nothing else here would keep it
    // alive.
    ConnectorSchemaFilteringStreamingProvider(std::shared_ptr<AgentCompleting> base,
                                              AgentStreamingCompleting& streaming)
        : ConnectorSchemaFilteringProvider(std::move(base)), streaming_(streaming) {}
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override {
        streaming_.produceCompletionStream(messages, withoutConnectorTools(tools), config, emit,
                                           stop);
    }

  private:
    AgentStreamingCompleting& streaming_;  // the same object as base_, kept alive by it
};

}  // namespace

std::vector<ToolSpec> withoutConnectorTools(const std::vector<ToolSpec>& tools) {
    std::vector<ToolSpec> kept;
    kept.reserve(tools.size());
    for (const auto& tool : tools)
        if (!ComposioToolMap::isConnectorBacked(tool.name))
            kept.push_back(tool);
    return kept;
}

std::shared_ptr<AgentCompleting> connectorSchemaFilteringProvider(
    std::shared_ptr<AgentCompleting> provider) {
    // The cast goes sideways from one interface to the other and gives null when the provider does
    // not stream. The reference taken from it stays good after `provider` is moved, because the
    // move hands over ownership without relocating the object.
    if (auto* streaming = dynamic_cast<AgentStreamingCompleting*>(provider.get()))
        return std::make_shared<ConnectorSchemaFilteringStreamingProvider>(std::move(provider),
                                                                           *streaming);
    return std::make_shared<ConnectorSchemaFilteringProvider>(std::move(provider));
}

}  // namespace velnor
