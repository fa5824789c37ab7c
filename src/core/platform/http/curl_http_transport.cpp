#include "core/platform/http/curl_http_transport.h"

#include "core/platform/http/curl_library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velnor {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Longest single wait inside the transfer loop; the loop re-checks its deadline after each one.
constexpr std::chrono::milliseconds kMaxPollWait{1000};

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// A header value may hold anything but the bytes that would end the header or the request.
bool isSafeHeaderValue(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

HttpErrorKind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpErrorKind::invalidUrl;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpErrorKind::cannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::timedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpErrorKind::tooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpErrorKind::tooManyRedirects;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return HttpErrorKind::tls;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpErrorKind::connectionLost;
        default:
            return HttpErrorKind::other;
    }
}

struct CurlSlistDeleter {
    const CurlLibrary* curl = nullptr;
    void operator()(curl_slist* list) const noexcept { curl->slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// One connection slot: a multi handle (which owns the connection cache) and the easy handle that
// runs transfers in it. A slot serves one transfer at a time.
struct Slot {
    const CurlLibrary& curl;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    explicit Slot(const CurlLibrary& curl)
        : curl(curl), multi(curl.multi_init()), easy(curl.easy_init()) {
        if (!multi || !easy) {
            curl.easy_cleanup(easy);
            curl.multi_cleanup(multi);
            throw HttpError(HttpErrorKind::other, "libcurl could not start");
        }
        curl.multi_setopt(multi, CURLMOPT_MAXCONNECTS, 4L);
    }
    ~Slot() {
        curl.easy_cleanup(easy);
        curl.multi_cleanup(multi);
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

}  // namespace

struct CurlHttpTransport::Pool {
    explicit Pool(Options options) : options(std::move(options)) {}

    ~Pool() {
        idle.clear();
        if (share)
            curl->share_cleanup(share);
    }

    // libcurl and the shared caches, set up by the first transfer rather than at construction, so
    // that a transport made at launch loads nothing until it is used. Throws HttpError when
    // libcurl cannot be loaded; a later transfer tries again and fails the same way.
    const CurlLibrary& started() {
        std::lock_guard guard(startMutex);
        if (curl)
            return *curl;
        const CurlLibrary& library = CurlLibrary::load(options.library.c_str());
        share = library.share_init();
        if (!share)
            throw HttpError(HttpErrorKind::other, "libcurl could not start");
        library.share_setopt(share, CURLSHOPT_LOCKFUNC, &Pool::lock);
        library.share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Pool::unlock);
        library.share_setopt(share, CURLSHOPT_USERDATA, this);
        library.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        library.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl = &library;
        return library;
    }

    // Only after `started`.
    std::unique_ptr<Slot> take() {
        {
            std::lock_guard guard(mutex);
            if (!idle.empty()) {
                auto slot = std::move(idle.back());
                idle.pop_back();
                return slot;
            }
        }
        return std::make_unique<Slot>(*curl);
    }

    void giveBack(std::unique_ptr<Slot> slot) {
        std::unique_lock guard(mutex);
        if (idle.size() < options.maxIdleSlots)
            idle.push_back(std::move(slot));
        guard.unlock();
        // A surplus slot (and its connections) is dropped outside the lock.
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Pool*>(user)->shareLocks[static_cast<std::size_t>(data) % kLockCount].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Pool*>(user)->shareLocks[static_cast<std::size_t>(data) % kLockCount].unlock();
    }

    static constexpr std::size_t kLockCount = CURL_LOCK_DATA_LAST;

    Options options;
    std::mutex startMutex;
    const CurlLibrary* curl = nullptr;  // set once by `started`, under startMutex
    CURLSH* share = nullptr;
    std::array<std::mutex, kLockCount> shareLocks;
    std::mutex mutex;
    std::vector<std::unique_ptr<Slot>> idle;
};

namespace {

class CurlHttpStream final : public HttpStream {
  public:
    CurlHttpStream(std::shared_ptr<CurlHttpTransport::Pool> pool, const HttpRequest& request,
                   std::stop_token stop)
        : pool_(std::move(pool)),
          stop_(std::move(stop)),
          body_(request.body),
          timeout_(std::max(request.timeout, std::chrono::milliseconds(1))),
          maxBytes_(request.maxResponseBytes),
          followRedirects_(request.followRedirects) {
        if (!isToken(request.method))
            throw HttpError(HttpErrorKind::invalidRequest, "the method is not a valid token");
        for (const auto& [name, value] : request.headers) {
            if (!isToken(name))
                throw HttpError(HttpErrorKind::invalidRequest, "a header name is not a token");
            if (!isSafeHeaderValue(value))
                throw HttpError(HttpErrorKind::invalidRequest,
                                "a header value holds a line break or NUL");
        }
        if (stop_.stop_requested())
            throw CancelledError();

        curl_ = &pool_->started();
        slot_ = pool_->take();
        configure(request);
        if (curl_->multi_add_handle(slot_->multi, slot_->easy) != CURLM_OK) {
            pool_->giveBack(std::move(slot_));
            throw HttpError(HttpErrorKind::other, "the transfer could not be started");
        }
        added_ = true;
        wake_.emplace(stop_, Wake{curl_, slot_->multi});
    }

    ~CurlHttpStream() override {
        wake_.reset();  // waits for a stop callback that is running right now
        if (slot_) {
            if (added_)
                curl_->multi_remove_handle(slot_->multi, slot_->easy);
            // Drop every pointer into this object before the slot serves someone else.
            curl_->easy_reset(slot_->easy);
            pool_->giveBack(std::move(slot_));
        }
    }

    // Runs the transfer until the status and headers are in.
    void waitForHead() {
        pump([this] { return headersDone_; });
        if (!headersDone_) {
            // An answer that ended without a blank line after its head still counts.
            if (!done_ || result_ != CURLE_OK || cancelled_)
                throwFailure();
            headersDone_ = true;
        }
        for (auto& [name, value] : fields_)
            headers_.add(std::move(name), std::move(value));
        fields_.clear();
        status_ = parsedStatus_;
        long code = 0;
        if (curl_->easy_getinfo(slot_->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0)
            status_ = static_cast<int>(code);
    }

    int status() const override { return status_; }
    const HttpHeaders& headers() const override { return headers_; }

  protected:
    std::size_t readBody(char* into, std::size_t capacity) override {
        if (offset_ == buffer_.size()) {
            buffer_.clear();
            offset_ = 0;
            if (paused_ && added_) {
                paused_ = false;
                // May hand over the held bytes right away, through onBody.
                curl_->easy_pause(slot_->easy, CURLPAUSE_CONT);
            }
            if (buffer_.empty())
                pump([this] { return !buffer_.empty(); });
        }
        if (offset_ < buffer_.size()) {
            const std::size_t n = std::min(capacity, buffer_.size() - offset_);
            std::memcpy(into, buffer_.data() + offset_, n);
            offset_ += n;
            return n;
        }
        if (result_ != CURLE_OK || cancelled_)
            throwFailure();
        return 0;
    }

  private:
    struct Wake {
        const CurlLibrary* curl;
        CURLM* multi;
        void operator()() const noexcept { curl->multi_wakeup(multi); }
    };

    void configure(const HttpRequest& request) {
        CURL* e = slot_->easy;
        const auto setopt = curl_->easy_setopt;
        curl_->easy_reset(e);
        setopt(e, CURLOPT_URL, request.url.c_str());
        setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        setopt(e, CURLOPT_NOSIGNAL, 1L);
        setopt(e, CURLOPT_SHARE, pool_->share);
        setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        setopt(e, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
        setopt(e, CURLOPT_MAXREDIRS, 10L);
        setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_.count()));
        if (maxBytes_ < static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))
            setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));

        const std::string& method = request.method;
        const bool sendsBody =
            !body_.empty() || method == "POST" || method == "PUT" || method == "PATCH";
        if (method == "HEAD") {
            setopt(e, CURLOPT_NOBODY, 1L);
        } else if (method == "GET" && !sendsBody) {
            setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            if (method != "POST")
                setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (sendsBody && method != "HEAD") {
            setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
            setopt(e, CURLOPT_POSTFIELDS, body_.data());
        }

        headerList_ = CurlSlist(nullptr, CurlSlistDeleter{curl_});
        auto append = [&](const std::string& line) {
            curl_slist* head = curl_->slist_append(headerList_.get(), line.c_str());
            if (!head)
                throw HttpError(HttpErrorKind::other, "out of memory");
            if (!headerList_)
                headerList_.reset(head);
        };
        for (const auto& [name, value] : request.headers)
            // "Name;" is libcurl's way of sending a header with an empty value.
            append(value.empty() ? name + ";" : name + ": " + value);
        // libcurl would otherwise invent these: a form content type for every body, a
        // 100-continue round trip for larger ones, and "Accept: */*" on every request.
        if (sendsBody && !request.headers.contains("Content-Type"))
            append("Content-Type:");
        if (!request.headers.contains("Expect"))
            append("Expect:");
        if (!request.headers.contains("Accept"))
            append("Accept:");
        setopt(e, CURLOPT_HTTPHEADER, headerList_.get());

        setopt(e, CURLOPT_HEADERFUNCTION, &CurlHttpStream::onHeader);
        setopt(e, CURLOPT_HEADERDATA, this);
        setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttpStream::onBody);
        setopt(e, CURLOPT_WRITEDATA, this);
        setopt(e, CURLOPT_NOPROGRESS, 0L);
        setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlHttpStream::onProgress);
        setopt(e, CURLOPT_XFERINFODATA, this);
    }

    // Drives the transfer on this thread until `ready` holds or the transfer ends. Throws
    // CancelledError on a stop request and HttpError(timedOut) after `timeout_` without progress.
    template <typename Ready>
    void pump(Ready ready) {
        lastProgress_ = SteadyClock::now();
        for (;;) {
            if (ready() || done_)
                return;
            if (stop_.stop_requested())
                abandon(/*cancelled=*/true);
            int running = 0;
            if (const CURLMcode mc = curl_->multi_perform(slot_->multi, &running); mc != CURLM_OK) {
                finishWith(CURLE_RECV_ERROR);
                throw HttpError(HttpErrorKind::other, curl_->multi_strerror(mc));
            }
            int queued = 0;
            while (CURLMsg* message = curl_->multi_info_read(slot_->multi, &queued))
                if (message->msg == CURLMSG_DONE)
                    finishWith(message->data.result);
            if (ready() || done_)
                return;
            if (stop_.stop_requested())
                abandon(true);
            const auto idle = SteadyClock::now() - lastProgress_;
            if (idle >= timeout_)
                abandon(false);
            const auto wait = std::min<SteadyClock::duration>(timeout_ - idle, kMaxPollWait);
            const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
            curl_->multi_poll(slot_->multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
        }
    }

    void finishWith(CURLcode result) {
        done_ = true;
        result_ = result;
        if (added_) {
            curl_->multi_remove_handle(slot_->multi, slot_->easy);
            added_ = false;
        }
    }

    [[noreturn]] void abandon(bool cancelled) {
        finishWith(cancelled ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT);
        cancelled_ = cancelled;
        throwFailure();
    }

    [[noreturn]] void throwFailure() const {
        if (cancelled_)
            throw CancelledError();
        // A body over the cap still had its head read: its status goes with the error.
        const int status = status_ != 0 ? status_ : parsedStatus_;
        if (tooLarge_)
            throw HttpError(HttpErrorKind::tooLarge, "the body exceeded the size cap", status);
        if (result_ == CURLE_OK)
            throw HttpError(HttpErrorKind::connectionLost, "no answer");
        const auto kind = kindOf(result_);
        throw HttpError(kind, curl_->easy_strerror(result_),
                        kind == HttpErrorKind::tooLarge ? status : 0);
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<CurlHttpStream*>(user);
        const std::size_t length = size * count;
        self->headerLine({data, length});
        return length;
    }

    void headerLine(std::string_view line) {
        lastProgress_ = SteadyClock::now();
        if (headersDone_)
            return;  // trailers
        if (line.starts_with("HTTP/")) {
            // A new answer begins: an interim 1xx or the next hop of a redirect.
            fields_.clear();
            parsedStatus_ = 0;
            if (const auto space = line.find(' '); space != std::string_view::npos) {
                int code = 0;
                for (char c : line.substr(space + 1, 3))
                    code = c >= '0' && c <= '9' ? code * 10 + (c - '0') : -1000;
                parsedStatus_ = std::max(code, 0);
            }
            return;
        }
        const std::string_view content = trimmed(line);
        if (content.empty()) {
            const int code = parsedStatus_;
            if (code >= 100 && code <= 199)
                return;
            // libcurl goes on to the next hop; its answer is the one the caller gets.
            if (followRedirects_ && code >= 300 && code <= 399 && code != 304 &&
                std::any_of(fields_.begin(), fields_.end(), [](const auto& f) {
                    return HttpHeaders::namesEqual(f.first, "Location");
                }))
                return;
            headersDone_ = true;
            return;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
            // An obsolete folded continuation of the previous field.
            fields_.back().second += ' ';
            fields_.back().second += content;
            return;
        }
        const auto colon = content.find(':');
        if (colon == std::string_view::npos)
            return;
        fields_.emplace_back(std::string(trimmed(content.substr(0, colon))),
                             std::string(trimmed(content.substr(colon + 1))));
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<CurlHttpStream*>(user);
        const std::size_t length = size * count;
        self->lastProgress_ = SteadyClock::now();
        self->headersDone_ = true;
        const std::size_t unread = self->buffer_.size() - self->offset_;
        if (unread > 0 && unread + length > self->pool_->options.streamBufferBytes) {
            self->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (length > self->maxBytes_ - std::min(self->received_, self->maxBytes_)) {
            self->tooLarge_ = true;
            return 0;  // anything but `length` fails the transfer
        }
        self->received_ += length;
        if (self->offset_ > 0 && self->offset_ == self->buffer_.size()) {
            self->buffer_.clear();
            self->offset_ = 0;
        }
        self->buffer_.append(data, length);
        return length;
    }

    static int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded,
                          curl_off_t uploadTotal, curl_off_t uploaded) {
        (void)downloadTotal;
        (void)uploadTotal;
        auto* self = static_cast<CurlHttpStream*>(user);
        if (downloaded != self->downloaded_ || uploaded != self->uploaded_) {
            self->downloaded_ = downloaded;
            self->uploaded_ = uploaded;
            self->lastProgress_ = SteadyClock::now();
        }
        return 0;
    }

    std::shared_ptr<CurlHttpTransport::Pool> pool_;
    const CurlLibrary* curl_ = nullptr;  // once the transfer may begin
    std::stop_token stop_;
    std::string body_;  // libcurl reads the request body from here during the transfer
    std::chrono::milliseconds timeout_;
    std::size_t maxBytes_;
    bool followRedirects_;

    std::unique_ptr<Slot> slot_;
    CurlSlist headerList_;
    std::optional<std::stop_callback<Wake>> wake_;
    bool added_ = false;

    SteadyClock::time_point lastProgress_;
    curl_off_t downloaded_ = 0;
    curl_off_t uploaded_ = 0;

    int parsedStatus_ = 0;
    int status_ = 0;
    std::vector<HttpHeaders::Field> fields_;  // of the answer being received
    HttpHeaders headers_;
    bool headersDone_ = false;

    std::string buffer_;
    std::size_t offset_ = 0;
    std::size_t received_ = 0;
    bool paused_ = false;
    bool tooLarge_ = false;

    bool done_ = false;
    bool cancelled_ = false;
    CURLcode result_ = CURLE_OK;
};

}  // namespace

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Options{}) {}

CurlHttpTransport::CurlHttpTransport(Options options) : pool_(std::make_shared<Pool>(options)) {}

CurlHttpTransport::~CurlHttpTransport() = default;

std::unique_ptr<HttpStream> CurlHttpTransport::open(const HttpRequest& request,
                                                    std::stop_token stop) {
    auto stream = std::make_unique<CurlHttpStream>(pool_, request, std::move(stop));
    stream->waitForHead();
    return stream;
}

}  // namespace velnor
