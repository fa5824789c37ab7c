// The fuzz targets' files live in a scratch folder nobody reads after the run, so waiting for
// the disk to hold them buys nothing and costs most of an input's time: a store's syncs here
// return at once, having checked the descriptor. What the targets check is what the stores read
// back, which a sync does not change; the order and the failures of syncs are the file tests'.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

namespace {
int checked(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    return 0;
}
}  // namespace

extern "C" int fsync(int fd) {
    return checked(fd);
}

extern "C" int fdatasync(int fd) {
    return checked(fd);
}

extern "C" int sync_file_range(int fd, off64_t, off64_t, unsigned int) {
    return checked(fd);
}
