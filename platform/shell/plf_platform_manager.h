// The suite's design-template platform manager, as the open-design-template
// dialog uses it: deploy_platform sets up the project of an installed
// template archive in its destination under the given name.
//
// There is no suite behind it here: each call is recorded
// ("deploy_platform <archive> <destination> <name> <name>", with the frame
// manager's requests, kui_recorded_requests) and answered as the test said
// (true by default). A true answer leaves "<destination><name>.kpf" (a
// project file naming the one revision <name>) and "<name>.ksf" there.
//
//     PLF_PLATFORM_MANAGER manager;
//     if (!manager.deploy_platform(&archive, &destination, &name, &name)) ...
//
// GUI thread only.
#pragma once

#include <string>

class PLF_PLATFORM_MANAGER {
  public:
    bool deploy_platform(std::string const* archive, std::string const* destination, std::string const* name,
                         std::string const* revision);
};

// Test API: what deploy_platform answers from now on.
void plf_set_deploy_answer(bool answer);
