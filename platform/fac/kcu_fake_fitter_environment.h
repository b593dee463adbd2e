// A fake fitter environment for tests and test commands: a compiler facade
// (CMP_FACADE) for a part, as a fitter run would have one, without a project.
//
//     CMP_FACADE* facade = kcu_create_fake_fitter_environment("SYN_J300_C1");
//     facade->get_part();                  // DEV_PART_SYN_J300_C1
//     facade->get_device_family();         // DEV_FAMILY_JADEON
//     kcu_destroy_fake_fitter_environment();
//
// One environment exists at a time: creating another destroys the one
// before. An unknown part name is a std::invalid_argument naming it, and
// leaves no environment. One thread at a time.
#pragma once

#include <string>

class CMP_FACADE;

// The facade of a new fake environment for `part_name` (ASCII case ignored);
// owned by the environment.
CMP_FACADE* kcu_create_fake_fitter_environment(std::string const& part_name);
// Destroys the environment; none is no error.
void kcu_destroy_fake_fitter_environment();
// The facade of the environment; null when none exists.
CMP_FACADE* kcu_get_fake_fitter_facade();
