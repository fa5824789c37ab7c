#pragma once

// A thread's wait for the disk to hold a write (the flush of a group of writes): only the disk
// ends it, however long a busy device stalls it, and the thread holds nothing meanwhile that other
// work needs. A pool whose threads may wait so (the webhook listener's connection threads) is told
// as each such wait begins and ends, so that it can let another thread take the waiting one's
// place, as a pool that knows a worker is blocked makes up for it; a thread no pool listens to is
// told nothing.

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
