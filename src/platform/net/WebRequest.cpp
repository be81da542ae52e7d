/*
 * Carries HTTP requests from start to result without blocking. Start validates the address, copies
 * the limits into the request and hands it to the current engine's pump, which runs it on a shared
 * curl multi handle or, in a replay, pairs it with a recorded answer. Poll collects finished
 * transfers, takes each off the multi handle and passes it to Complete, which either settles the
 * result or puts the same easy handle back for a redirect. The pump holds raw pointers while
 * callers own the requests, so a request must leave the pump's lists before it is destroyed.
 */
#include "platform/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/UrlCheck.h"

namespace lip {

namespace {
// The member initialisers hold the build defaults, so assigning a fresh LimitSettings is all
// ResetLimits needs.
struct LimitSettings {
    double timeoutSeconds = build::kWebRequestTimeoutSeconds;
    long formBytes = build::kSettingsBodyLimitBytes;
    long pictureBytes = build::kPictureBodyLimitBytes;
};
LimitSettings& Limits() {
    static LimitSettings s;
    return s;
}

void InitCurlOnce() {
    // The static's initialiser runs once even if several threads arrive together; the comma
    // expression discards curl's return code and yields true.
    static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)done;
}
}  // namespace

// The engine's web request service: one multi handle, advanced at the start of every frame. Transfers still
// running when their engine goes end as "Request aborted".
class WebRequestPump final : public EngineSystem {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Network;

    explicit WebRequestPump(Engine&) {
        InitCurlOnce();
        multi_ = curl_multi_init();
    }
    ~WebRequestPump() override {
        // Remove erases from running_, so the loop walks a copy. The same holds for the two loops
        // below.
        for (WebRequest* r : std::vector(running_)) {
            Remove(r);
            r->Finish(WebRequestResult::ConnectionError, "Request aborted");
        }
        for (auto& [r, exchange] : std::vector(replaying_)) {
            Remove(r);
            r->Finish(WebRequestResult::ConnectionError, "Request aborted");
        }
        for (WebRequest* r : std::vector(unanswered_)) {
            Remove(r);
            r->Finish(WebRequestResult::ConnectionError, "Request aborted");
        }
        // The loops above have already detached the easy handles, which stay with their requests
        // and are freed in ~WebRequest.
        if (multi_) curl_multi_cleanup(multi_);
    }

    // The current engine's pump; null where no engine runs.
    static WebRequestPump* Current() {
        Engine* e = Engine::Current();
        return e ? e->service<WebRequestPump>() : nullptr;
    }

    CURLM* multi() { return multi_; }

    // Numbers are given on the first add only. If request 0 is redirected after request 1 has
    // started, it comes back still as 0, and the recording keeps the starting order.
    void Add(WebRequest* r) {
        if (!r->sequenced_) {  // a redirect comes back here with its number
            r->sequence_ = nextSequence_++;
            r->sequenced_ = true;
        }
        running_.push_back(r);
        r->pump_ = this;
        curl_multi_add_handle(multi_, static_cast<CURL*>(r->easy_));
    }
    // Detaches a request from whichever list holds it; for one held by none it only clears pump_.
    // Only entries of running_ have a handle in the multi, so a replayed request returns before
    // curl is touched.
    void Remove(WebRequest* r) {
        r->pump_ = nullptr;
        std::erase(unanswered_, r);
        if (auto it = std::find_if(replaying_.begin(), replaying_.end(), [r](auto& p) { return p.first == r; });
            it != replaying_.end()) {
            replaying_.erase(it);
            return;
        }
        auto it = std::find(running_.begin(), running_.end(), r);
        if (it == running_.end()) return;
        running_.erase(it);
        curl_multi_remove_handle(multi_, static_cast<CURL*>(r->easy_));
    }
    size_t count() const { return running_.size() + replaying_.size() + unanswered_.size(); }

    void RecordInto(std::function<void(const WebExchange&)> recorder) { recorder_ = std::move(recorder); }
    // The counter is not reset here: if two requests have already started, the next one looks for
    // sequence 2. Transfers already running carry on.
    void ReplayFrom(std::deque<WebExchange> exchanges) {
        replay_ = true;
        for (WebExchange& x : exchanges) script_.emplace(x.sequence, std::move(x));
    }
    bool replaying() const { return replay_; }
    // A replayed request waits for its recorded answer, or for ever where the recorded one never finished.
    void AddReplay(WebRequest* r) {
        r->sequence_ = nextSequence_++;
        auto it = script_.find(r->sequence_);
        if (it == script_.end()) {
            r->pump_ = this;
            unanswered_.push_back(r);
            return;
        }
        // Moved out before the erase destroys the entry, so each recorded answer is given once. A
        // differing address is only logged, since matching goes by sequence alone.
        WebExchange next = std::move(it->second);
        script_.erase(it);
        if (next.url != r->url_)
            Log::Warning("replay: request " + r->method_ + " " + r->url_ + " gets the recorded answer to " +
                         next.method + " " + next.url);
        r->pump_ = this;
        replaying_.emplace_back(r, std::move(next));
    }

    void Poll() {
        for (size_t i = 0; i < replaying_.size();) {
            // A copy, because the entry is erased before its fields are used.
            auto [r, x] = replaying_[i];
            // An answer is due once its recorded frame is reached. One recorded for frame 40 whose
            // request starts in frame 45 is delivered at the next Poll.
            if (x.frame > Time::frameCount()) {
                ++i;
                continue;
            }
            // The following entry slides into index i, so i advances only past entries that are
            // still waiting.
            replaying_.erase(replaying_.begin() + static_cast<std::ptrdiff_t>(i));
            r->pump_ = nullptr;
            r->responseCode_ = x.responseCode;
            r->body_ = x.text;
            r->Finish(x.result, x.error);
        }
        if (running_.empty()) return;
        int still = 0;
        curl_multi_perform(multi_, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
            // Read before Remove: curl_multi_remove_handle invalidates the message that msg points
            // to.
            CURLcode code = msg->data.result;
            if (!r) continue;
            // Must precede Complete, which may set a new address on the easy handle and add it to
            // the multi again; that transfer then starts at a later Poll.
            Remove(r);
            r->Complete(static_cast<int>(code));
            if (recorder_ && r->IsDone())  // not while it follows a redirect
                recorder_({r->sequence_, r->method_, r->url_, r->requestBody_, Time::frameCount(), r->result_,
                           r->responseCode_, r->body_, r->error_});
        }
    }

    void OnInput() override { Poll(); }

private:
    CURLM* multi_ = nullptr;
    // Not owned. ~WebRequest and Abort take a request out through pump_.
    std::vector<WebRequest*> running_;
    std::function<void(const WebExchange&)> recorder_;
    uint64_t nextSequence_ = 0;
    bool replay_ = false;
    // Recorded answers not yet claimed, by sequence.
    std::map<uint64_t, WebExchange> script_;
    // Replayed requests with no recorded answer. Keeping them here lets them count as active and
    // be ended when the pump goes.
    std::vector<WebRequest*> unanswered_;
    // Replayed requests paired with their answers, waiting for the recorded frame.
    std::vector<std::pair<WebRequest*, WebExchange>> replaying_;
};
namespace {
const ProvideService<WebRequestPump> kNetworkService{ServiceSlot::Network};
}  // namespace

// Escapes names and values separately, so an & or = inside a value cannot split a field. The
// fields a = "1" and b = "x y" become a=1&b=x%20y.
std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& form) {
    std::string body;
    InitCurlOnce();  // before the first escape
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        char* n = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        body += std::string(n ? n : "") + "=" + (v ? v : "");
        curl_free(n);
        curl_free(v);
    }
    return Start("POST", url, std::move(body), FormLimits());
}

std::shared_ptr<WebRequest> WebRequest::GetPicture(const std::string& url) {
    return Start("GET", url, {}, PictureLimits());
}

std::shared_ptr<WebRequest> WebRequest::Start(std::string method, const std::string& url, std::string body,
                                              const WebRequestLimits& limits) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->method_ = std::move(method);
    r->url_ = url;
    r->requestBody_ = std::move(body);
    r->maxBody_ = limits.maxBodyBytes;
    r->currentUrl_ = url;
    r->maxRedirects_ = limits.maxRedirects;
    // Keeps at least one millisecond, because libcurl reads a time-out of 0 as no time-out.
    r->timeoutSeconds_ = std::max(0.001, limits.timeoutSeconds);
    r->started_ = std::chrono::steady_clock::now();
    // A refused address returns before a sequence number is drawn, both live and in a replay, so
    // the numbering of the two stays in step.
    if (std::string why = CheckWebUrl(url); !why.empty()) {
        r->Finish(WebRequestResult::ConnectionError, "Bad request address (" + why + ")");
        return r;
    }
    WebRequestPump* pump = WebRequestPump::Current();
    if (pump && pump->replaying()) {
        pump->AddReplay(r.get());
        return r;
    }
    // Without a pump easy stays null, and the test below stops there before it dereferences pump.
    CURL* easy = pump ? curl_easy_init() : nullptr;
    if (!easy || !pump->multi()) {
        if (easy) curl_easy_cleanup(easy);
        r->Finish(WebRequestResult::ConnectionError, "Web requests are unavailable");
        return r;
    }
    r->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    // Poll gets the request back from the finished easy handle through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
    // curl writes into the request's own array, which therefore has to live as long as the handle.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->curlError_);
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one at a time, so that each target can be checked before anything goes there.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    auto timeoutMs = static_cast<long>(std::ceil(r->timeoutSeconds_ * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Lets curl give up early when the server announces too large a length; OnBody counts the
    // bytes that really arrive, for answers that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    if (r->method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the data, so requestBody_ must stay
        // unchanged while the handle is in use, also for a 307 or 308 that sends it again.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->requestBody_.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->requestBody_.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    pump->Add(r.get());
    return r;
}

// Leaves the pump first: the easy handle has to be out of the multi before it is cleaned up.
WebRequest::~WebRequest() {
    if (pump_) pump_->Remove(this);
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t n = size * count;
    // An answer of exactly the limit passes: with a limit of 100 and 90 bytes held, a chunk of 10
    // is kept and one of 11 ends the transfer.
    if (r->body_.size() + n > static_cast<size_t>(r->maxBody_)) {
        r->overCap_ = true;
        return 0;  // curl ends the transfer with a write error
    }
    r->body_.append(data, n);
    return n;
}

// 50 of 200 bytes gives 0.25. An unknown length gives 0, and the cap of 0.99 leaves 1 to finished
// requests.
float WebRequest::Progress() const {
    if (IsDone()) return 1.0f;
    if (!easy_) return 0.0f;
    curl_off_t got = 0, total = -1;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_SIZE_DOWNLOAD_T, &got);
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total <= 0) return 0.0f;
    return std::clamp(static_cast<float>(got) / static_cast<float>(total), 0.0f, 0.99f);
}

void WebRequest::Abort() {
    if (IsDone()) return;
    if (pump_) pump_->Remove(this);
    Finish(WebRequestResult::ConnectionError, "Request aborted");
}

// Setting result_ is what makes IsDone true. The body is left alone, so an HTTP error keeps its
// text.
void WebRequest::Finish(WebRequestResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
}

void WebRequest::Complete(int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    auto* easy = static_cast<CURL*>(easy_);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    // Tested before the general error branch, because a stop by OnBody arrives as a mere write
    // error and would lose the message about the limit.
    if (overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
        body_.clear();
        Finish(WebRequestResult::ConnectionError,
               "Answer larger than the limit of " + std::to_string(maxBody_) + " bytes");
        return;
    }
    if (code != CURLE_OK) {
        // The buffer has the more detailed text but may be empty; then curl's general text for the
        // code serves.
        std::string text = curlError_[0] ? curlError_ : curl_easy_strerror(code);
        // A time-out counts only before any connection: a server that took the request and stalled is a fault.
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        unreachable_ = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
                       code == CURLE_COULDNT_CONNECT || (code == CURLE_OPERATION_TIMEDOUT && connected == 0);
        Finish(WebRequestResult::ConnectionError, text);
        return;
    }
    if (responseCode_ == 301 || responseCode_ == 302 || responseCode_ == 303 || responseCode_ == 307 ||
        responseCode_ == 308) {
        char* location = nullptr;
        // curl gives the absolute address here, even if the server sent a relative one. Without a
        // target the status falls through, and as it is below 400 the request ends as a success.
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (location && *location) {
            FollowRedirect(location);
            return;
        }
    }
    if (responseCode_ >= 400) {
        Finish(WebRequestResult::ProtocolError, "HTTP " + std::to_string(responseCode_));
        return;
    }
    Finish(WebRequestResult::Success, {});
}

bool WebRequest::FollowRedirect(const std::string& target) {
    // Drops the redirect page's body, so that text() does not offer it as an answer.
    auto refuse = [&](const std::string& why) {
        body_.clear();
        Finish(WebRequestResult::ConnectionError, "Redirect not followed: " + why);
        return false;
    };
    // With a limit of 3, the third redirect is followed and the fourth refused.
    if (++redirects_ > maxRedirects_)
        return refuse("more than " + std::to_string(maxRedirects_) + " redirects");
    std::string why;
    if (!RedirectAllowed(currentUrl_, target, &why)) return refuse(why);
    // The time-out covers all hops together: with 10 seconds allowed and 4 spent, the next
    // transfer gets 6000 ms.
    const double left = timeoutSeconds_ - std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (left <= 0) return refuse("the request timed out");

    auto* easy = static_cast<CURL*>(easy_);
    // Saved before the reset below, since the choice of method further down depends on it.
    const long status = responseCode_;
    currentUrl_ = target;
    body_.clear();
    overCap_ = false;
    responseCode_ = 0;
    curlError_[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, currentUrl_.c_str());
    // Rounded up, so a remainder under a millisecond does not become 0, which would lift the
    // time-out.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(left * 1000.0)));
    // As browsers do: 301, 302 and 303 fetch the new address; 307 and 308 repeat the request as it was.
    if (method_ == "POST" && status != 307 && status != 308) {
        method_ = "GET";
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    WebRequestPump* pump = WebRequestPump::Current();
    if (!pump) return refuse("web requests are unavailable");
    pump->Add(this);
    return true;
}

bool WebRequest::RedirectAllowed(const std::string& from, const std::string& to, std::string* why) {
    struct Origin {
        std::string scheme, host, port;
    };
    auto parse = [](const std::string& url, Origin& o) {
        CURLU* u = curl_url();
        if (!u) return false;
        bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
        // CURLU_DEFAULT_PORT fills in the scheme's port, so an https address without one equals
        // one that names 443. After a failure the loop goes on without reading more parts.
        for (auto [part, out, flags] : {std::tuple{CURLUPART_SCHEME, &o.scheme, 0u},
                                        std::tuple{CURLUPART_HOST, &o.host, 0u},
                                        std::tuple{CURLUPART_PORT, &o.port, static_cast<unsigned>(CURLU_DEFAULT_PORT)}}) {
            char* text = nullptr;
            if (ok && curl_url_get(u, part, &text, flags) == CURLUE_OK && text) *out = text;
            else ok = false;
            curl_free(text);
        }
        curl_url_cleanup(u);
        for (char& c : o.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : o.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ok;
    };
    auto say = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    Origin a, b;
    if (!parse(from, a)) return say("cannot read the address " + from);
    if (!parse(to, b)) return say("cannot read the target " + to);
    if (b.scheme != "http" && b.scheme != "https") return say("the target " + to + " is not http or https");
    if (a.host != b.host) return say("the target " + to + " is on another host");
    if (a.scheme == "https" && b.scheme == "http") return say("the target " + to + " drops https");
    // Ports are compared only within one scheme: a move from http to https normally changes the
    // port from 80 to 443.
    if (a.scheme == b.scheme && a.port != b.port) return say("the target " + to + " is on another port");
    return true;
}

WebRequestLimits WebRequest::FormLimits() {
    return {Limits().timeoutSeconds, Limits().formBytes, build::kWebRequestMaxRedirects};
}

WebRequestLimits WebRequest::PictureLimits() {
    return {Limits().timeoutSeconds, Limits().pictureBytes, build::kWebRequestMaxRedirects};
}

// Start copies the limits into each request, so a change reaches only requests started later.
void WebRequest::SetTimeoutSeconds(double seconds) { Limits().timeoutSeconds = seconds; }

void WebRequest::SetBodyLimits(long formBytes, long pictureBytes) {
    Limits().formBytes = formBytes;
    Limits().pictureBytes = pictureBytes;
}

void WebRequest::ResetLimits() { Limits() = LimitSettings{}; }

void WebRequest::PollAll() {
    if (WebRequestPump* pump = WebRequestPump::Current()) pump->Poll();
}

void WebRequest::RecordInto(std::function<void(const WebExchange&)> recorder) {
    if (WebRequestPump* pump = WebRequestPump::Current()) pump->RecordInto(std::move(recorder));
}

void WebRequest::ReplayFrom(std::deque<WebExchange> exchanges) {
    if (WebRequestPump* pump = WebRequestPump::Current()) pump->ReplayFrom(std::move(exchanges));
}

size_t WebRequest::activeCount() {
    WebRequestPump* pump = WebRequestPump::Current();
    return pump ? pump->count() : 0;
}

}  // namespace lip
