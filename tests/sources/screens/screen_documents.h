#pragma once
// The game's own screen documents for headless screen tests: read from the
// source tree, with pictures and fonts taken out (sprites become plain
// nodes, texts keep their text but lose their font), and a host that counts
// the button clicks the screens hand it.

#include "framework_fixture.h"
#include "screens/menu_host.h"

#include <filesystem>
#include <regex>
#include <string>

namespace tarbell::test {

inline std::string Headless(std::string scene) {
    scene = std::regex_replace(scene, std::regex("<Sprite "), "<Node ");
    scene = std::regex_replace(scene, std::regex("</Sprite>"), "</Node>");
    scene = std::regex_replace(scene, std::regex(R"( (Atlas|Frame|Src|Font|TextId)="[^"]*")"), "");
    return scene;
}

inline std::string Source(const std::string& relative) {
    return read_file(std::filesystem::path(TARBELL_SOURCE_DIR) / relative);
}

class TestHost : public FakeHostApplication, public screens::QuietMenuHost {
public:
    void OnButtonHandled() override { ++clicks; }
    int clicks = 0;
};

} // namespace tarbell::test
