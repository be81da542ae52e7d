/*
 * Takes records through JSON and XML, as text and as files, and checks that they come back equal
 * and that unreadable input is refused. Sample lists its members in Describe, Filled() supplies
 * one with awkward values, and ExpectSame() compares two of them member by member. The file tests
 * point the global data path at a folder of their own, in which the helper keeps JSON and XML
 * files in separate sub-folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "services/JsonXmlHelper.h"
#include "services/VexoBasicGameSettings.h"
#include "services/VexoGamesList.h"

using namespace lip;

namespace {

// A record with every kind of member the helper maps, lists of records and of numbers included.
struct Sample {
    // A member that the JSON text doesn't mention ends up with its default from here, not with
    // what the record held before.
    int count = 0;
    float ratio = 0;
    bool on = false;
    std::string name;
    std::vector<int> numbers;
    VexoGamesList games;

    // The names given here are the ones looked up in the text, so they must match the keys and
    // elements the tests write by hand, such as "count".
    static void Describe(RecordFields<Sample>& f) {
        f.Field("count", &Sample::count)
            .Field("ratio", &Sample::ratio)
            .Field("on", &Sample::on)
            .Field("name", &Sample::name)
            .Field("numbers", &Sample::numbers)
            .Field("games", &Sample::games);
    }
};

// Holds values that careless reading or writing would spoil: a negative number, markup characters
// and quotes, an id with leading zeros and an empty id.
Sample Filled() {
    Sample s;
    s.count = -3;
    s.ratio = 0.5f;
    s.on = true;
    s.name = "a <b> & \"c\"";
    s.numbers = {1, 2, 3};
    s.games.gamesdata = {{1, "com.maker.one", "000123"}, {2, "com.maker.two", ""}};
    return s;
}

void ExpectSame(const Sample& a, const Sample& b) {
    EXPECT_EQ(a.count, b.count);
    EXPECT_FLOAT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.on, b.on);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.numbers, b.numbers);
    // Stops here when the sizes differ, as the loop would otherwise index past the end of the
    // shorter list. The assertion leaves this function only, not the calling test.
    ASSERT_EQ(a.games.gamesdata.size(), b.games.gamesdata.size());
    for (size_t i = 0; i < a.games.gamesdata.size(); ++i) {
        EXPECT_EQ(a.games.gamesdata[i].sno, b.games.gamesdata[i].sno);
        EXPECT_EQ(a.games.gamesdata[i].packageName, b.games.gamesdata[i].packageName);
        EXPECT_EQ(a.games.gamesdata[i].appStoreId, b.games.gamesdata[i].appStoreId);
    }
}

class JsonXmlFilesTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the removal below
        // clears what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("lipstick-jsonxml-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        Application::SetPersistentDataPath(dir.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Application::Reset();
    }
};

TEST(JsonXmlStringTest, LoadFromStringStripsBracketsUnlessAnArrayIsWanted) {
    // basicSettings is a single record here, while the text wraps it in an array of one; without
    // the outer brackets it fits.
    VexoBasicGameSettings s;
    // The document's brackets go; those inside a text, escaped quotes before them included, stay.
    ASSERT_TRUE(JsonXmlHelper::LoadFromString(
        s, R"({"basicSettings":[{"bigAd":"x[1]","smallAd":"q\"[\\","delayInAds":4}]})", false));
    EXPECT_EQ(s.basicSettings.bigAd, "x[1]");
    // The text ends in an escaped backslash just before its closing quote. Taking that quote for
    // an escaped one would put the bracket removal out of step for the rest of the document.
    EXPECT_EQ(s.basicSettings.smallAd, "q\"[\\");
    EXPECT_EQ(s.basicSettings.delayInAds, 4);

    VexoGamesList list;
    ASSERT_TRUE(JsonXmlHelper::LoadFromString(list, R"({"gamesdata":[{"sno":1,"packageName":"p[1]"},{"sno":2}]})", true));
    ASSERT_EQ(list.gamesdata.size(), 2u);
    EXPECT_EQ(list.gamesdata[0].packageName, "p[1]");
    EXPECT_EQ(list.gamesdata[1].sno, 2);
}

TEST(JsonXmlStringTest, ReadingIsForgivingWithOutsideDataButRefusesWhatCannotBeRead) {
    // Starts from a filled record, so that name and numbers, absent from the text, can be seen to
    // be emptied.
    Sample s = Filled();
    std::string error;
    // Unknown members skipped, missing ones fresh, numbers and switches sent as text taken as such.
    ASSERT_TRUE(JsonXmlHelper::LoadJsonValue(s, R"({"count":"12","on":"true","ratio":"0.25","extra":{"a":1},
        "games":{"gamesdata":[{"sno":"5","appStoreId":42}]}})", &error)) << error;
    EXPECT_EQ(s.count, 12);
    EXPECT_TRUE(s.on);
    EXPECT_FLOAT_EQ(s.ratio, 0.25f);
    EXPECT_EQ(s.name, "");
    EXPECT_TRUE(s.numbers.empty());
    ASSERT_EQ(s.games.gamesdata.size(), 1u);
    EXPECT_EQ(s.games.gamesdata[0].sno, 5);
    EXPECT_EQ(s.games.gamesdata[0].appStoreId, "42");

    // In turn: text cut short, a word for a number, an object for a list, an array for the record,
    // and a broken literal.
    for (const char* bad : {R"({"count":)", R"({"count":"twelve"})", R"({"numbers":{"a":1}})", R"([1,2])", "nul"}) {
        SCOPED_TRACE(bad);
        Sample kept = Filled();
        // Cleared each time, so a message left by the previous text can't pass for this one's.
        error.clear();
        EXPECT_FALSE(JsonXmlHelper::LoadJsonValue(kept, bad, &error));
        EXPECT_FALSE(error.empty());
        ExpectSame(kept, Filled());
    }
    Sample untouched = Filled();
    EXPECT_TRUE(JsonXmlHelper::LoadJsonValue(untouched, ""));  // empty text: nothing to do
    ExpectSame(untouched, Filled());
}

TEST(JsonXmlStringTest, ObjectToStringRoundTrips) {
    Sample back;
    ASSERT_TRUE(JsonXmlHelper::LoadJsonValue(back, JsonXmlHelper::LoadFromObjToString(Filled())));
    ExpectSame(back, Filled());
}

TEST_F(JsonXmlFilesTest, JsonFilesRoundTripAndAMissingFileChangesNothing) {
    ASSERT_TRUE(JsonXmlHelper::SetToJson(Filled(), "slot1"));
    // SetUp removed the whole folder, so saving has to create both it and the JSON folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "JSON" / "slot1.json"));
    Sample back;
    ASSERT_TRUE(JsonXmlHelper::LoadFromJson(back, "slot1"));
    ExpectSame(back, Filled());
    ASSERT_TRUE(JsonXmlHelper::SetToJson(Sample{}, "slot1"));  // replaced
    ASSERT_TRUE(JsonXmlHelper::LoadFromJson(back, "slot1"));
    // back still held -3 from the first load, so 0 shows that the file was replaced and the record
    // overwritten.
    EXPECT_EQ(back.count, 0);

    Sample kept = Filled();
    // A missing JSON file counts as success and leaves the record alone, whereas a missing XML
    // file fails with "File Not Exist".
    EXPECT_TRUE(JsonXmlHelper::LoadFromJson(kept, "absent"));
    ExpectSame(kept, Filled());

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "JSON" / "broken.json") << "{\"count\": ";
    LogCapture log;
    EXPECT_FALSE(JsonXmlHelper::LoadFromJson(kept, "broken"));
    ExpectSame(kept, Filled());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.json"));
}

TEST_F(JsonXmlFilesTest, XmlFilesRoundTripAndCheckTheirType) {
    ASSERT_TRUE(JsonXmlHelper::SetToXml(Filled(), "slot"));
    std::ifstream in(dir / "XML" / "slot.xml");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<Sample>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<appStoreId>000123</appStoreId>"), std::string::npos) << xml;
    Sample back;
    std::string error;
    ASSERT_TRUE(JsonXmlHelper::LoadFromXml(back, "slot", &error)) << error;
    ExpectSame(back, Filled());  // the numeric-looking store id stays text

    VexoGamesList other;
    LogCapture log;
    // The file's root element is <Sample>, and the root has to match the name of the type being
    // loaded.
    EXPECT_FALSE(JsonXmlHelper::LoadFromXml(other, "slot", &error));
    EXPECT_NE(error.find("not a <VexoGamesList>"), std::string::npos) << error;
    EXPECT_FALSE(JsonXmlHelper::LoadFromXml(other, "missing", &error));
    EXPECT_EQ(error, "File Not Exist");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "File Not Exist"));
    // The root element is never closed; back must keep the values it was loaded with above.
    std::ofstream(dir / "XML" / "bad.xml") << "<Sample><count>1</count>";
    EXPECT_FALSE(JsonXmlHelper::LoadFromXml(back, "bad", &error));
    ExpectSame(back, Filled());
}

TEST_F(JsonXmlFilesTest, NamesThatLeaveTheirFolderAreRefused) {
    LogCapture log;
    // A climb out, a climb hidden behind a sub-folder, an absolute path, an empty name and a bare
    // parent.
    for (const char* name : {"../escape", "a/../../escape", "/etc/passwd", "", ".."}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(JsonXmlHelper::SetToJson(Filled(), name, &error));
        EXPECT_NE(error.find("refused"), std::string::npos);
        Sample s;
        EXPECT_FALSE(JsonXmlHelper::LoadFromXml(s, name, &error));
        EXPECT_FALSE(JsonXmlHelper::SetToXml(s, name, &error));
    }
    // From the JSON folder, "../escape" and "a/../../escape" would both land here; the next line
    // looks one level higher.
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
    EXPECT_TRUE(JsonXmlHelper::SetToJson(Filled(), "saves/slot2"));  // a sub-folder inside is fine
    EXPECT_TRUE(std::filesystem::exists(dir / "JSON" / "saves" / "slot2.json"));
}

}  // namespace
