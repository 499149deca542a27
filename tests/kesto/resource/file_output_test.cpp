/*
 * Exercises the file helpers open_file, delete_file, atomic_write and list_folder inside a fresh
 * temporary folder for each test. The fixture's at() builds every FilesystemString under that
 * folder, and the tests then check the results on disk with std::filesystem. The cases establish
 * which open modes create missing parent folders. They also check that a failed atomic write keeps
 * the old contents and leaves no temporary file, and how folder listings are filtered and sorted.
 */
#include "kesto/resource/file_output.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kesto::resource;
using kesto::FilesystemString;
namespace fs = std::filesystem;

namespace {

class FileOutput : public ::testing::Test {
protected:
    FilesystemString at(std::string_view relative) const {
        // Joins the temporary folder and the relative name with a single '/', so
        // "new/deeper/file.dat" becomes "<temp>/new/deeper/file.dat".
        return FilesystemString(dir.str(), false) + "/" + std::string(relative);
    }
    tarbell::test::TempDir dir;
};

TEST_F(FileOutput, WriteCreatesMissingFoldersThenAppendAndRead) {
    auto path = at("new/deeper/file.dat");
    {
        // The inner block ends the FilePtr's life, so the file is closed before it is reopened for
        // appending. The "wb" open must succeed even though neither "new" nor "new/deeper" exists
        // yet.
        FilePtr f = open_file(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("one", f.get());
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "deeper"));
    {
        FilePtr f = open_file(path, "ab");
        ASSERT_NE(f, nullptr);
        std::fputs("two", f.get());
    }
    FilePtr f = open_file(path, "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // Three bytes from the write plus three appended give six. The buffer starts zeroed and is
    // larger than six, so the text stays terminated for EXPECT_STREQ.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f.get()), 6u);
    EXPECT_STREQ(buf, "onetwo");
    // reading and appending never create folders
    EXPECT_EQ(open_file(at("absent/x.dat"), "rb"), nullptr);
    // Only the write mode makes parent folders; "rb" and "ab" on a missing folder return null and
    // leave no folder behind.
    EXPECT_EQ(open_file(at("absent/x.dat"), "ab"), nullptr);
    EXPECT_FALSE(fs::exists(dir.path() / "absent"));

    // The first delete reports true. The second finds nothing at the path and reports false.
    EXPECT_TRUE(delete_file(path));
    EXPECT_FALSE(delete_file(path));
    EXPECT_FALSE(fs::exists(dir.path() / "new/deeper/file.dat"));
}

TEST_F(FileOutput, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    auto path = at("saves/profile0.dat");
    std::string error;
    ASSERT_TRUE(atomic_write(path, std::string_view("first"), &error)) << error;
    ASSERT_TRUE(atomic_write(path, std::string_view("second"), &error)) << error;
    EXPECT_EQ(tarbell::test::read_file(dir.path() / "saves/profile0.dat"), "second");
    // A listing that holds only the target shows that both writes cleaned up after themselves.
    EXPECT_EQ(list_folder(at("saves")).size(), 1u);
}

TEST_F(FileOutput, AtomicWriteFailureKeepsTheOldFileAndNamesThePath) {
    dir.write("blocked/profile0.dat/inside", "x"); // the target is a folder
    dir.write("plain", "old");                     // a file where a folder should be
    // The first target is an existing folder, and the second has a plain file where its parent
    // folder should be. Both must fail, and the error text must contain the full path.
    for (const char* target : {"blocked/profile0.dat", "plain/profile0.dat"}) {
        SCOPED_TRACE(target);
        auto path = at(target);
        std::string error;
        EXPECT_FALSE(atomic_write(path, std::string_view("new"), &error));
        EXPECT_NE(error.find(path.str()), std::string::npos) << error;
    }
    EXPECT_EQ(tarbell::test::read_file(dir.path() / "blocked/profile0.dat/inside"), "x");
    EXPECT_EQ(tarbell::test::read_file(dir.path() / "plain"), "old");
    // no temporary file is left behind
    auto left = list_folder(at("blocked"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "profile0.dat");
}

// Files are written below "p" so that list_folder sees exactly these five entries.
TEST_F(FileOutput, ListFolderMatchesIgnoringCaseSkipsDotsAndSorts) {
    dir.write("p/profile1.dat", "");
    dir.write("p/Profile0.DAT", "");
    dir.write("p/settings.dat", "");
    dir.write("p/notes.txt", "");
    dir.write("p/sub.dat/x", "");
    auto folder = FilesystemString(dir.str() + "/p", false);
    std::vector<std::string> names;
    for (const auto& e : list_folder(folder, "profile?.dat"))
        names.push_back(e.name);
    // "Profile0.DAT" matches "profile?.dat" because matching ignores case. "settings.dat",
    // "notes.txt" and the folder "sub.dat" do not match, and the matches come back sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"Profile0.DAT", "profile1.dat"}));
    auto all = list_folder(folder);
    ASSERT_EQ(all.size(), 5u);
    // The unfiltered listing has all five entries, with the folder "sub.dat" sorting last and
    // flagged as a folder. A folder that does not exist gives an empty list.
    EXPECT_EQ(all[4].name, "sub.dat");
    EXPECT_TRUE(all[4].is_folder);
    EXPECT_FALSE(all[0].is_folder);
    EXPECT_TRUE(list_folder(at("nowhere")).empty());
}

} // namespace
