#include "core/models/golden_scene_contract.h"

#include "core/models/workspace_channel.h"

namespace velnor {

const Uuid& GoldenSceneContract::selectedChannelID() {
    static const Uuid id = WorkspaceChannel::productDeliveryPodID();
    return id;
}

}  // namespace velnor
