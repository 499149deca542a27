/*
 * Tests the resource layer: the MemoryResource cursor, file streams from the program folder, and
 * the manager that searches a data.pak archive before loose files. The GameFolder fixture points
 * the program and home folders at a temporary folder through PathScope and installs game_manager.
 * Its TearDown reinstalls default_manager while the scope is still alive, then drops the scope and
 * clears the factory. game_data_folder is checked for build-tree and installed layouts. A damage
 * test rewrites data.pak in several broken ways and rebuilds the manager each time, checking that
 * lookups give not-found or the loose copy, and that member damage is logged.
 */
#include "kesto/resource/resource.h"

#include "test_support.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

using namespace kesto::resource;
using kesto::FilesystemString;
using tarbell::test::Member;

namespace {

std::string text_of(Resource& r) {
    // Reads from the current position to the end, as the seek(1) case below relies on.
    auto bytes = read_all(r);
    return std::string(bytes.begin(), bytes.end());
}

// Opens a name through the installed manager; "<none>" when nothing has it.
std::string lookup(std::string_view name) {
    // The FilesystemString normalises back-slashes, case and slashes before the manager sees the
    // name.
    auto r = create_resource(FilesystemString(name));
    return r ? text_of(*r) : "<none>";
}

TEST(MemoryResource, ReadSkipSeekStopAtTheEnd) {
    MemoryResource r({'a', 'b', 'c', 'd', 'e'}, "mem");
    char buf[8] = {};
    EXPECT_EQ(r.read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(r.skip(2), 2u);
    EXPECT_EQ(r.tell(), 4u);
    // Only 'e' remains at position 4, so asking for 8 bytes returns 1. After that, reads and skips
    // return 0.
    EXPECT_EQ(r.read(buf, 8), 1u);
    EXPECT_EQ(buf[0], 'e');
    EXPECT_EQ(r.read(buf, 8), 0u);
    EXPECT_EQ(r.skip(1), 0u);
    // Seeking past the end leaves the position at the size, 5.
    r.seek(100);
    EXPECT_EQ(r.tell(), 5u);
    r.seek(1);
    EXPECT_EQ(text_of(r), "bcde");
    EXPECT_TRUE(r.is_valid());
    EXPECT_EQ(r.get_size(), 5u);
    EXPECT_EQ(r.name(), "mem");
}

// A program folder with loose files and, when asked, a data.pak beside them;
// the game's manager is installed over it for the test's life.
class GameFolder : public ::testing::Test {
protected:
    void install() {
        // PathScope makes the temporary folder the program folder, so data.pak and the loose files
        // resolve inside it.
        scope_ = std::make_unique<tarbell::test::PathScope>(dir.path(), dir.path() / "home");
        install_manager_factory(game_manager);
    }
    void TearDown() override {
        // Restores default_manager while the PathScope still holds the temporary folder, then
        // drops the scope and finally clears the factory.
        install_manager_factory(default_manager);
        scope_.reset();
        install_manager_factory(nullptr);
    }
    std::filesystem::path pak() const { return dir.path() / "data.pak"; }

    tarbell::test::TempDir dir;
    tarbell::test::LogCapture log;
    std::unique_ptr<tarbell::test::PathScope> scope_;
};

TEST_F(GameFolder, FileStreamTellsSeeksAndSkips) {
    dir.write("data/a.txt", "0123456789");
    install();
    // Back-slashes and capitals normalise to "data/a.txt", which is also the name the resource
    // reports.
    auto r = create_resource(FilesystemString("Data\\A.TXT"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->get_size(), 10u);
    EXPECT_EQ(r->skip(3), 3u);
    EXPECT_EQ(r->tell(), 3u);
    r->seek(8);
    EXPECT_EQ(text_of(*r), "89");
    // Reading "89" already left the cursor at the end, so the skip moves nothing.
    EXPECT_EQ(r->skip(5), 0u);
    EXPECT_EQ(r->name(), "data/a.txt");
}

TEST_F(GameFolder, ArchiveIsSearchedBeforeTheFolder) {
    dir.write("data/both.xml", "folder");
    dir.write("data/loose.xml", "loose");
    // Members flagged true are deflated. The 100000-byte member checks that a large deflated
    // member reads back whole.
    tarbell::test::write_zip(pak(), {{"data/both.xml", "packed", true},
                                     {"data/Capital.xml", "cap"},
                                     {"data/only.xml", std::string(100000, 'z'), true}});
    install();
    EXPECT_EQ(lookup("data/both.xml"), "packed");
    EXPECT_EQ(lookup("/data/both.xml"), "packed"); // one leading "/" is dropped
    EXPECT_EQ(lookup("data/loose.xml"), "loose");
    EXPECT_EQ(lookup("data/only.xml"), std::string(100000, 'z'));
    // members are matched exactly, and the caller's name is lowered
    EXPECT_EQ(lookup("data/Capital.xml"), "<none>");
    EXPECT_EQ(lookup("data/missing.xml"), "<none>");
    // "data" exists on disk as a folder but yields no resource.
    EXPECT_EQ(lookup("data"), "<none>"); // a folder is not a resource
}

TEST_F(GameFolder, MissingArchiveFallsBackToTheFolder) {
    dir.write("data/a.xml", "loose");
    install();
    EXPECT_EQ(lookup("data/a.xml"), "loose");
    EXPECT_EQ(lookup("data/b.xml"), "<none>");
}

TEST_F(GameFolder, DefaultManagerReadsOnlyTheFolder) {
    dir.write("data/a.xml", "loose");
    tarbell::test::write_zip(pak(), {{"data/a.xml", "packed"}});
    scope_ = std::make_unique<tarbell::test::PathScope>(dir.path(), dir.path() / "home");
    install_manager_factory(default_manager);
    // default_manager ignores data.pak, so the loose text is read even though the archive holds a
    // different copy.
    EXPECT_EQ(lookup("data/a.xml"), "loose");
}

// The data folder of a build tree (data beside the program) and of an
// installed copy (program in <prefix>/bin, data in <prefix>/share/tarbell).
TEST(GameDataFolder, BesideTheProgramFirstThenTheInstalledFolder) {
    struct Case {
        const char* what;
        std::vector<const char*> files; // below the temporary folder
        const char* expected;           // relative to it, "" = the program's folder
    };
    const Case cases[] = {
        {"build tree", {"Prefix/bin/data/a.xml", "Prefix/share/tarbell/data.pak"}, ""},
        {"packed copy in one folder", {"Prefix/bin/data.pak", "Prefix/share/tarbell/data.pak"}, ""},
        {"installed, packed", {"Prefix/share/tarbell/data.pak"}, "Prefix/share/tarbell/"},
        {"installed, loose", {"Prefix/share/tarbell/data/a.xml"}, "Prefix/share/tarbell/"},
        {"no data anywhere", {"Prefix/share/other/data.pak"}, ""},
        {"a folder named data.pak is no archive", {"Prefix/share/tarbell/data.pak/x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tarbell::test::TempDir dir;
        std::filesystem::create_directories(dir.path() / "Prefix/bin");
        for (const char* file : c.files)
            dir.write(file, "x");
        tarbell::test::PathScope scope(dir.path() / "Prefix/bin", dir.path() / "home");
        const std::string own = (dir.path() / "Prefix/bin/").string();
        // An empty expected value means the program folder with its trailing slash. For example,
        // "installed, packed" expects "<temp>/Prefix/share/tarbell/".
        const std::string expected = *c.expected ? (dir.path() / c.expected).string() : own;
        // The relative folder is chosen only when the program folder has neither a data folder nor
        // a data.pak file, and the relative folder has one of them. A folder named data.pak counts
        // as neither.
        EXPECT_EQ(game_data_folder("../share/tarbell"), expected);
        // An empty relative name always gives the program folder.
        EXPECT_EQ(game_data_folder(""), own);
    }
}

// The installed folder keeps its case and is read like the program's own.
TEST_F(GameFolder, ManagerOverAnInstalledFolderReadsItsArchiveThenItsFiles) {
    dir.write("Prefix/share/tarbell/data/both.xml", "folder");
    dir.write("Prefix/share/tarbell/data/loose.xml", "loose");
    tarbell::test::write_zip(dir.path() / "Prefix/share/tarbell/data.pak",
                             {{"data/both.xml", "packed", true}});
    std::filesystem::create_directories(dir.path() / "Prefix/bin");
    scope_ =
        std::make_unique<tarbell::test::PathScope>(dir.path() / "Prefix/bin", dir.path() / "home");
    const std::string folder = game_data_folder("../share/tarbell");
    // The folder string is captured by value, so every manager the factory builds reads the same
    // installed folder.
    install_manager_factory([folder] { return game_manager_at(folder); });
    // The caller's name is lowered to "data/both.xml" to match the member, while the installed
    // folder's own path keeps its case.
    EXPECT_EQ(lookup("Data/Both.xml"), "packed");
    EXPECT_EQ(lookup("data/loose.xml"), "loose");
    EXPECT_EQ(lookup("data/missing.xml"), "<none>");
}

// Damaged archives: never a crash, never a partial member handed out as whole.
TEST_F(GameFolder, DamagedArchiveGivesNotFoundAndNamesTheMember) {
    // The stored member is one repeated byte. The deflated member is letters from a fixed-seed
    // linear congruential sequence, so every run builds the same archive.
    const std::string stored(4000, 's');
    std::string deflated;
    unsigned seed = 1;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 214013u + 2531011u;
        deflated += char('a' + (seed >> 16) % 26);
    }
    tarbell::test::write_zip(pak(), {{"data/stored.bin", stored}, {"data/deflated.bin", deflated, true}});
    std::string bytes = tarbell::test::read_file(pak());

    struct Damage {
        const char* what;
        std::function<std::string(std::string)> apply;
        std::vector<const char*> lost; // members that must read as not found
    };
    auto flip_at = [](std::size_t at) {
        return [at](std::string b) {
            // XOR with a nonzero constant is sure to change the byte.
            b[at] ^= 0x5a;
            return b;
        };
    };
    // Lands 2000 bytes into the 4000-byte stored data. The next line finds the deflated member's
    // name, which is 17 characters long and appears first just before that member's data. From
    // there, +200 falls inside the compressed bytes.
    std::size_t in_stored = bytes.find(stored) + 2000;
    std::size_t deflate_start = bytes.find("data/deflated.bin") + 17;
    const Damage cases[] = {
        {"stored data changed", flip_at(in_stored), {"data/stored.bin"}},
        {"deflated data changed", flip_at(deflate_start + 200), {"data/deflated.bin"}},
        {"truncated to half", [](std::string b) { return b.substr(0, b.size() / 2); },
         {"data/stored.bin", "data/deflated.bin"}},
        {"garbage", [](std::string b) { return std::string(b.size(), '\x50'); },
         {"data/stored.bin", "data/deflated.bin"}},
    };
    // A loose stored.bin lets a rejected archive member fall back to the folder. deflated.bin has
    // no loose copy.
    dir.write("data/stored.bin", "loose");
    install();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        {
            std::ofstream f(pak(), std::ios::binary | std::ios::trunc);
            f << d.apply(bytes);
        }
        install_manager_factory(game_manager); // reopens the archive
        log.clear();
        for (const char* name : d.lost) {
            std::string got = lookup(name);
            // the loose copy of stored.bin is the fallback
            EXPECT_TRUE(got == "<none>" || got == "loose") << name << ": " << got.size();
        }
    }
    // the member-level damage is logged with the archive and the member
    install_manager_factory(game_manager);
    {
        std::ofstream f(pak(), std::ios::binary | std::ios::trunc);
        // The byte flipped in the middle of stored.bin's data leaves the deflated member
        // untouched.
        f << flip_at(in_stored)(bytes);
    }
    install_manager_factory(game_manager);
    log.clear();
    // The damaged member is rejected and the loose copy is read. The log must name both the
    // archive path and the quoted member name, while the deflated member still reads whole.
    EXPECT_EQ(lookup("data/stored.bin"), "loose");
    EXPECT_NE(log.text().find(pak().string()), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("\"data/stored.bin\""), std::string::npos) << log.text();
    EXPECT_EQ(lookup("data/deflated.bin"), deflated);
}

} // namespace
