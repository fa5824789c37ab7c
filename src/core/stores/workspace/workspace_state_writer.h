#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/main_executor.h"

namespace velnor {

// The one writer of a store's record. The main thread hands it a record to encode (or encoded
// bytes); a worker thread of its own encodes, seals and writes it through the repository, always
// the newest: a save still waiting when a newer one arrives is dropped without being encoded
// (each record is the whole state). The outcome of each write is posted back to the main thread.
//
// Releasing the writer never waits: the worker finishes what is queued (so nothing handed over is
// lost) and ends; from then on no outcome is posted. flush() waits for everything queued to be
// written; it is for sign-out, workspace switch and quit. takeOutcomes() is the one way to learn
// how a write went without waiting for the executor; outcomes are handed over in write order, each
// once, whichever of the two delivers it.
class WorkspaceStateWriter {
  public:
    struct Outcome {
        std::uint64_t generation = 0;
        std::exception_ptr error;  // none: written
        bool removal = false;
    };
    using Completion = std::function<void(Outcome)>;

    // `completion` runs on the main thread.
    WorkspaceStateWriter(std::shared_ptr<WorkspaceStateRepository> repository,
                         MainExecutor& executor, Completion completion);
    ~WorkspaceStateWriter();
    WorkspaceStateWriter(const WorkspaceStateWriter&) = delete;
    WorkspaceStateWriter& operator=(const WorkspaceStateWriter&) = delete;

    // Replaces whatever is still waiting. Takes the encoded text as it is, without a copy.
    void save(std::string encoded, std::uint64_t generation);
    // The same, encoding on the writer's thread: `encode` runs there, once, unless a newer save
    // replaces it first; what it throws is the outcome's error.
    void save(std::function<std::string()> encode, std::uint64_t generation);
    // Removes the stored record, after any write already started; replaces a waiting save.
    void remove(std::uint64_t generation);
    // Lets go of `held` on the writer's thread, so that the main thread never pays for freeing
    // a large value it dropped (a queued user-state entry, whose JSON the writer made).
    void release(std::shared_ptr<const void> held);
    // Waits until nothing is queued or being written. Outcomes are posted, not run.
    void flush();
    // flush(), then the outcomes not yet delivered, oldest first: their posted deliveries then do
    // nothing. For the owner's thread, which handles them itself.
    std::vector<Outcome> takeOutcomes();
    // True while something is queued or being written.
    bool isBusy() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace velnor
