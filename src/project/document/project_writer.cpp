/*
 * Writes a whole project as one JSON object, compact or indented. The two member functions differ
 * only in style and share one helper, which reserves room from a size estimate, appends the text
 * and restores the caller's string if memory runs out.
 */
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
    // The lambda picks the overload; the bare name of an overloaded function could not be deduced
    // as a template argument.
    write_entity_table(w, project.locomotives, [](JsonWriter& out, const Locomotive& l) { write_json(out, l); });
    w.key("trains");
    write_entity_table(w, project.trains, [](JsonWriter& out, const Train& t) { write_json(out, t); });
    w.key("mode");
    // The mode comes from a function of the project, and the readers turn it back into the
    // simulation flag.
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

// A low estimate of the compact text's size, so that a large document is not copied a dozen
// times while its buffer doubles. The terrain's share is known exactly; the entities' share is
// kept below their usual size, so a snapshot never holds much unused capacity.
std::size_t estimated_size(const Project& p, JsonStyle style) {
    const Infrastructure& infra = p.infra;
    // Rough bytes per record: 100 tracks and 10 trains give 16000 + 2560 = 18560.
    std::size_t records = 160 * infra.tracks.size() + 64 * infra.connectivities.size() + 112 * infra.blocks.size() +
                          200 * infra.sensors.size() + 160 * infra.actuators.size() + 320 * p.locomotives.size() +
                          256 * p.trains.size() + 160 * p.scenery.objects.size();
    if (style == JsonStyle::Pretty) records *= 2;
    std::size_t terrain = 0;
    if (p.scenery.terrain) {
        const Terrain& t = *p.scenery.terrain;
        // Each started group of three bytes takes four characters. Five heights are 10 bytes, so
        // 12 / 3 * 4 = 16 characters; a mask of 20 flags packs into 3 bytes and takes 4. Dividing
        // before multiplying is what rounds to whole groups.
        terrain = (2 * t.heights.size() + 2) / 3 * 4 + ((t.free.size() + 7) / 8 + 2) / 3 * 4;
    }
    // The terrain's share is the same in both styles; only the records were doubled.
    return 1024 + records + terrain;
}

std::expected<void, std::string> write_document(const Project& project, std::string& out, JsonStyle style) {
    const std::size_t start = out.size();
    try {
        const std::size_t wanted = estimated_size(project, style);
        // Capacity is at least `start`, so the subtraction cannot wrap. Reserving inside the try
        // block turns a failed reservation into the same error as a failed write.
        if (out.capacity() - start < wanted) out.reserve(start + wanted);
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
