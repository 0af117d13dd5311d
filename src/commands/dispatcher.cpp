#include "commands/dispatcher.hpp"

#include <algorithm>

#include "commands/command_groups.hpp"

namespace velmora {

bool CommandTable::add(CommandRow row) {
    std::string name = row.name;
    return rows_.try_emplace(std::move(name), std::move(row)).second;
}

const CommandRow* CommandTable::find(std::string_view name) const {
    auto it = rows_.find(name);
    return it == rows_.end() ? nullptr : &it->second;
}

std::vector<const CommandRow*> CommandTable::rows() const {
    std::vector<const CommandRow*> out;
    out.reserve(rows_.size());
    for (const auto& entry : rows_) out.push_back(&entry.second);
    std::sort(out.begin(), out.end(), [](const CommandRow* a, const CommandRow* b) { return a->name < b->name; });
    return out;
}

namespace dispatch_detail {

void answer(Reply& reply, CommandResult result) {
    if (result) {
        reply.resolve_text(result->to_text());
    } else {
        reply.reject(command_error_value(std::move(result.error())));
    }
}

}  // namespace dispatch_detail

Dispatcher::Dispatcher(std::shared_ptr<const CommandTable> table, AsyncRunner run_async)
    : table_(std::move(table)), run_async_(std::move(run_async)) {}

bool Dispatcher::dispatch(Invocation& invocation) const {
    const CommandRow* row = table_->find(invocation.command);
    if (!row) return false;
    if (row->runs == Runs::Direct) {
        row->serve(invocation);
        return true;
    }
    // The task owns the whole call; the table outlives it.
    auto call = std::make_shared<Invocation>(std::move(invocation));
    run_async_([table = table_, row, call] { row->serve(*call); });
    return true;
}

std::shared_ptr<const CommandTable> application_command_table() {
    static const std::shared_ptr<const CommandTable> table = [] {
        auto built = std::make_shared<CommandTable>();
        register_command_groups(*built);
        return std::shared_ptr<const CommandTable>(std::move(built));
    }();
    return table;
}

}  // namespace velmora
