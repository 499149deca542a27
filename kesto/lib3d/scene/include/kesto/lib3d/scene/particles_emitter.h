#pragma once
// "ParticlesEmitter": runs a particle system file. This node reads, keeps
// and saves its attributes and checks that the file can be opened; running
// and drawing the particles is the particle module's work, which registers
// its own emitter under the same type name.

#include "kesto/lib3d/node/node.h"

namespace kesto::lib3d::node {

class ParticlesEmitter : public Node {
public:
    explicit ParticlesEmitter(Atom name = Atom(), Node* parent = nullptr);
    ~ParticlesEmitter() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    const FilesystemString& get_particle_system() const { return particle_system_; }
    bool is_paused() const { return paused_; }
    void set_paused(bool paused) { paused_ = paused; }

protected:
    ParticlesEmitter(const ParticlesEmitter& other, std::nullptr_t);

private:
    FilesystemString particle_system_;
    std::string particle_system_text_;
    bool paused_ = false;
};

} // namespace kesto::lib3d::node
