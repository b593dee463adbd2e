// Synthesis seeds: the project's seed and the walk orders it gives.
//
// The synthesis seed (a project option, 1 by default) permutes the order in
// which synthesis visits the elements of an array: element `index` of an
// array of `n` elements is visited at position
//
//     cdb_atom_get_seeded_index(index, n) = ((index + 1) * m) mod n
//
// where the multiplier m is the first number coprime with n from the seed
// upwards (cdb_atom_find_first_coprime_number), so the map is a permutation
// of 0 .. n - 1. Seed 1 keeps the natural order.
//
//     for (unsigned i = 0; i < n; ++i) visit(items[cdb_atom_get_seeded_index(i, n)]);
//
// The seed is looked up once per process, through the current compiler
// facade's option interface (platform/fac/kcu_facade_util.h), as soon as a
// facade exists; while the setting cdb_atom_scramble_synth_seed is on (the
// default) a seed other than 1 is scrambled by a small RC4-style byte
// generator keyed with the seed's text.
//
// All state is process-wide and unguarded. While synthesis runs on several
// threads (cdb_atom_set_synthesis_running_in_parallel), the seed is 1, seeded
// indices are the identity and the byte generator refuses to run ("These
// statics won't work right with multithreading").
//
// Renumbering the atom ids of a netlist (CDB_ATOM_NETLIST::reindex_ids) and
// creating its synthesis information (prepare_synthesis_info) are netlist
// members, defined with these functions.
#pragma once

// ---- parallel synthesis
bool cdb_atom_synthesis_is_running_in_parallel();
void cdb_atom_set_synthesis_running_in_parallel();
void cdb_atom_clear_synthesis_running_in_parallel();

// ---- the seed
// The synthesis seed in force; debug lines at level 2 tell where it came from.
unsigned int cdb_atom_get_synth_seed();

// ---- the byte generator
// reseed: keys the generator from `key` (not null, not empty) and returns 0;
// otherwise returns the next byte (0 to 255) and ignores `key`. Before any
// keying it draws only zero bytes.
int cdb_atom_rand_byte(bool reseed, const char* key);
// Four bytes joined big-endian, the first drawn highest.
unsigned int cdb_atom_rand_number();

// ---- walk orders
// Whether gcd(a, b) is 1 (for b = 0: whether a is 1).
bool cdb_atom_check_coprime(unsigned int a, unsigned int b);
// The multiplier for an array of `n` elements and `seed`: 1 below 3, else
// the first number from the seed upwards, below a bound that keeps
// (index + 1) * multiplier within 32 bits, that is coprime with n.
unsigned int cdb_atom_find_first_coprime_number(unsigned int n, unsigned int seed);
// The position at which element `index` of an array of `n` elements is visited.
unsigned int cdb_atom_get_seeded_index(unsigned int index, unsigned int n);
