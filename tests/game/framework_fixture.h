#pragma once
// Helpers for the screen framework's tests: documents served from memory
// under file names, a host program, a mouse and keyboard fed as data, and a
// fixture that builds a running host from a game definition.

#include "game/controls/control.h"
#include "game/game_definition.h"
#include "game/input/pointing.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "kesto/gluck.h"
#include "kesto/input/input.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarbell::test {

// Serves files from a map while it lives; every other name is missing.
class MemoryFiles {
public:
    MemoryFiles();
    ~MemoryFiles();
    void Add(const std::string& name, std::string bytes);
    void Remove(const std::string& name);
    // How often a name was opened.
    int Opened(const std::string& name) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

class FakeHostApplication : public game::HostApplication {
public:
    void EnterLoadingState() override { ++loading_states; }
    int loading_states = 0;
};

// A back end that writes what happens to it into a shared journal.
class JournalBackend : public game::ScreenBackend {
public:
    explicit JournalBackend(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    ~JournalBackend() override { journal_.push_back(name_ + ":destroyed"); }
    void Update(double dt) override {
        ++updates;
        if (on_update)
            on_update(*this);
    }
    void OnInitialized() override { journal_.push_back(name_ + ":initialized"); }
    void OnCovered() override { journal_.push_back(name_ + ":covered"); }
    void OnUncovered() override { journal_.push_back(name_ + ":uncovered"); }

    int updates = 0;
    std::function<void(JournalBackend&)> on_update;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A screen document with a 1024 x 768 parallel camera centred on the
// design picture (scene (0, 0) at the lower-left), the given back-end class,
// scene nodes and controls.
std::string ScreenDocument(const std::string& backend, const std::string& nodes = {},
                           const std::string& controls = {});

class FrameworkTest : public testing::Test {
protected:
    FrameworkTest();
    ~FrameworkTest() override;

    // Registers a JournalBackend class under name.
    void RegisterJournal(game::GameDefinition& definition, const std::string& name);
    // Serves "data/test.game" pointing at the flow and strings given, reads
    // it, registers the journal back ends named, and builds the host.
    game::Root& Start(const std::string& flow, const std::vector<std::string>& backends,
                      const std::string& strings = DefaultStrings());
    static std::string DefaultStrings();

    // One frame of the host (input dispatched first, as the program does).
    void Frame(double dt = 1.0 / 60);
    game::Screen* Current() const;
    game::ScreenManager& Manager() const { return root->GetScreenManager(); }

    // Mouse at a pixel of the 1024 x 768 window (y down).
    void MoveMouse(int x, int y);
    void Press();
    void Release();
    void Click(int x, int y);

    LogCapture log;
    MemoryFiles files;
    kesto::input::Manager::Creator input;
    kesto::input::Mouse mouse;
    kesto::input::Keyboard keyboard;
    FakeHostApplication application;
    game::GameDefinition definition;
    std::unique_ptr<game::Root> root;
    std::vector<std::string> journal;
};

// Runs call and returns the GluckBadResource it throws (fails when none).
struct Thrown {
    std::string type; // "GluckBadResource", "Gluck" or "none"
    std::string where, description, resource;
};
Thrown Catch(const std::function<void()>& call);

} // namespace tarbell::test
