// What a kill -9 of the listener with the file stores leaves on disk. Two steps, run.sh drives
// them around the kill:
//
//   kill_check send --port N --connections C > answered.txt
//       signed requests from C clients at once until the listener goes away; prints the text of
//       every request answered 200 "replied", one a line;
//   kill_check check --folder DIR --answered answered.txt
//       every answered text is a turn in DIR/inbound-threads.json with its journals (run the
//       harness with a turn limit above what the run sends), and the send log holds at least one
//       "replied" entry per answered request. Exit status 0 when nothing answered was lost.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/inbound_thread_journal.h"
#include "core/services/messaging/webhook_signature.h"
#include "loopback_client.h"

namespace {

using namespace velnor;
using load::connectTo;
using load::kSecret;

// The harness's linked senders.
constexpr int kSenders = 64;

std::string signedRequest(const std::string& text, int n) {
    const std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 SystemClock::shared().now().time_since_epoch())
                                                 .count());
    const std::string body = R"({"from":"+1555000)" + std::to_string(1000 + n % kSenders) +
                             R"(","text":")" + text + R"(","chatId":"chat-)" +
                             std::to_string(n % kSenders) + R"("})";
    return "POST /inbound/imessage HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/json\r\nX-Velnor-Timestamp: " +
           stamp + "\r\nX-Velnor-Signature: " +
           WebhookSignatureVerifier::sign(asBytes(kSecret), stamp, body) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request on a connection of its own (the listener answers one a connection): true when it
// is answered 200 with the outcome "replied"; throws when the listener is gone.
bool replied(std::uint16_t port, const std::string& request) {
    const int fd = connectTo(port);
    if (fd < 0)
        throw std::runtime_error("gone");
    std::string answer;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char chunk[4096];
        for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (answer.empty())
        throw std::runtime_error("gone");
    return answer.starts_with("HTTP/1.1 200") && answer.find("\"replied\"") != std::string::npos;
}

int send(std::uint16_t port, int connections) {
    std::mutex outputMutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c)
        clients.emplace_back([&, c] {
            try {
                for (int i = 0;; ++i) {
                    const std::string text = "kill " + std::to_string(c) + "-" + std::to_string(i);
                    if (replied(port, signedRequest(text, c))) {
                        std::lock_guard lock(outputMutex);
                        std::printf("%s\n", text.c_str());
                    }
                }
            } catch (const std::exception&) {
                // The listener went away: what it answered before is printed.
            }
        });
    for (auto& client : clients)
        client.join();
    std::fflush(stdout);
    return 0;
}

int check(const std::filesystem::path& folder, const std::filesystem::path& answeredFile) {
    std::vector<std::string> answered;
    std::ifstream in(answeredFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            answered.push_back(line);

    std::set<std::string> turns;
    // The thread file with its journals, as the application reads them at its next start.
    const auto threads = readInboundThreadFiles(folder / "inbound-threads.json", SIZE_MAX);
    if (threads.unreadable || !threads.problems.empty())
        std::printf("KILL thread file damaged: %s\n",
                    threads.unreadable.value_or("journal").c_str());
    for (const auto& [chat, list] : threads.threads)
        for (const auto& turn : list)
            if (turn.role == "user")
                turns.insert(turn.content);
    std::size_t replied = 0;
    // Read as the application reads it at its next start, which undoes an append the kill cut
    // short.
    for (const auto& entry :
         JSONFileIMessageSendLog(folder / "imessage-send-log.json").loadEntries())
        replied += entry.outcome == "replied";

    std::size_t lost = 0;
    for (const auto& text : answered)
        lost += !turns.contains(text);
    std::printf("KILL answered=%zu turns_on_disk=%zu replied_on_disk=%zu lost=%zu\n",
                answered.size(), turns.size(), replied, lost);
    const bool pass = !answered.empty() && lost == 0 && replied >= answered.size();
    std::printf("%s\n", pass ? "KILL PASS" : "KILL FAIL");
    return pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kill_check send|check ...\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::uint16_t port = 18788;
    int connections = 64;
    std::filesystem::path folder, answered;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--port")
            port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (key == "--connections")
            connections = std::atoi(argv[i + 1]);
        else if (key == "--folder")
            folder = argv[i + 1];
        else if (key == "--answered")
            answered = argv[i + 1];
    }
    try {
        return mode == "send" ? send(port, connections) : check(folder, answered);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill_check: %s\n", e.what());
        return 1;
    }
}
