/*
 * Checks path normalisation and the expansion of a macro at the start of a path. normalise_path is
 * tested directly against a fixed macro table. FilesystemString is tested against the process-wide
 * table built from the program path and the home and data environment, which PathScope sets for
 * each fixture test. Per the tests' own comments, that shared table is rebuilt once no
 * FilesystemString is alive. A threaded test creates and copies paths on several threads to check
 * that expansion stays consistent while this happens.
 */
#include "kesto/resource/filesystem_string.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using kesto::FilesystemString;
using kesto::normalise_path;

namespace {

// Macro names are lower case, so a capitalised macro in the input matches only after the text is
// lowered. The values keep their own case.
const std::map<std::string, std::string> kMacros = {
    {"%app_path%", "/Games/Tarbell/"},
    {"%local_appdata%", "/home/Ann/.local/share"},
};

struct Case {
    const char* in;
    bool lowercase;
    const char* out;
};

TEST(NormalisePath, SeparatorsCaseMacrosAndSlashes) {
    // Each case gives the input, whether to lower it, and the expected output. For example,
    // "%app_path%/data.pak" expands to "/Games/Tarbell//data.pak", and the doubled slash collapses
    // to give "/Games/Tarbell/data.pak".
    const Case cases[] = {
        // a capitalised macro expands only when the caller's text is lowered
        {"%APP_PATH%/Data.pak", true, "/Games/Tarbell/data.pak"},
        {"%APP_PATH%/Data.pak", false, "%APP_PATH%/Data.pak"},
        {"%app_path%/data.pak", false, "/Games/Tarbell/data.pak"},
        // a macro that is not at the start stays as it is
        {"data/%app_path%/x", true, "data/%app_path%/x"},
        // back-slashes, mixed case
        {"Data\\Levels\\Level01.XML", true, "data/levels/level01.xml"},
        // runs of slashes collapse, a leading "//" stays
        {"data//levels///a.xml", true, "data/levels/a.xml"},
        {"//server//share", true, "//server/share"},
        {"///x", true, "//x"},
        // at most one macro is expanded
        {"%app_path%%local_appdata%", true, "/Games/Tarbell/%local_appdata%"},
        {"%local_appdata%/Velloran/Tarbell", true, "/home/Ann/.local/share/velloran/tarbell"},
        // short texts are left alone
        {"//", true, "//"},
        {"a\\", true, "a/"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalise_path(c.in, c.lowercase, kMacros), c.out);
    }
}

class MacroTable : public ::testing::Test {
protected:
    tarbell::test::TempDir dir;
};

TEST_F(MacroTable, ValuesKeepTheirCaseWhileTheCallersTextIsLowered) {
    auto app = dir.path() / "Bin";
    auto home = dir.path() / "Ann";
    tarbell::test::PathScope scope(app, home);
    FilesystemString appdata("%LOCAL_APPDATA%/Velloran Entertainment/Tarbell/Profile0.dat");
    // Only the text after the macro is lowered. The expanded home folder keeps its exact spelling,
    // followed by the lowered remainder.
    EXPECT_EQ(appdata.str(), home.string() + "/velloran entertainment/tarbell/profile0.dat");
    FilesystemString pak("%app_path%/data.pak");
    EXPECT_EQ(pak.str(), app.string() + "/data.pak");
    // appending lowers only the appended part
    EXPECT_EQ((FilesystemString("%local_appdata%") + "/X.ini").str(), home.string() + "/x.ini");
    EXPECT_EQ(FilesystemString::macro_value("%app_name%"), "");
    EXPECT_EQ(FilesystemString::macro_value("%local_appdata%"), home.string());
}

TEST_F(MacroTable, ProgramNameAndFolder) {
    // %app_path% becomes the program path up to and including its last separator, with
    // back-slashes turned into '/'. %app_name% becomes the file name without its last extension.
    // So "Tarbell.run.exe" gives "Tarbell.run", and the dot in "Game.Bin" is kept.
    kesto::FilesystemString::set_program_path("C:\\Some\\Game.Bin\\Tarbell.run.exe");
    kesto::FilesystemString::rebuild_macro_table();
    EXPECT_EQ(FilesystemString::macro_value("%app_path%"), "C:/Some/Game.Bin/");
    EXPECT_EQ(FilesystemString::macro_value("%app_name%"), "Tarbell.run");
    // A bare name with no folder part gives empty values for both macros. These expectations hold
    // with no rebuild call between the set and the reads.
    kesto::FilesystemString::set_program_path("tarbell");
    EXPECT_EQ(FilesystemString::macro_value("%app_path%"), "");
    EXPECT_EQ(FilesystemString::macro_value("%app_name%"), "");
    // Once rebuilt, an empty program path still gives a non-empty folder value that ends in '/'.
    kesto::FilesystemString::set_program_path({});
    kesto::FilesystemString::rebuild_macro_table();
    auto own = FilesystemString::macro_value("%app_path%");
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
}

TEST_F(MacroTable, RebuiltFromTheEnvironmentOnceTheLastPathIsGone) {
    auto first = dir.path() / "First";
    auto second = dir.path() / "Second";
    ::setenv("XDG_DATA_HOME", first.c_str(), 1);
    // The temporary FilesystemString is destroyed at the end of this statement. No path is alive
    // when XDG_DATA_HOME changes, so the next construction sees the new value.
    std::string a = FilesystemString("%local_appdata%/x").str();
    // no path is alive now: the next one builds a fresh table
    ::setenv("XDG_DATA_HOME", second.c_str(), 1);
    std::string b = FilesystemString("%local_appdata%/x").str();
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(a, first.string() + "/x");
    EXPECT_EQ(b, second.string() + "/x");
}

TEST_F(MacroTable, RelativeDataHomeIsIgnored) {
    ::setenv("XDG_DATA_HOME", "relative/place", 1);
    std::string v = FilesystemString::macro_value("%local_appdata%");
    ::unsetenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is not used; the value comes from a folder ending in
    // "/.local/share" instead.
    EXPECT_NE(v.find("/.local/share"), std::string::npos) << v;
}

TEST(FilesystemStringThreads, PathsComeAndGoOnManyThreads) {
    // Computed before the threads start: the lower-case macro value plus "data.pak". The
    // upper-case "%APP_PATH%/DATA.PAK" must give the same text after lowering and collapsing the
    // doubled slash.
    auto expected = FilesystemString::macro_value("%app_path%") + "data.pak";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each of the four threads builds and copies a path 2000 times. Any result that
            // differs is counted in the atomic counter, so the threads need no lock to record it.
            for (int i = 0; i < 2000; ++i) {
                FilesystemString p("%APP_PATH%/DATA.PAK");
                FilesystemString copy = p;
                if (copy.str() != expected)
                    ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
