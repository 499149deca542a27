// XM songs as data sources: 22050 Hz stereo rendered by the module player.
// A sample can be replaced by a sound of its own: "samples/" + instrument
// name + "_" + sample name, opened like any other sound.

#include "kesto/noise/data_source.h"
#include "kesto/noise/xm.h"
#include "kesto/resource/resource.h"

namespace kesto::noise {
namespace {

class XmSource : public DataSource {
public:
    explicit XmSource(std::unique_ptr<xm::Module> module)
        : module_(std::move(module)), player_(*module_, 22050) {
        player_.set_stop_at_end(true);
    }
    int sample_rate() const override { return 22050; }
    int channels() const override { return 2; }
    int bits_per_sample() const override { return 16; }
    std::size_t length() const override { return 0; }
    // Renders up to the end of the song (where it would jump back to a row
    // already played); a restart plays it again from the first row.
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        return player_.render(out, frames);
    }
    void restart() override { player_.restart(); }

private:
    std::unique_ptr<xm::Module> module_;
    xm::Player player_;
};

std::unique_ptr<DataSource> from_bytes(const std::vector<std::uint8_t>& bytes,
                                       const std::string& file, std::string* why,
                                       bool replace_samples) {
    auto module = std::make_unique<xm::Module>();
    std::string reason;
    xm::SampleReplacer replace;
    if (replace_samples)
        replace = [](const std::string& name) -> std::optional<std::vector<std::int16_t>> {
            auto source = open_data_source("samples/" + name);
            if (!source)
                return std::nullopt;
            return read_whole(*source, 1, std::size_t(1) << 22);
        };
    if (!xm::load(bytes, *module, reason, replace)) {
        if (why)
            *why = file + ": " + reason;
        return nullptr;
    }
    return std::make_unique<XmSource>(std::move(module));
}

} // namespace

std::unique_ptr<DataSource> xm_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                          std::string* why) {
    return from_bytes(bytes, file, why, false);
}

std::unique_ptr<DataSource> open_xm(std::string_view name, std::string* why) {
    const std::string file = std::string(name) + ".xm";
    auto in = resource::create_resource(FilesystemString(file));
    if (!in || !in->is_valid())
        return nullptr;
    return from_bytes(resource::read_all(*in), file, why, true);
}

} // namespace kesto::noise
