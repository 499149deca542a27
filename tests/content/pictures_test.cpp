// The generated pictures against everything that names them: the shipped
// levels and menu decorations, the fixed names the game loads, and the
// atlases' own picture references. Each picture is decoded by the game's own
// picture loader and each atlas read by the game's own atlas reader.

#include "kesto/lib3d/material/atlas.h"
#include "kesto/pictureformat/picture.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace pf = kesto::pictureformat;
namespace material = kesto::lib3d::material;
using tarbell::test::TempDir;

namespace {

const char* const colour_words[] = {"red", "yellow", "blue", "purple", "orange"};

// Result of one generator run: status stays -1 when the pipe cannot be opened or the child does
// not end through a normal exit.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the generator through the shell and waits for it; arguments are pasted in unescaped, so
// callers wrap each path with quoted(), and 2>&1 puts the generator's error messages into the same
// captured text as its normal output.
RunResult run_generator(const std::string& arguments) {
    std::string command = std::string("\"") + TARBELL_GEN_PICTURES + "\" " + arguments + " 2>&1";
    RunResult result;
    // pclose is the deleter, so the pipe is still closed if reading throws; the normal path calls
    // release() first, so pclose runs only once and its status can be read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return result;
    char buffer[512];
    // Reads until fread returns 0, which happens at end of output or on a read error.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        result.output.append(buffer, n);
    int status = pclose(pipe.release());
    // A child ended by a signal has no exit code and is reported as -1, which no test accepts.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Wraps a path in double quotes so folders with spaces reach the generator as one shell word.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Every file below root, relative, sorted.
std::vector<std::string> files_below(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(root).generic_string());
    // Sorted so that two folders' listings can be compared element by element; generic_string uses
    // forward slashes, so the names match the generator's list lines.
    std::sort(names.begin(), names.end());
    return names;
}

// Splits on '/', '-' and '\\'. "a/b-c" gives {"a","b","c"}, and adjacent separators give empty
// tokens. There is always at least one token, and an empty name gives {""}.
std::vector<std::string> split_asset_name(const std::string& name) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : name) {
        if (c == '/' || c == '-' || c == '\\') {
            tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    tokens.push_back(current);
    return tokens;
}

// Returns the run of digits at the end of the token: "TreeSymbol12" gives "12". A token with no
// final digit gives "", so "IslandSymbol" maps to "decorations/island".
std::string trailing_digits(const std::string& token) {
    std::size_t i = token.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(token[i - 1])))
        --i;
    return token.substr(i);
}

// What the game loads for the items of one level-format document.
void names_of_document(const fs::path& file, std::set<std::string>& pictures,
                       std::set<std::string>& atlases) {
    std::string text = tarbell::test::read_file(file);
    // Captures the run of non-space, non-'<' characters between the tags, with surrounding
    // whitespace dropped; it is static, so it is compiled only once.
    static const std::regex asset("<asset_name>\\s*([^<\\s]+)\\s*</asset_name>");
    for (std::sregex_iterator it(text.begin(), text.end(), asset), end; it != end; ++it) {
        std::vector<std::string> t = split_asset_name((*it)[1].str());
        // The token count picks the kind of item: 3 tokens for decorations, 6 for ground pieces, 5
        // for monsters. Names with any other count add nothing.
        if (t.size() == 3) {
            const std::string& what = t[2];
            std::string n = trailing_digits(what);
            // SkyIslandSymbol must be tested before IslandSymbol, because the second text is
            // contained in the first.
            if (what.find("SkyIslandSymbol") != std::string::npos)
                pictures.insert("decorations/sky_island" + n);
            else if (what.find("IslandSymbol") != std::string::npos)
                pictures.insert("decorations/island" + n);
            else if (what.find("TreeSymbol") != std::string::npos)
                pictures.insert("decorations/tree" + n);
            else if (what.find("Sun") != std::string::npos)
                pictures.insert("decorations/sun");
            else if (what.find("Moon") != std::string::npos)
                pictures.insert("decorations/moon");
        } else if (t.size() == 6) {
            // std::stoi reads the leading number, so "03" becomes "stones/stone3"; a token that
            // does not start with a number throws and fails the test.
            if (t[5] == "land")
                pictures.insert("stones/stone" + std::to_string(std::stoi(t[4])));
            else if (t[5] == "indestructible")
                pictures.insert("shapes/indestructible");
            else if (t[5] == "rock")
                pictures.insert("shapes/gray");
        } else if (t.size() == 5) {
            // The range check also guards the colour_words index below. An ASSERT inside this void
            // function returns only from it, so the rest of this document is skipped while the
            // test carries on, marked as failed.
            int colour = std::stoi(t[4]);
            ASSERT_TRUE(colour >= 0 && colour <= 4) << file << ": " << (*it)[1];
            // Colour 4 (orange) has its own plain atlas, and colours 0 to 3 share the other one;
            // the alpha test below uses the same split.
            atlases.insert(colour == 4 ? "monsters/normal_orange" : "monsters/normal_bpry");
            const std::string& kind = t[3];
            if (kind == "Starred")
                atlases.insert(std::string("monsters/monster_") + colour_words[colour]);
            else if (kind.find("SoapBubble") != std::string::npos)
                pictures.insert("shapes/bubble");
            else if (kind.find("IceCube") != std::string::npos)
                pictures.insert("shapes/ice_cube");
            else if (kind == "LifePowerup")
                pictures.insert("shapes/bottle");
        }
    }
    // Exactly one background is added per document, chosen by searching the whole text; night wins
    // if both words appear.
    if (text.find("BackgroundNight") != std::string::npos)
        pictures.insert("decorations/main_bg_night");
    else if (text.find("BackgroundUnderwater") != std::string::npos)
        pictures.insert("decorations/main_bg_underwater");
    else
        pictures.insert("decorations/main_bg");
}

// Decodes a picture the way a texture would find it: all nine candidate
// files of the base name are offered to the loader.
pf::Picture load(const fs::path& data, const std::string& base, std::string& problem) {
    // Slot i holds the bytes of the file with candidate suffix i, and slots with no file stay
    // empty, the same shape the loader receives from the game.
    std::array<std::vector<std::uint8_t>, 9> files;
    int present = 0;
    for (std::size_t i = 0; i < pf::candidate_suffixes.size(); ++i) {
        fs::path p = data / (base + std::string(pf::candidate_suffixes[i]));
        if (!fs::exists(p))
            continue;
        std::string bytes = tarbell::test::read_file(p);
        files[i].assign(bytes.begin(), bytes.end());
        ++present;
    }
    // Exactly one candidate must exist: none means the picture is missing, and two or more would
    // leave it ambiguous which file the game picks.
    if (present != 1) {
        problem = base + ": " + std::to_string(present) + " candidate files instead of one";
        return {};
    }
    // The loader is named with the "data/" prefix, because that is how atlas pages refer to
    // pictures.
    pf::PictureLoader loader("data/" + base, std::move(files));
    if (!loader.is_ready() || !loader.is_valid()) {
        problem = base + ": not a valid picture: " + loader.error();
        return {};
    }
    // Rejects a colour file that is not PNG, and any separate mask file.
    if (loader.colour_file().find(".png") == std::string::npos || loader.has_mask()) {
        problem = base + ": expected a single PNG, got " + loader.colour_file();
        return {};
    }
    // Decodes to RGBA and flips the rows of every level; the alpha test below indexes this flipped
    // result with atlas top coordinates.
    pf::Picture picture = pf::decode_picture(loader, pf::format_rgba);
    for (auto& level : picture.levels)
        pf::flip_rows(level, pf::format_rgba);
    return picture;
}

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 is 64. Zero and negative
// numbers are rejected.
bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

class GeneratedPictures : public ::testing::Test {
protected:
    // The generator runs once for the whole suite, and every fixture test reads the same output
    // folder; its status is kept rather than asserted here, so each test fails on its own with the
    // generator's output.
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        RunResult r = run_generator(quoted(data()) + " --list " + quoted(folder_->path() / "list"));
        status_ = r.status;
        output_ = r.output;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A failed generator run stops each test before its body touches files that may not exist.
    void SetUp() override { ASSERT_EQ(status_, 0) << output_; }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while folder_ is set.
    static fs::path data() { return folder_->path() / "data"; }

    // Reads an atlas, checks it against its page and returns its frames.
    static material::AtlasDefinition atlas(const std::string& name) {
        // Parses name + ".atlas", using that file name in messages. A parse failure is recorded
        // with EXPECT, and the definition is still returned.
        material::AtlasDefinition def;
        std::string bytes = tarbell::test::read_file(data() / (name + ".atlas"));
        EXPECT_TRUE(material::parse_atlas_definition(bytes, def, name + ".atlas")) << name;
        return def;
    }

    static TempDir* folder_;
    static int status_;
    static std::string output_;
};

TempDir* GeneratedPictures::folder_ = nullptr;
int GeneratedPictures::status_ = -1;
std::string GeneratedPictures::output_;

// The sets remove duplicates, so a name that is both always loaded and named by a document is
// checked once.
TEST_F(GeneratedPictures, EveryPictureAndAtlasTheGameNamesLoads) {
    // Always loaded, whatever the level holds.
    std::set<std::string> pictures = {
        "decorations/cloud1", "decorations/cloud2", "decorations/cloud3", "decorations/cloud4",
        "decorations/water1", "decorations/water2", "decorations/water3", "shapes/bottle",
        "tutorials/frame", "tutorials/circle", "tutorials/fade", "achievements/achievement_frame",
        "shapes/bubble", "shapes/ice_cube", "shapes/indestructible", "shapes/gray",
        "decorations/main_bg", "decorations/main_bg_night", "decorations/main_bg_underwater"};
    std::set<std::string> atlases = {"monsters/normal_bpry", "monsters/normal_orange",
                                     "shapes/fish", "shapes/links", "shapes/lightning",
                                     "shapes/bomb", "tutorials/frame"};
    for (const char* colour : colour_words)
        atlases.insert(std::string("monsters/monster_") + colour);
    // And whatever the shipped documents in level format name.
    const fs::path authored = TARBELL_AUTHORED_DATA;
    int documents = 0;
    // A missing folder is skipped, but the count check below requires at least one document
    // overall.
    for (const char* folder : {"levels", "decorations", "gamecomplete"}) {
        if (!fs::is_directory(authored / folder))
            continue;
        for (const auto& entry : fs::directory_iterator(authored / folder))
            if (entry.path().extension() == ".xml") {
                names_of_document(entry.path(), pictures, atlases);
                ++documents;
            }
    }
    EXPECT_GT(documents, 0);

    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        std::string problem;
        pf::Picture picture = load(data(), name, problem);
        EXPECT_EQ(problem, "");
        if (problem.empty())
            EXPECT_EQ(picture.levels.size(), 1u);
    }
    for (const std::string& name : atlases) {
        SCOPED_TRACE(name);
        material::AtlasDefinition def = atlas(name);
        // rfind(..., 0) is a starts-with test. The "data/" prefix is required because substr(5)
        // strips it to get the base name passed to load().
        ASSERT_EQ(def.texture_src.rfind("data/", 0), 0u) << def.texture_src;
        std::string problem;
        pf::Picture page = load(data(), def.texture_src.substr(5), problem);
        // ASSERT rather than EXPECT, because page.levels[0] would be out of range after a failed
        // load.
        ASSERT_EQ(problem, "");
        const int w = page.levels[0].width, h = page.levels[0].height;
        EXPECT_TRUE(power_of_two(w) && power_of_two(h)) << w << " x " << h;
        ASSERT_FALSE(def.frames.empty());
        std::set<kesto::Atom> names;
        for (const material::AtlasFrame& f : def.frames) {
            // insert().second is false when the frame name is already in the set.
            EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name.str();
            // Each frame's rectangle must lie inside the page's width and height.
            EXPECT_TRUE(f.rect.left >= 0 && f.rect.top >= 0 && f.rect.left + f.rect.width <= w &&
                        f.rect.top + f.rect.height <= h)
                << f.name.str() << " lies outside the page";
        }
    }
}

// Frames are compared as (name, rectangle) pairs in atlas order, against the red atlas, which is
// read first.
TEST_F(GeneratedPictures, ShapeAndMonsterFramesLineUpAcrossColours) {
    // One animation drives every monster, so the five atlases share frames.
    std::vector<std::pair<std::string, kesto::Recti>> first;
    for (const char* colour : colour_words) {
        SCOPED_TRACE(colour);
        material::AtlasDefinition def = atlas(std::string("monsters/monster_") + colour);
        std::vector<std::pair<std::string, kesto::Recti>> frames;
        for (const auto& f : def.frames)
            frames.push_back({f.name.str(), f.rect});
        if (first.empty())
            first = frames;
        EXPECT_EQ(frames, first);
    }
    // The plain shapes: the same frame numbers for each colour word.
    material::AtlasDefinition bpry = atlas("monsters/normal_bpry");
    material::AtlasDefinition orange = atlas("monsters/normal_orange");
    // Each frame name is split at its first underscore: "red_0" files "_0" under the key "red".
    std::map<std::string, std::set<std::string>> suffixes;
    for (const auto* def : {&bpry, &orange})
        for (const auto& f : def->frames) {
            std::string name = f.name.str();
            std::size_t cut = name.find('_');
            ASSERT_NE(cut, std::string::npos) << name;
            suffixes[name.substr(0, cut)].insert(name.substr(cut));
        }
    // Both plain atlases together must use exactly five colour prefixes.
    ASSERT_EQ(suffixes.size(), 5u);
    for (const char* colour : colour_words)
        EXPECT_EQ(suffixes[colour], suffixes["red"]) << colour;
}

TEST_F(GeneratedPictures, ColoursDifferInOutlineNotOnlyInHue) {
    // A player who cannot tell the hues apart still sees different outlines:
    // the coverage (alpha) of the first frame of every two colours differs.
    std::vector<std::vector<std::uint8_t>> masks;
    // The same colour-to-atlas split as in names_of_document: orange reads the orange atlas, and
    // the rest read the shared one.
    for (int colour = 0; colour < 5; ++colour) {
        material::AtlasDefinition def =
            atlas(colour == 4 ? "monsters/normal_orange" : "monsters/normal_bpry");
        std::string problem;
        pf::Picture page = load(data(), def.texture_src.substr(5), problem);
        ASSERT_EQ(problem, "");
        const auto& level = page.levels[0];
        auto it = std::find_if(def.frames.begin(), def.frames.end(), [&](const auto& f) {
            return f.name.str() == std::string(colour_words[colour]) + "_0";
        });
        ASSERT_NE(it, def.frames.end());
        std::vector<std::uint8_t> mask;
        // Byte 3 of each RGBA pixel is alpha, taken at offset ((top + y) * page width + left + x)
        // * 4 + 3; on a 256-wide page, top 2 and left 3 give (2*256 + 3)*4 + 3 = 2063.
        for (int y = 0; y < it->rect.height; ++y)
            for (int x = 0; x < it->rect.width; ++x)
                mask.push_back(level.rows[(std::size_t(it->rect.top + y) * level.width +
                                           std::size_t(it->rect.left + x)) * 4 + 3]);
        masks.push_back(std::move(mask));
    }
    // Every unordered pair is checked, which makes ten comparisons for five colours.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            // The masks are compared pixel by pixel, so the first frames of the two colours must
            // have equal sizes.
            ASSERT_EQ(masks[a].size(), masks[b].size());
            int differing = 0;
            for (std::size_t i = 0; i < masks[a].size(); ++i)
                differing += std::abs(int(masks[a][i]) - int(masks[b][i])) > 128;
            // 80 pixels is a clearly visible band around a 70-pixel body.
            EXPECT_GT(differing, 80) << colour_words[a] << " vs " << colour_words[b];
        }
}

TEST_F(GeneratedPictures, SecondRunGivesTheSameBytesAndLowercaseNames) {
    // A second run into a fresh folder; it must match the suite's run in file names and in every
    // byte.
    TempDir second;
    RunResult r = run_generator(quoted(second.path() / "data") + " --list " +
                                quoted(second.path() / "list"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names = files_below(data());
    ASSERT_EQ(files_below(second.path() / "data"), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Every written path must already be all lowercase.
        EXPECT_EQ(name, [&] {
            std::string lower = name;
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return lower;
        }()) << "the game looks names up in lowercase";
        EXPECT_TRUE(tarbell::test::read_file(data() / name) ==
                    tarbell::test::read_file(second.path() / "data" / name));
    }
    // The list names exactly the files written.
    std::ifstream list(second.path() / "list");
    std::vector<std::string> listed;
    for (std::string line; std::getline(list, line);)
        listed.push_back(line);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
}

TEST(PictureGenerator, FailsNamingWhatItCannotWrite) {
    TempDir temp;
    // A regular file stands where the output folder should be created.
    fs::path blocker = temp.write("data", "a file where the folder should be");
    RunResult r = run_generator(quoted(blocker));
    // Exit code 1 for a write failure; the message must contain the blocked path, and the file
    // must be left unchanged.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(blocker.string()), std::string::npos) << r.output;
    EXPECT_EQ(tarbell::test::read_file(blocker), "a file where the folder should be");

    // With no arguments at all, the generator must exit with code 2 and print a message containing
    // "usage".
    RunResult usage = run_generator("");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("usage"), std::string::npos) << usage.output;
}

} // namespace
