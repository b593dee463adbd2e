// The assembler's device model: what a device's configuration memory holds
// and how the assembler names it.
//
// Every name of the model (block types, attributes, bits, values, sector
// types, instance paths) is an ASMMDB_SYMBOL, a 32-bit index into one
// ASMMDB_SYMBOLS table of interned hierarchical names (asmmdb_symbols.h).
// Each type factory owns one table; the device-description readers intern
// every name they meet through it and record the table in their event
// streams (through an ASMMDB_ITRANSPORT). One process-wide pointer names the
// table the printers use to show symbols as text: the last setter wins, and
// a table clears it when it is destroyed while named.
//
// The root ASMMDB (asmmdb_util.h) is a process-wide object built on first
// use: it holds the name-space sets of the physical-block kinds and the three
// line-buffered debug streams (levels 0, 2 and 4) through which the model and
// the readers write their warnings and traces.
//
//     std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
//     ASMMDB_SYMBOL bit = symbols->insert("lab/alm[3]/lut_mask");
//     db_asmm_util_set_symbols(symbols.get());
//     asmmdb_get_iasmmdb()->get_vdebug() << "bit " << bit << "\n";
//
// Headers: asmmdb_fwd.h (symbols, ids, the sector-id and registry
// interfaces), asmmdb_symbols.h (the symbol table, the transport interface),
// asmmdb_util.h (root, debug streams, printers), asmmdb_type_bounds.h (data
// and block bounds), asmmdb_type_factory.h (the type factory, block types
// and their tables), asmmdb_type_a2b.h (attribute-to-bit maps, prefixes,
// masks, aliases), asmmdb_type_device.h (sector ids, device information,
// the sector plan, sectors, physical blocks, bound computation),
// asmmdb_spare_rows.h (the spare-row map), asmmdb_check.h (internal checks of the units).
//
// The device-description readers meet the model through one event protocol:
// asmmdb_listeners.h (the listener interface over text names or symbols, its
// enumerations, the reader interface), asmmdb_parse.h (the parse control and
// its input sources), asmmdb_serialize.h (the fan-outs and the name-to-symbol
// adapter), asmmdb_type_builder.h (the listener that fills a type factory),
// asmmdb_parse_debug.h (the debug printer), asmmdb_transport.h (the binary,
// text and database transports), asmmdb_record.h (recording, replay and the
// plain-file serializer factory), asmmdb_serialize_pdb.h (the
// project-database form: hook, root and factory), asmmdb_type_factory_builder.h
// (the factory that asmmdb_create_type_factory returns), asmmdb_parse_locator.h
// (the locator that names a device's inputs), asmmdb_parse_factory.h (the
// parser factories and the default control that assembles a device's
// readers from its locator), asmmdb_dbcm_flat.h (the flat view of a
// configuration device that the DBCM reader lists) and asmmdb_consistency.h
// (the check of a device's inputs against its finished model).
//
// The readers of the description files, each an ASMMDB_IPARSE made by its
// factory and run by a parse control: asmmdb_parse_rba.h (the RBA text
// files: functional, full-chip, borrowed, interblock), asmmdb_parse_bcm2bits.h
// (the bcm2bits library's block databases), asmmdb_parse_sof_description.h
// (the programming-file layer's SOF description), asmmdb_parse_attributes_xml.h
// (the full-chip attributes XML), asmmdb_parse_device_info.h (the
// programming-information library's devprog.json), asmmdb_parse_dbcm.h (a
// configuration device's flattened intents), asmmdb_parse_block_bits_info.h
// and asmmdb_parse_floorplan.h (protobuf text of asmmdb_bits_description.proto
// and asmmdb_lsm.proto, with the floorplan enumeration maps), and
// asmmdb_name_convert.h (hierarchical and flat attribute names). They are
// included where they are used: the two protobuf readers' headers bring the
// generated message classes.
//
// The assembler records a device description once and loads it later:
//
//     std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(argc, argv));
//     std::unique_ptr<ASMMDB_IPARSE_FACTORY> parsers(db_asmm_create_parse_factory());
//     std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(parsers->get_default_control(*locator));
//     std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> serializer(asmmdb_create_serialize_pdb_factory());
//     std::unique_ptr<ASMMDB_ISERIALIZE> writer(serializer->create_writer(*control, *symbols, nullptr));
//     serializer->write_pdb(writer.get(), locator->get_asmm_ddb().c_str());
//     ASMMDB_ITYPE_FACTORY_REGISTRY* registry = asmmdb_get_type_factory_registry();
//     registry->register_type_factory_file("chip", locator->get_asmm_ddb(), ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
//     registry->get_registered_type_factory("chip");   // replayed on first request
#pragma once

#include "ddb/asmmdb/asmmdb_consistency.h"
#include "ddb/asmmdb/asmmdb_dbcm_flat.h"
#include "ddb/asmmdb/asmmdb_fwd.h"
#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_parse.h"
#include "ddb/asmmdb/asmmdb_parse_debug.h"
#include "ddb/asmmdb/asmmdb_parse_factory.h"
#include "ddb/asmmdb/asmmdb_parse_locator.h"
#include "ddb/asmmdb/asmmdb_record.h"
#include "ddb/asmmdb/asmmdb_serialize.h"
#include "ddb/asmmdb/asmmdb_serialize_pdb.h"
#include "ddb/asmmdb/asmmdb_spare_rows.h"
#include "ddb/asmmdb/asmmdb_symbols.h"
#include "ddb/asmmdb/asmmdb_transport.h"
#include "ddb/asmmdb/asmmdb_type_a2b.h"
#include "ddb/asmmdb/asmmdb_type_bounds.h"
#include "ddb/asmmdb/asmmdb_type_builder.h"
#include "ddb/asmmdb/asmmdb_type_device.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"
#include "ddb/asmmdb/asmmdb_type_factory_builder.h"
#include "ddb/asmmdb/asmmdb_util.h"
