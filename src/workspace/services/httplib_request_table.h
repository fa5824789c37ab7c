#pragma once

// cpp-httplib builds its table of request methods the first time any server parses a request
// line, behind a function-local static. Later parses check that static's guard inline, inside the
// library, where ThreadSanitizer cannot see it, so to the race checker every other thread reads
// the table unordered with the thread that built it. Every server of ours calls this on the thread
// that makes it, before any thread of its own starts: the table is then built once, here, under
// std::call_once, which orders it before every later parse.

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace velnor::httplib_request_table {

namespace detail {

// A request line of three words with a method nobody knows: parsed as far as the table, then
// answered 400 into the void. No handler runs.
class OneLine final : public httplib::Stream {
  public:
    bool is_readable() const override { return offset_ < kLine.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, kLine.size() - offset_);
        std::memcpy(ptr, kLine.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    static constexpr std::string_view kLine = "UNKNOWN / HTTP/1.1\r\n\r\n";
    size_t offset_ = 0;
};

class Parser final : public httplib::Server {
  public:
    void parseOne() {
        OneLine stream;
        bool closed = false;
        process_request(stream, true, closed, nullptr);
    }
};

}  // namespace detail

inline void buildOnce() {
    static std::once_flag once;
    std::call_once(once, [] { detail::Parser().parseOne(); });
}

}  // namespace velnor::httplib_request_table
