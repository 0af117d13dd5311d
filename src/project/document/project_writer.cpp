#include "project/document/project_writer.hpp"

#include <new>

#include "project/document/hardware_writer.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/metadata_writer.hpp"
#include "project/document/entity_table_writer.hpp"
#include "project/document/rolling_stock_writer.hpp"
#include "project/document/scenery_writer.hpp"
#include "project/document/view_writer.hpp"

namespace velmora {

void write_project(JsonWriter& w, const Project& project) {
    w.begin_object();
    w.key("metadata");
    write_json(w, project.metadata);
    w.key("infra");
    write_json(w, project.infra);
    w.key("locomotives");
    write_entity_table(w, project.locomotives, [](JsonWriter& out, const Locomotive& l) { write_json(out, l); });
    w.key("trains");
    write_entity_table(w, project.trains, [](JsonWriter& out, const Train& t) { write_json(out, t); });
    w.key("mode");
    write_json(w, project.execution_mode());
    w.key("interaction_mode");
    write_json(w, project.interaction_mode);
    w.key("camera_state");
    write_json(w, project.camera_state);
    w.key("floating_locomotives");
    write_floating_locomotives(w, project.floating_locomotives);
    w.key("hardware");
    write_json(w, project.hardware);
    if (!project.scenery.empty()) {
        w.key("scenery");
        write_json(w, project.scenery);
    }
    if (project.baseboard) {
        w.key("baseboard");
        write_json(w, *project.baseboard);
    }
    w.end_object();
}

namespace {

std::expected<void, std::string> write_document(const Project& project, std::string& out, JsonStyle style) {
    const std::size_t start = out.size();
    try {
        // Undo snapshots of one project are written over and over: start from a capacity that
        // saves the first few doublings of a fresh buffer.
        if (out.capacity() - start < 128) out.reserve(start + 128);
        JsonWriter w(out, style);
        write_project(w, project);
    } catch (const std::bad_alloc&) {
        // The caller keeps no partial text.
        out.resize(start);
        return std::unexpected(std::string("out of memory while writing the project"));
    }
    return {};
}

}  // namespace

std::expected<void, std::string> Project::write_json(std::string& out) const {
    return write_document(*this, out, JsonStyle::Compact);
}

std::expected<void, std::string> Project::write_pretty_json(std::string& out) const {
    return write_document(*this, out, JsonStyle::Pretty);
}

}  // namespace velmora
