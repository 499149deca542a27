// The settings mode's dialog, answered by a script instead of message boxes.

#include "kesto/app/opengl/settings_dialog.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesto;
namespace ogl = kesto::lib3d::hard::opengl;

namespace {

// Sample starter document. The dictionary words replace the dialog's own texts for the keys
// listed. The filter lists the only ResolutionX values that may be offered. The hide list drops
// the Antialiasing question. The device table offers widths 800, 1024 and 1280, so only "800" and
// "1280" pass the filter: 1024 is not listed and 4096 is not available.
const char* kStarter = R"(<?xml version="1.0"?>
<Starter>
  <dictionary>
    <word key="DialogCaption" text="Video"/>
    <word key="btnOK" text="Fine"/>
    <word key="btnCancel" text="Back"/>
    <word key="ResolutionX" text="Width"/>
  </dictionary>
  <filter>
    <value attribute="ResolutionX" text="800"/>
    <value attribute="ResolutionX" text="1280"/>
    <value attribute="ResolutionX" text="4096"/>
  </filter>
  <hide><attribute name="Antialiasing"/></hide>
</Starter>)";

// One question the dialog asked, recorded exactly as the script received it.
struct Box {
    std::string caption, text;
    std::vector<std::string> buttons;
    int default_button;
};

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest() {
        // The window row, then full screen at 800 x 600, 1024 x 768 and
        // 1280 x 1024, each with 2 and 4 samples.
        ogl::fill_attribute_table(table, 1024, 768, {{800, 600}, {1024, 768}, {1280, 1024}}, 4);
    }

    // Answers the boxes in turn with the button whose text is given ("" for
    // closing the box without a choice).
    lib3d::SettingsAsker script(std::vector<std::string> answers) {
        // Every box is recorded before it is answered, so a test can also inspect boxes it left
        // unanswered. The lambda copies `answers`, so the script outlives the caller's vector. It
        // returns -1 when the answers have run out or the wanted text is not one of the buttons.
        return [this, answers](const std::string& caption, const std::string& text,
                               const std::vector<std::string>& buttons, int default_button) {
            boxes.push_back({caption, text, buttons, default_button});
            // Past the end of the script: with no answers at all, the very first box already gets
            // -1.
            if (boxes.size() > answers.size())
                return -1;
            // The box just pushed has index size()-1, so answer k always goes to box k.
            const std::string& wanted = answers[boxes.size() - 1];
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] == wanted)
                    return int(i);
            return -1;
        };
    }

    // Offers a single device over the fixture's table. Settings are written to the file in the
    // temporary folder, which the tests then read back or check is absent.
    bool run(const lib3d::StarterTexts& texts, std::vector<std::string> answers) {
        const ogl::NamedTable devices[] = {{"1: OpenGL on test", &table}};
        return lib3d::run_settings_dialog(devices, texts, script(std::move(answers)), path());
    }
    FilesystemString path() const { return FilesystemString((dir.path() / "videosettings.ini").string(), false); }

    tarbell::test::TempDir dir;
    ogl::AttributeTable table;
    std::vector<Box> boxes;
};

// Parsing fails for a root other than Starter and for XML that is not well formed.
TEST(StarterFile, DictionaryFilterAndHiddenAttributes) {
    auto texts = lib3d::parse_starter(kStarter);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->word("btnOK"), "Fine");
    EXPECT_EQ(texts->word("Fullscreen"), "Fullscreen"); // not in the dictionary
    EXPECT_EQ(texts->filter["ResolutionX"], (std::vector<std::string>{"800", "1280", "4096"}));
    EXPECT_TRUE(texts->hidden.contains("Antialiasing"));
    EXPECT_FALSE(lib3d::parse_starter("<Other/>"));
    EXPECT_FALSE(lib3d::parse_starter("<Starter>"));
}

TEST_F(SettingsDialogTest, ChoicesAreAskedInOrderAndStoredOnOk) {
    auto texts = *lib3d::parse_starter(kStarter);
    // The answers pick full screen, a width, a height and then the dictionary's word for OK.
    ASSERT_TRUE(run(texts, {"Yes", "1280", "1024", "Fine"}));
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Video");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"No (Window mode)", "Yes"}));
    EXPECT_EQ(boxes[0].default_button, 1); // the current value
    // Only the filter's values the device allows; the dictionary's word.
    EXPECT_EQ(boxes[1].text, "Width");
    EXPECT_EQ(boxes[1].buttons, (std::vector<std::string>{"800", "1280"}));
    // The height follows the width chosen; antialiasing is hidden.
    EXPECT_EQ(boxes[2].buttons, (std::vector<std::string>{"1024"}));
    // The final box uses the dictionary's btnOK and btnCancel words, and its text summarises the
    // choices made.
    EXPECT_EQ(boxes[3].buttons, (std::vector<std::string>{"Fine", "Back"}));
    EXPECT_NE(boxes[3].text.find("Width: 1280"), std::string::npos) << boxes[3].text;

    auto stored = ogl::read_video_settings(path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->adapter, "1: OpenGL on test");
    // Antialiasing was never asked because it is hidden, but it is still stored, as "None".
    EXPECT_EQ(stored->values, (std::vector<std::pair<std::string, std::string>>{
                                  {"Fullscreen", "Yes"},
                                  {"ResolutionX", "1280"},
                                  {"ResolutionY", "1024"},
                                  {"Antialiasing", "None"}}));
}

// Three scripts that stop before OK: cancelling at the last box, closing the second box, and
// answering nothing at all. Each run must return false, leave the table untouched and write no
// settings file.
TEST_F(SettingsDialogTest, CancelOrAClosedBoxChangesNothing) {
    const std::vector<std::string> before = table.values();
    for (const auto& answers : {std::vector<std::string>{"Yes", "800", "600", "Cancel"},
                                std::vector<std::string>{"Yes", ""}, std::vector<std::string>{}}) {
        boxes.clear();
        // Passing empty texts means no dictionary, filter or hide list applies.
        EXPECT_FALSE(run({}, answers));
        EXPECT_EQ(table.values(), before);
        EXPECT_FALSE(ogl::read_video_settings(path()));
    }
}

// There are eleven widths from 640 to 1280 in steps of 64. The first page shows 640 to 1088 plus
// "More...", which makes 9 buttons. The second page starts at 640 + 64 * 8 = 1152, and the
// requested "1280" is on it.
TEST_F(SettingsDialogTest, LongListsArePagedEightAtATime) {
    ogl::AttributeTable many;
    std::vector<std::pair<int, int>> modes;
    for (int i = 0; i < 11; ++i)
        modes.emplace_back(640 + 64 * i, 480);
    ogl::fill_attribute_table(many, 640, 480, modes, 1);
    const ogl::NamedTable devices[] = {{"1: OpenGL on test", &many}};
    // With one sample and nothing hidden, Antialiasing is asked and answered "None". Without a
    // dictionary, the last box's buttons read "OK".
    ASSERT_TRUE(lib3d::run_settings_dialog(devices, {}, script({"Yes", "More...", "1280", "480", "None", "OK"}),
                                           path()));
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].buttons.size(), 9u);
    EXPECT_EQ(boxes[1].buttons.back(), "More...");
    EXPECT_EQ(boxes[2].buttons.front(), "1152");
    // The choice is applied to the table that was passed in, not only to the stored file.
    EXPECT_EQ(many.get_attribute("ResolutionX"), "1280");
}

} // namespace
