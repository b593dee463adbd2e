// Tool objects over data: the collection (the tool language's list of
// objects) and the Liberty-database object.
//
// DCALC_TOOL_OBJECT_COLLECTION ("COLLECTION") holds the objects a command
// produced at once (sub-instances, fan-in arcs, ...). Elements keep their
// insertion order; a name table holds the last element added under each
// name. Commands: print_size, get_size, get_element <name>, index <i>, print.
// The collection shares ownership of its elements with the tracker: an
// element nobody picks goes with the collection, and an element picked out
// (and so handed to the tracker) lives while either still holds it. Elements
// are not registered with the tracker until they are picked.
//
//     auto* arcs = new DCALC_TOOL_OBJECT_COLLECTION;
//     arcs->add_object(new_arc_object);
//     return arcs;                     // the command's result: the tracker takes it
//
// DCALC_TOOL_OBJECT_TIMING_DB ("TIMING_DB") shows a timing database it does
// not own (it may share in the owner's lifetime): save_to_txt <file>, load_from_txt <file> (dcalc_timing_database.h),
// get_built_corners (one line per corner) and create_corner <summary file>
// (one corner per line of eight words: device, speed grade, voltage,
// temperature, block type, version, grade revision, target model; further
// words ignored). A summary file is taken whole or not at all: a file that
// cannot be read, a line of fewer than eight words or a corner already held
// fail the command with the read error naming the file and the line.
//
// DCALC_TOOL_OBJECT_LIBERTY_DB ("LIBERTY_DB") owns a parsed cell-library
// database; its command dump_to_file <file> writes the database's strings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ktl/ktl_hash_lite_sys.h"

class DCALC_TOOL_OBJECT_COLLECTION : public DCALC_TOOL_OBJECT {
  public:
    DCALC_TOOL_OBJECT_COLLECTION() { initialize(); }
    ~DCALC_TOOL_OBJECT_COLLECTION() override;

    // Takes a share of the element's ownership (the first one for a new object).
    void add_object(DCALC_TOOL_OBJECT* obj);
    int size() const { return static_cast<int>(m_elements.size()); }

    bool get_collection(std::vector<std::string>& names) const override;
    bool get_collection(std::vector<DCALC_TOOL_OBJECT*>& objects) const override;
    std::string get_name() const override { return "COLLECTION"; }
    const char* get_object_type() const override { return "COLLECTION"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
    // The element positions for `index` and the names for `get_element`.
    void update_valid_derived_cmd_arguments() override;

  private:
    KTL_HASH_LITE<std::string, DCALC_TOOL_OBJECT*> m_names;
    std::vector<std::shared_ptr<DCALC_TOOL_OBJECT>> m_elements;
};

class DCALC_TOOL_OBJECT_TIMING_DB : public DCALC_TOOL_OBJECT {
  public:
    // The database as it is read and the database to change; for a
    // manager's database the second is the manager's own copy, made on the
    // first change.
    using READ_DB = std::function<const DCALC_TIMING_DATABASE*()>;
    using WRITE_DB = std::function<DCALC_TIMING_DATABASE*()>;

    explicit DCALC_TOOL_OBJECT_TIMING_DB(DCALC_TIMING_DATABASE* db)
        : m_read([db] { return db; }), m_write([db] { return db; }) {
        initialize();
    }
    // Over a manager's database, which `owner` (the netlist-manager object's
    // state) keeps alive for as long as this object lives.
    DCALC_TOOL_OBJECT_TIMING_DB(READ_DB read, WRITE_DB write, std::shared_ptr<const void> owner)
        : m_owner(std::move(owner)), m_read(std::move(read)), m_write(std::move(write)) {
        initialize();
    }

    std::string get_name() const override { return "TIMING_DB"; }
    const char* get_object_type() const override { return "TIMING_DB"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

  private:
    DCALC_TOOL_OBJECT* create_corner(DCALC_TOOL_COMMAND_CALL& call);

    std::shared_ptr<const void> m_owner;
    READ_DB m_read;
    WRITE_DB m_write;
};

class DCALC_TOOL_OBJECT_LIBERTY_DB : public DCALC_TOOL_OBJECT {
  public:
    // Takes ownership of a successfully parsed database.
    explicit DCALC_TOOL_OBJECT_LIBERTY_DB(DCALC_LIBERTY_DB_MGR* db);
    ~DCALC_TOOL_OBJECT_LIBERTY_DB() override;

    std::string get_name() const override { return "LIBERTY_DB"; }
    const char* get_object_type() const override { return "LIBERTY_DB"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

    const DCALC_LIBERTY_DB_MGR* get_db() const { return m_db.get(); }

  private:
    std::unique_ptr<DCALC_LIBERTY_DB_MGR> m_db;
};

// A corner key as get_built_corners lists it: device, speed grade, voltage,
// temperature, block type, version number and grade revision.
std::string dcalc_tool_corner_line(const DCALC_TIMING_BLOCK_CORNER_KEY& key);
