/*
 * Runs the video-settings dialog over a device's attribute table and reads its texts from a
 * "Starter" XML document. run_settings_dialog asks one box per shown attribute through a
 * SettingsAsker and sets each answer on the table at once, so later attributes are offered only
 * what the earlier choices allow. choose pages long value lists eight to a box with a trailing
 * "More..." button, and offered narrows the allowed values by the filter. Any give-up restores the
 * values saved before the first question. sdl_settings_asker and run_settings_mode connect the
 * dialog to SDL message boxes and the manager's GL devices.
 */
#include "kesto/app/opengl/settings_dialog.h"

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/logs/log.h"
#include "kesto/xml/document.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace kesto::lib3d {

namespace {

namespace ogl = hard::opengl;

constexpr std::size_t kValuesPerBox = 8;
constexpr std::size_t kMostAttributes = 6;
constexpr const char* kMore = "More...";

// Asks for one of values, eight at a time; -1 when the player gave up.
int choose(const SettingsAsker& ask, const std::string& caption, const std::string& text,
           const std::vector<std::string>& values, std::size_t current) {
    // Start on the page holding current: current 10 starts at 8. A current past the end, as when
    // it is not among the values, starts at 0.
    std::size_t first = current >= values.size() ? 0 : current / kValuesPerBox * kValuesPerBox;
    for (;;) {
        const std::size_t end = std::min(values.size(), first + kValuesPerBox);
        std::vector<std::string> buttons(values.begin() + std::ptrdiff_t(first), values.begin() + std::ptrdiff_t(end));
        // "More..." is added only when there are more than eight values, and it is always the last
        // button.
        const bool paged = values.size() > kValuesPerBox;
        if (paged)
            buttons.push_back(kMore);
        const int shown_default = current >= first && current < end ? int(current - first) : 0;
        const int answer = ask(caption, text, buttons, shown_default);
        // A negative answer, or an index past the buttons, counts as giving up.
        if (answer < 0 || answer >= int(buttons.size()))
            return -1;
        if (paged && answer == int(buttons.size()) - 1) {
            // Paging wraps around: with 20 values the pages start at 0, 8 and 16, then at 0 again.
            first = end >= values.size() ? 0 : end;
            continue;
        }
        return int(first) + answer;
    }
}

// The values offered for a column: those the device allows, narrowed to the
// filter's when that leaves any.
std::vector<std::string> offered(const ogl::AttributeTable& table, const std::string& column,
                                 const StarterTexts& texts) {
    std::vector<std::string> allowed = table.allowed_values(column);
    auto it = texts.filter.find(column);
    if (it == texts.filter.end())
        return allowed;
    std::vector<std::string> kept;
    for (const std::string& value : allowed)
        if (std::find(it->second.begin(), it->second.end(), value) != it->second.end())
            kept.push_back(value);
    // The filter keeps the device's order. With allowed {800, 1024, 1280} and filter {1024, 1600},
    // this gives {1024}; with a filter that matches nothing, every allowed value is offered.
    return kept.empty() ? allowed : kept;
}

} // namespace

std::string StarterTexts::word(std::string_view key) const {
    auto it = dictionary.find(key);
    if (it != dictionary.end())
        return it->second;
    // The dialog's own words, for a dictionary that lacks them.
    static constexpr std::pair<std::string_view, std::string_view> own[] = {
        {"DialogCaption", "Video settings"}, {"btnOK", "OK"}, {"btnCancel", "Cancel"}};
    for (const auto& [name, text] : own)
        if (key == name)
            return std::string(text);
    return std::string(key);
}

std::optional<StarterTexts> parse_starter(std::string_view bytes) {
    xml::parser::Document document(bytes.data(), bytes.size());
    const xml::parser::Node root = document.GetRoot();
    if (!document.valid() || root.GetName() != "Starter")
        return std::nullopt;
    StarterTexts texts;
    // Entries without a key are skipped. A repeated key keeps its last text, while filter values
    // add up in document order.
    for (const auto& word : root.GetChild("dictionary").GetChildren())
        if (!word.GetAttribute("key").empty())
            texts.dictionary[word.GetAttribute("key")] = word.GetAttribute("text");
    for (const auto& value : root.GetChild("filter").GetChildren())
        if (!value.GetAttribute("attribute").empty())
            texts.filter[value.GetAttribute("attribute")].push_back(value.GetAttribute("text"));
    for (const auto& attribute : root.GetChild("hide").GetChildren())
        if (!attribute.GetAttribute("name").empty())
            texts.hidden.insert(attribute.GetAttribute("name"));
    return texts;
}

std::optional<StarterTexts> read_starter(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto texts = parse_starter(bytes);
    // A missing file returns nullopt without logging here; only a file that does not parse is
    // logged.
    if (!texts)
        logs::log_if_exists(path + ": not a \"Starter\" document\n");
    return texts;
}

bool run_settings_dialog(std::span<const ogl::NamedTable> devices, const StarterTexts& texts,
                         const SettingsAsker& ask, const FilesystemString& path) {
    if (devices.empty())
        return false;
    const std::string caption = texts.word("DialogCaption");
    // With a single device, no box is shown and that device is used.
    std::size_t chosen = 0;
    if (devices.size() > 1) {
        std::vector<std::string> names;
        for (const auto& device : devices)
            names.push_back(device.name);
        const int answer = choose(ask, caption, texts.word("Adapter"), names, 0);
        if (answer < 0)
            return false;
        chosen = std::size_t(answer);
    }
    const ogl::NamedTable& device = devices[chosen];
    ogl::AttributeTable& table = *device.table;
    // The values are restored by index into names(), so give_up relies on values() and names()
    // listing attributes in the same order.
    const std::vector<std::string> before = table.values();
    auto give_up = [&] {
        for (std::size_t i = 0; i < before.size(); ++i)
            table.set_attribute(table.names()[i], before[i]);
        return false;
    };

    std::string summary = texts.word("Adapter") + ": " + device.name + "\n";
    std::size_t asked = 0;
    for (const std::string& column : table.names()) {
        std::vector<std::string> values = offered(table, column, texts);
        const std::string current = table.get_attribute(column);
        auto at = std::find(values.begin(), values.end(), current);
        // Only attributes that are actually asked use up the six; hidden ones do not.
        const bool shown = !texts.hidden.contains(column) && asked < kMostAttributes;
        if (shown && !values.empty()) {
            ++asked;
            // When the current value is not offered, the index equals values.size(), so choose
            // starts on the first page with the first button as default.
            const int answer = choose(ask, caption, texts.word(column), values, std::size_t(at - values.begin()));
            if (answer < 0)
                return give_up();
            table.set_attribute(column, values[std::size_t(answer)]);
        } else if (at == values.end() && !values.empty()) {
            // An earlier choice ruled the kept value out.
            table.set_attribute(column, values.front());
        }
        if (shown)
            summary += texts.word(column) + ": " + table.get_attribute(column) + "\n";
    }

    const std::vector<std::string> buttons = {texts.word("btnOK"), texts.word("btnCancel")};
    // Anything other than OK at index 0, including a closed box (-1), cancels.
    if (ask(caption, summary, buttons, 0) != 0)
        return give_up();
    std::string error;
    // A failed write is logged, and the table goes back to its earlier values.
    if (!ogl::write_video_settings(path, device.name, table, &error)) {
        logs::log_if_exists(error + "\n");
        return give_up();
    }
    return true;
}

SettingsAsker sdl_settings_asker() {
    return [](const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
              int default_button) {
        std::vector<SDL_MessageBoxButtonData> data;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            Uint32 flags = int(i) == default_button ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
            // Each button's id is its index, so the answer maps straight back to the buttons
            // vector.
            data.push_back({flags, int(i), buttons[i].c_str()});
        }
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.title = caption.c_str();
        box.message = text.c_str();
        box.numbuttons = int(data.size());
        box.buttons = data.data();
        // Starts at -1, so no button index is reported unless SDL fills one in.
        int answer = -1;
        if (SDL_ShowMessageBox(&box, &answer) != 0)
            return -1;
        return answer;
    };
}

void run_settings_mode(const std::string& title) {
    // A relative path, so it is read from the working folder.
    auto texts = read_starter("starter.ini");
    if (!texts) {
        logs::log_if_exists("Starter.ini not found\n");
        texts = StarterTexts{};
    }
    std::vector<ogl::NamedTable> devices;
    // Only GL devices are listed; with no manager the list is empty, and the dialog returns false
    // without asking anything.
    if (hard::Manager::exists())
        for (const auto& device : hard::Manager::instance().hardwares())
            if (auto* gl = dynamic_cast<ogl::GlHardware*>(device.get()))
                devices.push_back({gl->name(), &gl->attributes()});
    run_settings_dialog(devices, *texts, sdl_settings_asker(),
                        FilesystemString("%local_appdata%/" + title + "/videosettings.ini"));
}

} // namespace kesto::lib3d
