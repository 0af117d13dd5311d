#pragma once

#include <memory>
#include <mutex>

namespace velmora {

// The whole layout and everything that runs on it.
struct Project {
    static Project make_new();
};

// The open project, shared by every thread behind one mutex.
struct SharedProject {
    std::mutex mutex;
    Project project;
};
using ProjectHandle = std::shared_ptr<SharedProject>;

ProjectHandle make_shared_project(Project project);

}  // namespace velmora
