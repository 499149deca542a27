#pragma once
// The settings mode: the command line "settings" lets the player choose the
// video mode before the game starts, and stores it in
// "%local_appdata%/<title>/videosettings.ini".
//
// The dialog is a chain of the platform's message boxes (no widget toolkit
// is needed): one box to choose the device when there is more than one, one
// box per shown attribute whose buttons are the values the device allows
// given the choices before it (eight at a time, "More..." shows the next
// ones), and a last box with the chosen values and the OK and Cancel
// buttons. OK writes the file (atomically); Cancel, Escape or a box that
// cannot be shown (no display) leaves the file and the devices as they were.
//
// Its texts come from "starter.ini" in the working folder:
//
//     <Starter>
//       <dictionary>
//         <word key="DialogCaption" text="Tarbell video settings"/>
//         <word key="btnOK" text="OK"/> <word key="btnCancel" text="Cancel"/>
//         <word key="ResolutionX" text="Width"/>            (attribute names)
//       </dictionary>
//       <filter>
//         <value attribute="ResolutionX" text="1024"/>      (values offered)
//       </filter>
//       <hide>
//         <attribute name="Antialiasing"/>                  (never asked)
//       </hide>
//     </Starter>
//
// A word missing from the dictionary shows as itself (the caption and the
// two buttons have words of their own); an attribute without
// filter values offers every value the device allows. Without the file
// "Starter.ini not found\n" is logged and the dialog runs with its own
// words. At most six attributes are asked; the others keep their values.
//
// Main thread only.

#include "kesto/lib3d/hard/opengl/device_tables.h"
#include "kesto/resource/filesystem_string.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d {

struct StarterTexts {
    std::map<std::string, std::string, std::less<>> dictionary;
    std::map<std::string, std::vector<std::string>, std::less<>> filter;
    std::set<std::string, std::less<>> hidden;

    // The dictionary's text for a key, else the dialog's own word for
    // "DialogCaption", "btnOK" and "btnCancel", else the key itself.
    std::string word(std::string_view key) const;
};

// Nullopt for bytes that are not a "Starter" document.
std::optional<StarterTexts> parse_starter(std::string_view bytes);
// Reads the file; nullopt when it is missing or bad.
std::optional<StarterTexts> read_starter(const std::string& path);

// Shows one box: caption, text and buttons (left to right); answers the
// index of the button chosen, or -1 when the box was closed without a choice
// or could not be shown.
using SettingsAsker = std::function<int(const std::string& caption, const std::string& text,
                                        const std::vector<std::string>& buttons, int default_button)>;

// Runs the dialog over the devices (name and attribute table each) and
// writes the choice to path on OK. True when the file was written.
bool run_settings_dialog(std::span<const hard::opengl::NamedTable> devices, const StarterTexts& texts,
                         const SettingsAsker& ask, const FilesystemString& path);

// The asker made of SDL message boxes.
SettingsAsker sdl_settings_asker();

// The settings mode of a program: reads "starter.ini" from the working
// folder and asks about the GL devices of the hardware manager with SDL
// message boxes. The GL application runs it by itself for the command line
// "settings"; a program with its own video-mode hooks sets
//     hooks.settings_dialog = [title] { kesto::lib3d::run_settings_mode(title); };
void run_settings_mode(const std::string& title);

} // namespace kesto::lib3d
