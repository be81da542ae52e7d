/*
 * Runs WebRequest against a real HTTP server on the loopback address. The fixture registers one
 * route per behaviour and starts the server; a test then starts a request, steps engine frames
 * until it ends, and reads its result, error and text. Timeout and body caps are static on
 * WebRequest and so shared by every test, which is why SetUp shortens the timeout and TearDown
 * puts the limits back. The redirect rule is also checked alone, without a server, and the last
 * test drives requests from a component's routine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LoopbackServer.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/net/WebRequest.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;
using lip::test::LoopbackServer;

namespace {

using Clock = std::chrono::steady_clock;

class WebRequestTest : public ::testing::Test {
protected:
    // Declared before the harness, so destroyed after it: the engine is gone before the server it
    // was talking to.
    LoopbackServer server;
    Harness h;
    // Longest single engine step seen by Await. Each test has its own fixture object, so it starts
    // again from zero.
    double slowestFrameMs = 0;

    void SetUp() override {
        auto& s = server.server();
        // Sends back the body as received along with its content type, so a test can compare the
        // exact encoding that went over the wire.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got:" + req.body + ";type:" + req.get_header_value("Content-Type"), "text/plain");
        });
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("picture bytes", "image/png"); });
        s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server broke", "text/plain");
        });
        // Holds the reply back in Stall(), so the client's own timeout has to end the request.
        s.Post("/silent", [this](const httplib::Request&, httplib::Response& res) {
            server.Stall();
            res.set_content("too late", "text/plain");
        });
        // The whole body is set at once, so its length is known before sending: 10,485,760 bytes,
        // 40 times the default form cap of 256 KiB.
        s.Post("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10 * 1024 * 1024, 'x'), "text/plain");
        });
        // No length given up front: the cap must hold while the body streams in.
        s.Post("/stream", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again and again with the bytes sent so far; at 64 KiB a call
            // it would take 160 chunks to reach 10 MiB. Returning the result of write ends the
            // stream once the client has hung up.
            res.set_chunked_content_provider("text/plain", [](size_t sent, httplib::DataSink& sink) {
                if (sent >= 10u * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                std::string chunk(64 * 1024, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Each hop stays on the same scheme and host, so only the redirect count can end this one.
        // Status 307 keeps the method, which brings the client back to this POST route.
        s.Post("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 307); });
        s.Post("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        // 307 keeps both method and body; /echo is registered for POST only and could not show the
        // form after a switch to GET.
        s.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
        server.Start();
        // Short enough that the silent route fails quickly, long enough for loopback replies.
        WebRequest::SetTimeoutSeconds(0.5);
    }
    // The limits outlive the fixture. Without this, the half-second timeout or a tiny body cap set
    // by one test would carry over into the next.
    void TearDown() override { WebRequest::ResetLimits(); }

    // Steps frames in real time until the request ends, timing every frame.
    void Await(const std::shared_ptr<WebRequest>& r, double maxSeconds = 10) {
        // Wall-clock bound: a request that never ends fails the assertion after the loop instead
        // of hanging the test program.
        auto deadline = Clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!r->IsDone() && Clock::now() < deadline) {
            auto start = Clock::now();
            h.Step();
            // Only the step is timed. The sleep below stays outside, so the figure shows how long
            // the engine itself held up a frame.
            slowestFrameMs = std::max(slowestFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion in a helper returns from the helper only; the calling test goes on to
        // its own checks.
        ASSERT_TRUE(r->IsDone()) << r->url();
    }
};

TEST_F(WebRequestTest, FormPostSendsTheFieldsEncodedInOrder) {
    auto r = WebRequest::PostForm(server.Url("/echo"), {{"tablename", "basic settings"}, {"packageName", "a&b=c"}});
    // Starting a request never completes it on the spot, so callers can rely on at least one wait.
    EXPECT_FALSE(r->IsDone());
    Await(r);
    EXPECT_EQ(r->result(), WebRequestResult::Success) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->error(), "");
    // A space becomes %20, not a plus sign, and the & and = inside a value become %26 and %3D.
    // Left as they are, "a&b=c" would read as a second field.
    EXPECT_EQ(r->text(), "got:tablename=basic%20settings&packageName=a%26b%3Dc;type:application/x-www-form-urlencoded");
    // A finished request leaves the active count even though r still owns it.
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

TEST_F(WebRequestTest, PictureGetAndARedirectWithinTheLimit) {
    auto picture = WebRequest::GetPicture(server.Url("/ok"));
    auto moved = WebRequest::PostForm(server.Url("/moved"), {{"a", "1"}});
    // Both requests are already under way, so the frames stepped for the first also serve the
    // second.
    Await(picture);
    Await(moved);
    EXPECT_EQ(picture->result(), WebRequestResult::Success);
    EXPECT_EQ(picture->text(), "picture bytes");
    EXPECT_EQ(moved->result(), WebRequestResult::Success) << moved->error();
    EXPECT_EQ(moved->text().substr(0, 7), "got:a=1");
}

// Redirects stay with the first address's scheme and host, may move from http to https there, and never back.
TEST(WebRequestRedirectTest, OnlyTheSameSchemeAndHostOrAnUpgradeToHttpsIsFollowed) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a.example/x", "http://a.example/y?z=1", true},
        {"http://a.example/x", "http://A.EXAMPLE:80/y", true},
        {"http://a.example/x", "https://a.example/x", true},
        {"https://a.example:8443/x", "https://a.example:8443/y", true},
        {"https://a.example/x", "http://a.example/x", false},
        {"http://a.example/x", "http://b.example/x", false},
        {"http://a.example/x", "http://a.example.evil/x", false},
        {"http://a.example/x", "http://a.example:8080/x", false},
        {"http://127.0.0.1:8787/x", "http://localhost:8787/x", false},
        {"http://a.example/x", "file:///etc/passwd", false},
        {"http://a.example/x", "gopher://a.example/x", false},
        {"http://a.example/x", "not an address", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(WebRequest::RedirectAllowed(c.from, c.to, &why), c.allowed) << c.from << " -> " << c.to;
        // The reason is filled in exactly when the redirect is refused.
        EXPECT_EQ(why.empty(), c.allowed) << why;
    }
}

// A 307 to another server would re-send the form there; it is not followed, and that server hears nothing.
TEST_F(WebRequestTest, ARedirectToAnotherServerIsNotFollowed) {
    LoopbackServer other;
    // Atomic because the server runs its handlers on other threads than the test.
    std::atomic<int> otherHits{0};
    other.server().Post("/echo", [&](const httplib::Request&, httplib::Response& res) {
        ++otherHits;
        res.set_content("other", "text/plain");
    });
    other.Start();
    const std::string toOther = other.Url("/echo");
    // Same server and port under another host name, so the refusal must come from comparing names,
    // not from where the connection would end up.
    const std::string toOtherName = "http://localhost:" + std::to_string(server.port()) + "/echo";
    server.server().Post("/away", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(toOther, 307); });
    server.server().Post("/renamed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(toOtherName, 308);
    });
    for (const char* path : {"/away", "/renamed"}) {
        SCOPED_TRACE(path);
        auto r = WebRequest::PostForm(server.Url(path), {{"tablename", "basicsettings"}});
        Await(r);
        EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
        EXPECT_NE(r->error().find("Redirect not followed"), std::string::npos) << r->error();
        EXPECT_EQ(r->text(), "");
    }
    EXPECT_EQ(otherHits.load(), 0);
}

TEST_F(WebRequestTest, EveryFailureEndsWithItsErrorTextAndTheFramesKeepRunning) {
    // ProtocolError means a full reply arrived with a failing status; ConnectionError covers every
    // case where no acceptable reply was received, including an oversized body or a refused
    // redirect.
    struct Case {
        const char* name;
        std::string url;
        WebRequestResult result;
        const char* errorHas;
    } cases[] = {
        {"HTTP 500", server.Url("/fail"), WebRequestResult::ProtocolError, "HTTP 500"},
        {"refused", "http://127.0.0.1:" + std::to_string(lip::test::ClosedPort()) + "/x",
         WebRequestResult::ConnectionError, "127.0.0.1"},
        {"never answers", server.Url("/silent"), WebRequestResult::ConnectionError, "timed out"},
        {"10 MB with a length", server.Url("/huge"), WebRequestResult::ConnectionError, "larger than the limit"},
        {"10 MB streamed", server.Url("/stream"), WebRequestResult::ConnectionError, "larger than the limit"},
        {"redirect loop", server.Url("/loop"), WebRequestResult::ConnectionError, "redirect"},
        {"redirect to a file", server.Url("/to-file"), WebRequestResult::ConnectionError, ""},
        {"not http", "ftp://127.0.0.1/x", WebRequestResult::ConnectionError, "only http and https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = Clock::now();
        auto r = WebRequest::PostForm(c.url, {{"tablename", "basicsettings"}});
        Await(r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_NE(r->error(), "");
        EXPECT_NE(r->error().find(c.errorHas), std::string::npos) << "[" << r->error() << "]";
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
        if (c.result == WebRequestResult::ConnectionError) {
            // Part of an oversized body may be kept, but never more than the form cap.
            EXPECT_LE(r->text().size(), 256u * 1024);
        }
    }
    EXPECT_EQ(server.server().is_running(), true);
    // Covers all the cases above. The bound is well under the 500 ms timeout, so a step that
    // blocked on the silent route would show up here.
    EXPECT_LT(slowestFrameMs, 100.0) << "a frame waited for the network";
}

TEST_F(WebRequestTest, TheCapIsPerKindAndTheBuildLimitsAreTheDefaults) {
    // Undoes the half-second timeout from SetUp, so the checks below see the defaults.
    WebRequest::ResetLimits();
    EXPECT_EQ(WebRequest::FormLimits().maxBodyBytes, 256 * 1024);
    EXPECT_EQ(WebRequest::PictureLimits().maxBodyBytes, 2 * 1024 * 1024);
    EXPECT_EQ(WebRequest::FormLimits().timeoutSeconds, 15.0);
    EXPECT_GT(WebRequest::FormLimits().maxRedirects, 0);

    // The form cap comes first, then the picture cap. Four bytes cannot hold the echo, which
    // already starts with "got:a=1", while the 13 bytes of "picture bytes" fit in 1024.
    WebRequest::SetBodyLimits(4, 1024);
    auto form = WebRequest::PostForm(server.Url("/echo"), {{"a", "1"}});
    auto picture = WebRequest::GetPicture(server.Url("/ok"));
    Await(form);
    Await(picture);
    EXPECT_EQ(form->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(form->text(), "");
    EXPECT_EQ(picture->result(), WebRequestResult::Success);
}

TEST_F(WebRequestTest, DroppingOrAbortingARequestStopsItsTransfer) {
    auto kept = WebRequest::PostForm(server.Url("/silent"), {});
    { auto dropped = WebRequest::PostForm(server.Url("/silent"), {}); }
    // The dropped request lost its last owner at the closing brace and is gone at once, with no
    // frame stepped; the active list must therefore not keep requests alive.
    EXPECT_EQ(WebRequest::activeCount(), 1u);
    h.Step(3);
    // Takes effect immediately: the checks below run before another frame.
    kept->Abort();
    EXPECT_TRUE(kept->IsDone());
    EXPECT_EQ(kept->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(kept->error(), "Request aborted");
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // Frames after the abort must run without tripping over either ended request.
    h.Step(3);
}

// A routine waits for the request without holding up the frame it runs in.
class Fetcher : public Component {
    LIP_COMPONENT(Fetcher, Component)
public:
    std::string url;
    std::string got;
    // Counts waits for the first request only; the second one uses WaitFor.
    int framesWaited = 0;
    void Start() override { StartRoutine(Run()); }
    // Shows both ways to wait: polling IsDone once a frame, and awaiting the request itself. The
    // "|" is added only after the second reply, so it marks the end of the routine for the test.
    Routine Run() {
        auto r = WebRequest::PostForm(url, {{"x", "y"}});
        while (!r->IsDone()) {
            ++framesWaited;
            co_await NextFrame();
        }
        got = r->text();
        auto again = WebRequest::PostForm(url, {{"x", "z"}});
        co_await WaitFor(again);
        got += "|" + again->text();
    }
};
LIP_REGISTER_COMPONENT(Fetcher)

TEST_F(WebRequestTest, ARoutineAwaitsRequests) {
    auto* f = h.Create("Fetcher")->AddComponent<Fetcher>();
    // Set after AddComponent, so this relies on Start running no earlier than the first step.
    f->url = server.Url("/echo");
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (f->got.find('|') == std::string::npos && Clock::now() < deadline) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(f->got.substr(0, 7), "got:x=y");
    EXPECT_NE(f->got.find("|got:x=z"), std::string::npos);
    EXPECT_GE(f->framesWaited, 1);
}

}  // namespace
