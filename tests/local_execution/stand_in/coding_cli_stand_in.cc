// A stand-in for a coding CLI, run by the launcher tests. The first argument picks a behaviour;
// a FIFO path, where given, receives a line once the behaviour is armed, so a test can wait for
// it with a blocking read instead of a timer.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void announce(const char* fifo, const std::string& line) {
    const int fd = ::open(fifo, O_WRONLY);
    if (fd >= 0) {
        writeAll(fd, line + "\n");
        ::close(fd);
    }
}

[[noreturn]] void waitForever() {
    for (;;)
        ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "secrets") {
        writeAll(1, "\x1b[1;32mdone\x1b[0m key=sk-proj-ABCDEFGHIJKLMNOP\r\n");
        writeAll(1, "wrote /home/ann/.config/tool/state and " +
                        std::string(argc > 2 ? argv[2] : "") + "/src/main.c\n");
        writeAll(2, "Authorization: Bearer abcdefgh12345678\n");
        return 0;
    }
    if (mode == "flood") {
        const std::string chunk(4096, 'x');
        const long total = argc > 2 ? std::atol(argv[2]) : 1 << 20;
        for (long sent = 0; sent < total; sent += 4096) {
            writeAll(1, chunk);
            writeAll(2, chunk);
        }
        return 0;
    }
    if (mode == "bad-utf8") {
        writeAll(1, "ok \xff\xfe\n");
        return 0;
    }
    if (mode == "exit")
        return argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "args") {
        for (int i = 2; i < argc; ++i)
            writeAll(1, std::string(argv[i]) + "\n");
        return 0;
    }
    if (mode == "env") {
        for (char** entry = environ; *entry; ++entry)
            writeAll(1, std::string(*entry) + "\n");
        return 0;
    }
    if (mode == "pwd-stdin") {
        char cwd[4096];
        writeAll(1, std::string(::getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n");
        char byte;
        writeAll(1, ::read(0, &byte, 1) == 0 ? "stdin-empty\n" : "stdin-data\n");
        return 0;
    }
    if (mode == "ignore-term" && argc > 2) {
        ::signal(SIGTERM, SIG_IGN);
        writeAll(1, "ignoring\n");
        announce(argv[2], "ready");
        waitForever();
    }
    if (mode == "wait" && argc > 2) {
        writeAll(1, "waiting\n");
        announce(argv[2], "ready");
        waitForever();
    }
    if (mode == "grandchild" && argc > 3) {
        // argv[3]: "stay" keeps the child running, "leave" exits it while the grandchild lives on.
        int ready[2];
        if (::pipe(ready) != 0)
            return 3;
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGTERM, SIG_IGN);
            writeAll(1, "grandchild " + std::to_string(::getpid()) + "\n");
            ::close(ready[1]);
            waitForever();
        }
        ::close(ready[1]);
        char byte;
        (void)::read(ready[0], &byte, 1);
        announce(argv[2], std::to_string(child));
        if (std::strcmp(argv[3], "leave") == 0)
            return 0;
        waitForever();
    }
    writeAll(2, "unknown mode\n");
    return 64;
}
