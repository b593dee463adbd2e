// The structural check of a block model read from an archive.
//
// The calculation indexes a model's tables by the ids and indices the model
// holds (a pin instance names its instance and its pin, an instance its
// module and its first child, a graph edge its endpoints, a net its pins, a
// slot its data, a table its breakpoints) and trusts them: an index outside
// its table reads beyond the table. An archive whose checksums are right can
// still hold such a model (an edit, a copy of another build's archive, a
// writer's fault), so the model cache hands a model read from an archive to
// these checks before it files it:
//   - every id and index lies within the table it indexes, and the records
//     that refer to each other agree (an instance's pins and children are
//     where its module says, a pin instance's net lists it);
//   - every table of the delay values has at least two breakpoints on each
//     axis and as many values as its axes span;
//   - every module, pin and sub-instance id is a name of the string table.
// A model that fails is refused with the corrupt-archive error of the
// persistence service, "Persistence archive "<archive>" is corrupt: <what>",
// the check's text naming the record. The checks visit every record once:
// their time is linear in the model's size.
//
//     std::unique_ptr<DCALC_TIMING_MODULES> model = read...;
//     dcalc_validate_common_model(*model, "ddb/ddb_jadeon_top_common_model.ddb");
#pragma once

#include <string>

class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;

// The common model: string table, modules (pins, sub-instances, edges,
// modes), flattened instances, pin instances, the full graph and the ports.
void dcalc_validate_common_model(const DCALC_TIMING_MODULES& model, const std::string& archive);

// A per-corner model against the common model it is bound to: the arc data
// of each module, the pin capacitances, the delay values and the nets.
void dcalc_validate_corner_model(const DCALC_PER_CORNER_TIMING_MODULES& model, const DCALC_TIMING_MODULES& common,
                                 const std::string& archive);
