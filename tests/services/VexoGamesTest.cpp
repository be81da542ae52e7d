/*
 * Checks where the list of other games and the store links come from. The first tests call the two
 * lookups directly: a loose one for sites and an exact one for games. The fetch tests run the
 * component against a local HTTP server, where the answer is wrapped, parsed and published through
 * statics, followed by a notification. The last test copies the links of a site with no server
 * involved. Because the results are static, each test that changes them resets them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LoopbackServer.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "services/VexoGames.h"
#include "services/VexoSitesDataScriptable.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;
using lip::test::LoopbackServer;

namespace {

// Derives the privacy and terms links from the store link, so a test can tell by value which entry
// was used. The Apple link is empty unless given, because an empty one is treated differently.
VexoSitesData Site(std::string name, std::string play, std::string apple = "") {
    VexoSitesData s;
    s.siteName = std::move(name);
    s.urlPlayStoreAccount = play;
    s.privacyPolicyUrl = play + "/privacy";
    s.termsOfUseUrl = play + "/terms";
    s.urlAppStoreAccount = std::move(apple);
    return s;
}

// The site name is searched for inside the package name, and the first entry that fits wins. For
// "com.lipstickrush.game", "Maker" fails and "LIPSTICK" fits, so the answer is "second" and the
// later entries are not reached. An empty name is found in any text, so in a real table it belongs
// last.
TEST(SitesDataTest, MatchesIgnoringCaseInListOrder) {
    VexoSitesDataScriptable table;
    table.listOfSitesData = {Site("Maker", "first"), Site("LIPSTICK", "second"), Site("", "any"), Site("rush", "third")};
    struct Case {
        const char* package;
        const char* play;
    } cases[] = {
        {"com.lipstickrush.game", "second"},  // "rush" matches too, but comes later
        {"com.MAKER.lipstick", "first"},
        {"org.other.app", "any"},             // the empty name matches everything
    };
    for (const auto& c : cases) {
        const VexoSitesData* site = table.GetSiteData(c.package);
        ASSERT_NE(site, nullptr) << c.package;
        EXPECT_EQ(site->urlPlayStoreAccount, c.play) << c.package;
    }
    table.listOfSitesData = {Site("maker", "x")};
    // With no empty name to catch the rest, a package that fits nothing gives null, which callers
    // have to check.
    EXPECT_EQ(table.GetSiteData("org.other.app"), nullptr);
}

// Unlike the site lookup, this one compares the whole name and its case. "com.a" is listed twice
// and gives "11", from the earlier entry; no match gives an empty string, not an error.
TEST(GamesListTest, AppStoreIdOfTheFirstExactMatch) {
    VexoGamesList list;
    list.gamesdata = {{1, "com.a", "11"}, {2, "com.b", "22"}, {3, "com.a", "33"}};
    EXPECT_EQ(list.GetAppStoreId("com.a"), "11");
    EXPECT_EQ(list.GetAppStoreId("com.b"), "22");
    EXPECT_EQ(list.GetAppStoreId("COM.A"), "");
    EXPECT_EQ(list.GetAppStoreId("com"), "");
}

class GamesFetchTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the harness and its components are gone before
    // the server they talk to.
    LoopbackServer server;
    // Set this before Run, because the handler reads it when the request comes in.
    std::string answer;
    std::string receivedBody;
    Harness h;
    VexoGames* games = nullptr;
    VexoSitesDataScriptable* sites = nullptr;
    std::vector<std::string> notes;
    int token = 0;

    void SetUp() override {
        // The path must equal dbLink, set below, plus the script's name. The answer goes out as
        // text/html, so the component cannot depend on a JSON content type.
        server.server().Post("/vexo/mobile/db/getmoregames.php", [this](const httplib::Request& req, httplib::Response& res) {
            receivedBody = req.body;
            res.set_content(answer, "text/html");
        });
        server.Start();
        VexoGames::ResetStatics();
        token = VexoGames::MoreGamesFetchNotifies.Add([this](const std::string& t) { notes.push_back(t); });
        GameObject* go = h.Create("Services");
        sites = go->AddComponent<VexoSitesDataScriptable>();
        games = go->AddComponent<VexoGames>();
        // No frame has run yet, so these fields, and whatever a test sets afterwards, are in place
        // before the component uses them.
        games->dbLink = server.Url("/vexo/mobile/db/");
        // The server sends a bare array; this prefix opens the object that gives it the name the
        // list is parsed by.
        games->jsonPrefix = R"({"gamesdata":)";
        games->sitesBasicData = sites;
        // Stands in when the server has no list to give.
        games->gamesListData.gamesdata = {{0, "default.game", "1"}};
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture while the event is static, so it must be
        // removed before the fixture goes.
        VexoGames::MoreGamesFetchNotifies.Remove(token);
        VexoGames::ResetStatics();
    }
    // The answer crosses a real socket, so frames are stepped while real time passes. An answer
    // that does not parse raises no notification, hence the second way out through the log. After
    // 10 seconds it simply returns, and the caller's checks fail.
    void Run() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (notes.empty() && !h.log().Contains(LogLevel::Error, "does not parse") &&
               std::chrono::steady_clock::now() < deadline) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(GamesFetchTest, TheListAnswerReplacesTheDefaultsAndTheSiteSetsTheLinks) {
    answer = R"([{"sno":1,"packageName":"com.maker.one","appStoreId":"111"},{"sno":2,"packageName":"com.maker.two","appStoreId":"222"}])";
    // The second entry fits this build's package name in spite of its capitals; the first one is
    // passed over.
    sites->listOfSitesData = {Site("nomatch", "x"), Site("LipStick", "https://store/dev")};
    std::string appleBefore = VexoGames::urlAppStoreAccount;
    Run();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_EQ(receivedBody, "tablename=gamesdata");
    ASSERT_NE(VexoGames::gamesList, nullptr);
    EXPECT_EQ(VexoGames::gamesList->gamesdata.size(), 2u);
    EXPECT_EQ(VexoGames::gamesList->GetAppStoreId("com.maker.two"), "222");
    EXPECT_EQ(VexoGames::urlPlayStoreAccount, "https://store/dev");
    EXPECT_EQ(VexoGames::privacyPolicyUrl, "https://store/dev/privacy");
    EXPECT_EQ(VexoGames::termsOfUseUrl, "https://store/dev/terms");
    EXPECT_EQ(VexoGames::urlAppStoreAccount, appleBefore);  // an empty one is not copied
}

TEST_F(GamesFetchTest, NotFoundKeepsTheDefaultListAndNoSiteKeepsTheBuildLinks) {
    // This is the body of a successful response, not an HTTP error status, and it still ends in a
    // "Success" notification.
    answer = "Not Found";
    sites->listOfSitesData = {Site("nomatch", "x", "y")};
    // Saved before the fetch, to show that the links of a site that does not fit are not used.
    std::string play = VexoGames::urlPlayStoreAccount;
    Run();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    ASSERT_NE(VexoGames::gamesList, nullptr);
    EXPECT_EQ(VexoGames::gamesList->GetAppStoreId("default.game"), "1");
    EXPECT_EQ(VexoGames::urlPlayStoreAccount, play);
    EXPECT_NE(play.find("/store/apps/dev?id="), std::string::npos);
}

TEST_F(GamesFetchTest, AnswerThatDoesNotParseLeavesNoList) {
    answer = R"([{"sno":1,)";
    Run();
    // Run stopped at the error line; a few more frames would let a late notification show itself.
    h.Step(5);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(VexoGames::gamesList, nullptr);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "the games answer does not parse"));
}

}  // namespace

namespace {

TEST(SiteLinksTest, AMatchCopiesItsLinksEvenEmptyButNeverAnEmptyAppleAccount) {
    VexoGames::ResetStatics();
    Harness h;
    GameObject* go = h.Create("Services");
    auto* sites = go->AddComponent<VexoSitesDataScriptable>();
    auto* games = go->AddComponent<VexoGames>();
    games->sitesBasicData = sites;
    VexoSitesData site;
    // Only the name and the Apple link are filled in, so the other links arrive empty and
    // overwrite what was there.
    site.siteName = "RUSH";
    site.urlAppStoreAccount = "https://apple/dev";
    sites->listOfSitesData = {site};
    // Called directly, without stepping, so no fetch takes part.
    games->InitializeBasicSitesData();
    EXPECT_EQ(VexoGames::urlPlayStoreAccount, "");
    EXPECT_EQ(VexoGames::privacyPolicyUrl, "");
    EXPECT_EQ(VexoGames::termsOfUseUrl, "");
    EXPECT_EQ(VexoGames::urlAppStoreAccount, "https://apple/dev");

    games->sitesBasicData = nullptr;  // no table: nothing changes
    // Puts the build's links back after the copy above emptied them.
    VexoGames::ResetStatics();
    std::string terms = VexoGames::termsOfUseUrl;
    games->InitializeBasicSitesData();
    EXPECT_EQ(VexoGames::termsOfUseUrl, terms);
    // Keeps the comparison above from passing merely because both texts are empty.
    EXPECT_FALSE(terms.empty());
    // There is no fixture here to restore the shared links for the next test.
    VexoGames::ResetStatics();
}

}  // namespace
