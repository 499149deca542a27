/*
 * Parses a "Flow" XML document into a fresh Manager through static field tables. Flow holds a
 * Start name, Entry elements and Trigger elements. An Entry holds a Name, at most one Screen
 * resource, Selectors and Exits. A Trigger holds a Name and Exits. Each nested read goes through
 * xml::read_table with its own table, and a handler that returns false fails the whole parse. The
 * manager is kept only when the whole document parses. Otherwise none is kept, so a half-built
 * flow is never exposed.
 */
#include "../resource_element.h"
#include "game/flow/flow.h"
#include "game/screen.h"
#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/xml/stream_resource.h"

namespace game::flow {

namespace {

namespace xml = kesto::xml;

struct EntryDef {
    // The filled entry definition is handed to the manager as a whole once its element is read.
    EntryDefinition entry;
    // Counts Screen children so that a second one can fail the entry.
    int screens = 0;
};

const xml::Fields<ExitDefinition>& exit_fields() {
    // Each table is built once on first use and shared by every later parse.
    static const xml::Fields<ExitDefinition> table =
        xml::Fields<ExitDefinition>()
            .attribute("Name", &ExitDefinition::name)
            .attribute("Entry", &ExitDefinition::target);
    return table;
}

struct SelectorDef {
    std::string name;
};

const xml::Fields<SelectorDef>& selector_fields() {
    static const xml::Fields<SelectorDef> table =
        xml::Fields<SelectorDef>().attribute("Name", &SelectorDef::name);
    return table;
}

const xml::Fields<EntryDef>& entry_fields() {
    static const xml::Fields<EntryDef> table =
        xml::Fields<EntryDef>()
            .attribute("Name",
                       [](EntryDef& e, std::string_view v) {
                           e.entry.SetName(std::string(v));
                           return true;
                       })
            .node("Screen",
                  [](EntryDef& e, xml::Provider& provider) {
                      // One screen per entry.
                      if (++e.screens > 1)
                          return false;
                      detail::ResourceHolder holder;
                      if (!xml::read_table(provider, holder, detail::resource_holder_fields()))
                          return false;
                      // A Screen without a resource path fails the entry rather than leaving it
                      // with no screen.
                      if (!holder.resource.given)
                          return false;
                      e.entry.SetScreenReference(
                          std::make_unique<StaticResourceScreenReference>(holder.resource.path));
                      return true;
                  })
            .node("Selector",
                  [](EntryDef& e, xml::Provider& provider) {
                      SelectorDef def;
                      if (!xml::read_table(provider, def, selector_fields()))
                          return false;
                      // A later Selector element replaces the class set by an earlier one.
                      e.entry.SetSelectorClass(def.name);
                      return true;
                  })
            .node("Exit", [](EntryDef& e, xml::Provider& provider) {
                ExitDefinition exit;
                if (!xml::read_table(provider, exit, exit_fields()))
                    return false;
                e.entry.AddExit(std::move(exit));
                return true;
            });
    return table;
}

struct TriggerDef {
    std::string name;
    // Exits are collected first and handed to the trigger only after the whole element is read.
    std::vector<ExitDefinition> exits;
};

const xml::Fields<TriggerDef>& trigger_fields() {
    static const xml::Fields<TriggerDef> table =
        xml::Fields<TriggerDef>()
            .attribute("Name", &TriggerDef::name)
            .children("Exit", &TriggerDef::exits, exit_fields());
    return table;
}

struct FlowDef {
    // Points at the manager being filled, which is owned by the caller for the length of the
    // parse.
    Manager* manager;
};

const xml::Fields<FlowDef>& flow_fields() {
    static const xml::Fields<FlowDef> table =
        xml::Fields<FlowDef>()
            .attribute("Start",
                       [](FlowDef& f, std::string_view v) {
                           f.manager->SetStartName(std::string(v));
                           return true;
                       })
            .node("Entry",
                  [](FlowDef& f, xml::Provider& provider) {
                      EntryDef def;
                      if (!xml::read_table(provider, def, entry_fields()))
                          return false;
                      // A second entry of a name is dropped; the first stays.
                      f.manager->AddEntry(std::move(def.entry));
                      return true;
                  })
            .node("Trigger", [](FlowDef& f, xml::Provider& provider) {
                TriggerDef def;
                if (!xml::read_table(provider, def, trigger_fields()))
                    return false;
                // The trigger's Name is taken as its class name, which Manager::CreateTrigger
                // later looks up in its registry.
                TriggerEntry& trigger = f.manager->AddTrigger(def.name);
                for (ExitDefinition& exit : def.exits)
                    trigger.AddExit(std::move(exit));
                return true;
            });
    return table;
}

} // namespace

FlowDefinition::FlowDefinition() = default;
FlowDefinition::~FlowDefinition() = default;

bool FlowDefinition::ParseMemory(std::string_view bytes, const std::string& name) {
    // A new manager each time, so a failed parse never mixes into a previous one.
    auto manager = std::make_unique<Manager>();
    FlowDef def{manager.get()};
    xml::TableObject<FlowDef> reader(def, flow_fields());
    bool ok = false;
    try {
        ok = xml::parse_memory(bytes, "Flow", reader, name);
    } catch (const kesto::Gluck&) {
        ok = false; // malformed XML
    }
    // A failure leaves manager_ null and drops any manager kept from an earlier parse.
    manager_ = ok ? std::move(manager) : nullptr;
    return ok;
}

void FlowDefinition::Load(const kesto::FilesystemString& path) {
    auto manager = std::make_unique<Manager>();
    FlowDef def{manager.get()};
    xml::TableObject<FlowDef> reader(def, flow_fields());
    // Cleared before loading, so if the load throws, no manager is left behind.
    manager_.reset();
    try {
        xml::load_object(path, "Flow", reader, "game::flow::FlowDefinition::OnNode",
                         "load() failed");
    } catch (const kesto::GluckBadResource&) {
        // A bad-resource error already names the path and is passed on unchanged.
        throw;
    } catch (const kesto::Gluck& gluck) {
        // Malformed XML: the same error as any other refusal, the parser's
        // words in the log.
        kesto::logs::log_if_exists(gluck.description() + "\n");
        throw kesto::GluckBadResource("game::flow::FlowDefinition::OnNode", "load() failed",
                                      path.str());
    }
    manager_ = std::move(manager);
}

} // namespace game::flow
