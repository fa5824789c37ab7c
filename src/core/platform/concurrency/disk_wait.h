#pragma once

// A thread's wait for the disk to hold a write (the flush of a group of writes): only the disk
// ends it, however long a busy device stalls it. A pool whose threads may wait so (the webhook
// listener's connection threads) is told as each such wait begins and ends; a thread no pool
// listens to is told nothing. Once a thread's work has come to its last writes (OnlyTheAnswerLeft),
// a wait holds nothing other work needs, and the pool may let another thread take the waiting
// one's place, as a pool that knows a worker is blocked makes up for it. A wait before then may be
// followed by any amount of work (an agent run after an activation's entry), and keeps its place.

namespace velnor {

class DiskWaitListener {
  public:
    // Called on the waiting thread, with no lock of the writer's held; they must not block.
    virtual void diskWaitBegins() noexcept = 0;
    virtual void diskWaitEnds() noexcept = 0;

  protected:
    ~DiskWaitListener() = default;
};

// The listener of the calling thread's disk waits from now on (nullptr: none).
void setDiskWaitListener(DiskWaitListener* listener);

// Marks, on the calling thread, that all its work has left to do is wait for its writes to be
// held and answer. Scopes nest.
class OnlyTheAnswerLeft {
  public:
    OnlyTheAnswerLeft();
    ~OnlyTheAnswerLeft();
    OnlyTheAnswerLeft(const OnlyTheAnswerLeft&) = delete;
    OnlyTheAnswerLeft& operator=(const OnlyTheAnswerLeft&) = delete;

  private:
    bool outer_;
};

// Whether the calling thread is within an OnlyTheAnswerLeft.
bool onlyTheAnswerLeft();

// Marks the calling thread's wait for the disk, from its making to its end. A wait inside
// another is part of it.
class DiskWait {
  public:
    DiskWait();
    ~DiskWait();
    DiskWait(const DiskWait&) = delete;
    DiskWait& operator=(const DiskWait&) = delete;

  private:
    DiskWaitListener* listener_;
};

}  // namespace velnor
