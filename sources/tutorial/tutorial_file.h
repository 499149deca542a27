#pragma once
// Tutorial files: "data/tutorials/" + name + ".tutorial".
//
//     <Tutorial>
//       <Hint Scene="data/tutorials/level01_click.scene" MinimumTime="2"
//             DisableGameActions="true" FastAppear="false" DisableOnEndlessMana="false">
//         <ShowAction Value="StartLevel"/>
//         <HideAction Value="CollectMonster" Color="2"/>
//       </Hint>
//       ...
//     </Tutorial>
//
// The root's name is not examined. Every child element of the root is a
// "Hint"; a hint names its scene and may carry a show and a hide trigger.
// The reader is strict: an unknown element or attribute, a boolean or a
// number that does not read, a missing Scene or Value is refused with a
// GluckBadResource naming the file, the line and the element, so a typing
// mistake never silently turns a hint off. Reading builds only these plain
// definitions; Tutorial (tutorial.h) makes the live hints from them.

#include "kesto/resource/filesystem_string.h"
#include "tutorial/trigger.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

struct HintDef {
    std::string scene;                 // the hint's scene file
    std::optional<TriggerDef> show;    // none: the hint appears only after the one before it
    std::optional<TriggerDef> hide;    // none: only a click, Finish or the level's end hide it
    bool fastAppear = false;           // swapped in at once instead of cross-faded
    bool disableOnEndlessMana = false; // skipped for a player who owns endless mana
    bool disableGameActions = false;   // field clicks go to the tutorial while it shows
    int minimumTime = 0;               // seconds a shown hint stays before its hide trigger acts
};

struct TutorialDef {
    std::vector<HintDef> hints; // file order
};

// Reads a document from memory; resource names the file in errors.
TutorialDef ParseTutorial(std::string_view bytes, const std::string& resource);
// Reads a tutorial file; none when the file does not exist.
std::optional<TutorialDef> ReadTutorial(const kesto::FilesystemString& file);

} // namespace tarbell
