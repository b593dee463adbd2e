// Atom-to-configuration (A2C) annotations of atoms and terminals.
//
// - Metadata: atoms, input terminals and output terminals carry a value
//   symbol per key, where the key is one of the supported BCM commands
//   (get_a2c_supported_bcm_commands) and the value any symbol. A key outside
//   that list is an internal error "opt".
// - Lutmasks: atoms carry a 64-bit mask per key, for any non-null key.
// - Mapping: terminals carry an ordered list of port symbols.
// Metadata and lutmasks are dynamic traits (one trait definition per class
// and key, group "A2C_METADATA" or "A2C_LUTMASK"); the mapping is a field of
// the terminal. An atom counts its own metadata and lutmask values
// (get_num_a2c_constraints) and its terminals with a non-empty mapping
// (get_num_a2c_port_constraints); neither count ever goes below 0.
//
//     KSYM lut_mode = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "LUT_MODE");
//     atom->set_a2c_metadata(lut_mode, KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "LUT6"));
//     atom->set_a2c_lutmask(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "F0"), 0x8888);
//     iterm->set_a2c_mapping(port_symbol, /*replace=*/false);
//     assert_is_supported_a2c_bcm_command(lut_mode);
#pragma once

#include <gsl/span>

#include "platform/ksym/ksym.h"

// The supported BCM command keys of A2C metadata, in the set's bucket order.
gsl::span<const KSYM> get_a2c_supported_bcm_commands();

// Returns when `key` is a supported BCM command; otherwise an internal error
// ("key" for the null symbol, "Atom BCM key (<name>) not supported" else).
void assert_is_supported_a2c_bcm_command(KSYM key);
