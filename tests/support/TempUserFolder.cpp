// Linked into every test program: each test process gets a user folder of its own in the temp folder, through
// XDG_DATA_HOME, before any test asks where the player's data goes. A test that never names a folder (an engine
// writing analytics, a child game started without --user-dir) then writes there, and the folder goes when the
// process ends; nothing reaches a player's own progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TempUserFolder : public testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lipstick-test-user-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a temporary user folder in " << std::filesystem::temp_directory_path();
            return;
        }
        folder_ = pattern;
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

[[maybe_unused]] testing::Environment* const kTempUserFolder = testing::AddGlobalTestEnvironment(new TempUserFolder);

}  // namespace
