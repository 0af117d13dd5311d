#include "project/project.hpp"

#include <utility>

namespace velmora {

Project Project::make_new() { return Project{}; }

ProjectHandle make_shared_project(Project project) {
    auto shared = std::make_shared<SharedProject>();
    shared->project = std::move(project);
    return shared;
}

}  // namespace velmora
