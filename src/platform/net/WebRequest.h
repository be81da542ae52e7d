#pragma once
// Web requests on libcurl's multi interface: a form POST and a picture GET. Transfers never block the frame: the
// engine's web request service advances every transfer once per frame at the start of the frame, and a routine
// waits for a request with co_await WaitFor(request). Where no engine runs, a request fails at once.
//
//   auto request = WebRequest::PostForm(url, {{"tablename", "basicsettings"}, {"packageName", id}});
//   co_await WaitFor(request);
//   if (request->result() != WebRequestResult::Success) Log::Warning(request->error());
//
// Only http and https are spoken, also after a redirect, and redirects are limited and stay with the first address's
// scheme and host (or move from http to https on that host; never back): a redirect elsewhere, or a 307/308 that
// would re-send the form to another server, ends the request as a connection error. Every request has a total
// time-out and a cap on the answer's size (build settings): without them a silent server would hold a request for
// ever and a huge answer could exhaust memory. Both end as a connection error with its error text.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"

namespace lip {

class WebRequestPump;

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,  // nothing usable came back: refused, timed out, too large, bad address
    ProtocolError,    // the server answered with an HTTP error status
};

struct WebRequestLimits {
    double timeoutSeconds = 0;  // total time for the whole transfer, redirects included
    long maxBodyBytes = 0;
    long maxRedirects = 0;
};

// A finished transfer as a session recording keeps it and a replay gives it back.
struct WebExchange {
    uint64_t sequence = 0;  // the order in which its engine started requests, from 0
    std::string method, url, requestBody;
    int64_t frame = 0;  // the frame it finished in
    WebRequestResult result = WebRequestResult::ConnectionError;
    long responseCode = 0;
    std::string text, error;
};

class WebRequest : public AsyncOperation {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    // The form goes URL-encoded as the body, fields in the given order. Answers are capped as settings and lists.
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Form& form);
    // Answers are capped as pictures.
    static std::shared_ptr<WebRequest> GetPicture(const std::string& url);

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone() const override { return result_ != WebRequestResult::InProgress; }
    float Progress() const override;
    // Stops the transfer; it ends as a connection error "Request aborted".
    void Abort();

    WebRequestResult result() const { return result_; }
    const std::string& url() const { return url_; }
    long responseCode() const { return responseCode_; }  // 0 when no answer came
    // Empty on success; otherwise the transport's text or "HTTP <status>".
    const std::string& error() const { return error_; }
    // A connection error where no server could be reached at all (the name does not resolve, nothing answers, the
    // time ran out): what every start without a network sees, as opposed to a server that answered wrongly.
    bool unreachable() const { return unreachable_; }
    // The answer's body; whatever arrived, also with an HTTP error status.
    const std::string& text() const { return body_; }
    const std::string& method() const { return method_; }
    const std::string& requestBody() const { return requestBody_; }

    // The limits new requests get: the build settings unless a test changed them.
    static WebRequestLimits FormLimits();
    static WebRequestLimits PictureLimits();
    static void SetTimeoutSeconds(double seconds);
    static void SetBodyLimits(long formBytes, long pictureBytes);
    static void ResetLimits();

    // Whether a redirect from one address to another may be followed: same scheme, host and port, or http to https
    // on the same host. Otherwise false, with the reason in *why.
    static bool RedirectAllowed(const std::string& from, const std::string& to, std::string* why = nullptr);

    // Advances every transfer of the current engine once; its service does this at the start of each frame. Safe to
    // call any time on the main thread; a no-op where no engine runs.
    static void PollAll();
    static size_t activeCount();

    // On the current engine. Recording: told of every transfer as it finishes. Replay: nothing is sent; the k-th
    // request started gets the exchange of sequence k, in the frame it finished in; one the recording never saw
    // finish stays in progress.
    static void RecordInto(std::function<void(const WebExchange&)> recorder);
    static void ReplayFrom(std::deque<WebExchange> exchanges);

private:
    friend class WebRequestPump;
    WebRequest() = default;
    static std::shared_ptr<WebRequest> Start(std::string method, const std::string& url, std::string body,
                                             const WebRequestLimits& limits);
    void Finish(WebRequestResult result, std::string error);
    void Complete(int curlCode);
    // Sends the request again to a redirect's target; false when it may not be followed (the request is then
    // finished with the reason).
    bool FollowRedirect(const std::string& target);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    std::string method_;
    std::string url_;
    std::string requestBody_;
    std::string body_;
    std::string error_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    long responseCode_ = 0;
    long maxBody_ = 0;
    bool overCap_ = false;
    bool unreachable_ = false;
    std::string currentUrl_;  // where the transfer now goes, after redirects
    long redirects_ = 0;
    long maxRedirects_ = 0;
    double timeoutSeconds_ = 0;
    std::chrono::steady_clock::time_point started_;
    void* easy_ = nullptr;  // CURL*, owned while the transfer runs
    WebRequestPump* pump_ = nullptr;  // the pump running the transfer, if any
    uint64_t sequence_ = 0;
    bool sequenced_ = false;
    char curlError_[256] = {};
};

}  // namespace lip
